// The text that an error message is shown with, in the window's default
// error box and in the exporter's messages alike.
#pragma once

#include <string>
#include <string_view>

namespace davrinex {

// The message, with a "." appended when it is not empty and its last
// character's code is above that of ".".
std::string error_box_text(std::string_view message);

}  // namespace davrinex
