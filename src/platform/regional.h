// The user's regional settings.
#pragma once

#include <string_view>

namespace davrinex::platform {

// The decimal symbol of the user's regional settings when it is one
// character long, "." otherwise. Read anew on every call.
char read_decimal_separator();

// The separator for a regional decimal symbol: the symbol when it is one
// character long, "." otherwise.
char decimal_separator_for(std::string_view symbol);

}  // namespace davrinex::platform
