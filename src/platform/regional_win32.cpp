// The decimal symbol of the current user's regional settings on Windows.
// The window reads it again when the system announces a settings change
// (WM_SETTINGCHANGE), so every call asks the system anew.
#include <windows.h>

#include <cstddef>
#include <string_view>

#include "platform/regional.h"

namespace davrinex::platform {

char read_decimal_separator() {
  // The symbol is at most three characters; a longer one does not fit the
  // buffer, the call fails, and the point applies as for any other symbol
  // that is not exactly one character.
  char symbol[4] = {};
  const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol, sizeof symbol);
  // The length counts the terminating NUL; 0 is a failure.
  if (length <= 0) {
    return '.';
  }
  return decimal_separator_for(std::string_view(symbol, static_cast<std::size_t>(length - 1)));
}

}  // namespace davrinex::platform
