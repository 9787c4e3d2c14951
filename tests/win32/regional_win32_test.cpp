// The decimal symbol from the user's regional settings, read anew on every
// call, so a change of the settings applies at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/regional.h"

namespace davrinex::platform {
namespace {

class DecimalSymbolTest : public ::testing::Test {
 protected:
  DecimalSymbolTest() {
    char symbol[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol, sizeof symbol);
    saved_ = symbol;
  }
  ~DecimalSymbolTest() override { Set(saved_); }
  static void Set(const std::string& symbol) {
    ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol.c_str()));
  }

  std::string saved_;
};

TEST_F(DecimalSymbolTest, OneCharacterIsTheSeparatorAnythingLongerGivesAPoint) {
  const struct {
    const char* symbol;
    char separator;
  } cases[] = {{",", ','}, {".", '.'}, {"#", '#'}, {"--", '.'}, {"abc", '.'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    Set(c.symbol);
    EXPECT_EQ(read_decimal_separator(), c.separator);
  }
}

}  // namespace
}  // namespace davrinex::platform
