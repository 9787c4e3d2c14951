#include "presentation/error_box_text.h"

namespace davrinex {

std::string error_box_text(std::string_view message) {
  std::string text(message);
  // The code of "." is 46; a message ending in it, or in anything below it
  // such as a closing quote, is already punctuated.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > 46) {
    text += '.';
  }
  return text;
}

}  // namespace davrinex
