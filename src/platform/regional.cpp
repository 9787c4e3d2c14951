// What every system's regional settings share: the one-character rule of
// the decimal symbol. Reading the symbol is each system's own file.
#include "platform/regional.h"

namespace davrinex::platform {

char decimal_separator_for(std::string_view symbol) {
  return symbol.size() == 1 ? symbol.front() : '.';
}

}  // namespace davrinex::platform
