#include "qt/startup_error.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/controls.h"

namespace davrinex::qt {
namespace {

TEST(StartupErrorTest, TextNamesKindModuleAndPositionThenTheMessage) {
  struct Case {
    const char* message;
    const char* text;
  };
  const Case cases[] = {
      {"Not enough timers available",
       "Exception EOutOfResources in module Davrinex at 0040A1F2.\nNot enough timers available."},
      {"Ends in a full stop.",
       "Exception EOutOfResources in module Davrinex at 0040A1F2.\nEnds in a full stop."},
      // Unlike the default error box, a closing quote still gets its stop.
      {"Failed to set data for 'x'",
       "Exception EOutOfResources in module Davrinex at 0040A1F2.\nFailed to set data for 'x'."},
      {"", "Exception EOutOfResources in module Davrinex at 0040A1F2.\n."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(application_error_text("EOutOfResources", "Davrinex", 0x0040A1F2, c.message), c.text);
  }
}

TEST(StartupErrorTest, KindIsTheClassNameWithoutNamespaces) {
  EXPECT_EQ(error_kind(ui::EOutOfResources("x")), "EOutOfResources");
  EXPECT_EQ(error_kind(std::runtime_error("x")), "runtime_error");
  const std::logic_error& as_base = std::invalid_argument("x");
  EXPECT_EQ(error_kind(as_base), "invalid_argument");
}

}  // namespace
}  // namespace davrinex::qt
