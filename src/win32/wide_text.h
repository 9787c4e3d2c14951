// The border between the program's 8-bit texts and the wide (UTF-16) API of
// Windows. The texts are Windows-1250 (captions, messages, column names)
// or, for the entries of a selector that names its columns in UTF-8, UTF-8
// (ui/item_text.h); handing them to the ANSI API would read them in the
// system's code page instead, which garbles them everywhere but in
// central Europe.
#pragma once

#include <string>
#include <string_view>

#include "ui/item_text.h"

namespace davrinex::win32 {

// Every byte becomes a character; in Windows-1250 the bytes the code page
// leaves undefined become the C1 controls of the same number.
std::wstring to_wide(std::string_view text, ui::TextEncoding encoding = ui::TextEncoding::cp1250);

// Characters that Windows-1250 lacks become '?'.
std::string to_narrow(std::wstring_view text, ui::TextEncoding encoding = ui::TextEncoding::cp1250);

}  // namespace davrinex::win32
