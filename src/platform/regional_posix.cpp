// Regional settings on POSIX systems: the decimal point of the locale that
// the environment names for numbers (LC_ALL, LC_NUMERIC or LANG).
#include <langinfo.h>
#include <locale.h>

#include "platform/regional.h"

namespace davrinex::platform {

char read_decimal_separator() {
  // A locale of its own, so that the process's current one stays as it is.
  const locale_t locale = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) {
    return '.';
  }
  const char* radix = ::nl_langinfo_l(RADIXCHAR, locale);
  const char separator = radix != nullptr ? decimal_separator_for(radix) : '.';
  ::freelocale(locale);
  return separator;
}

}  // namespace davrinex::platform
