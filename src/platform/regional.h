// The user's regional settings.
#pragma once

namespace davrinex::platform {

// The decimal symbol of the user's regional settings when it is one
// character long, "." otherwise. Read anew on every call.
char read_decimal_separator();

}  // namespace davrinex::platform
