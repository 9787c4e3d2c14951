#include "presentation/error_box_text.h"

#include <gtest/gtest.h>

#include <string>

namespace davrinex {
namespace {

struct BoxTextCase {
  std::string message;
  std::string text;
};

class ErrorBoxTextTest : public ::testing::TestWithParam<BoxTextCase> {};

TEST_P(ErrorBoxTextTest, AppendsAFullStopAfterCodesAbove46) {
  EXPECT_EQ(error_box_text(GetParam().message), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(BoxTextCase{"File not found", "File not found."},
                      BoxTextCase{"I/O error 5", "I/O error 5."},
                      BoxTextCase{"Not enough timers available", "Not enough timers available."},
                      BoxTextCase{"x.", "x."},  // 46 itself
                      BoxTextCase{"Failed to set data for 'roll_pos'",
                                  "Failed to set data for 'roll_pos'"},        // 39
                      BoxTextCase{"", ""}, BoxTextCase{"minus -", "minus -"},  // 45
                      BoxTextCase{"trailing ", "trailing "},                   // 32
                      BoxTextCase{"slash/", "slash/."},                        // 47
                      BoxTextCase{"0", "0."},                                  // 48
                      BoxTextCase{"Dr\xB9\xBFki", "Dr\xB9\xBFki."},
                      BoxTextCase{"high \xE6", "high \xE6."}));  // above 127

}  // namespace
}  // namespace davrinex
