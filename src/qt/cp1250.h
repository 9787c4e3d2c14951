// Texts of the control layer are 8-bit Windows-1250 (the captions, the
// header names of a log); Qt speaks Unicode. These two conversions sit at
// the border between them. File paths are not 1250: they travel in the
// local 8-bit encoding of the file system (QFile::encodeName).
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "ui/item_text.h"

namespace davrinex::qt {

// Every byte maps to one character. The five bytes that the code page
// leaves undefined map to the C1 control of the same number, as Windows
// does, so that no byte is lost on the way there and back.
QString from_cp1250(std::string_view text);

// Characters that the code page lacks become '?'.
std::string to_cp1250(const QString& text);

// The same for a selector's entries, which may be UTF-8 (ui/item_text.h).
QString from_8bit(std::string_view text, ui::TextEncoding encoding);
std::string to_8bit(const QString& text, ui::TextEncoding encoding);

}  // namespace davrinex::qt
