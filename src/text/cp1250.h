// Windows-1250, the code page of the program's 8-bit texts (the captions,
// the column names of a log, the strings of the settings file), and
// Unicode: the one table the whole program converts by. Plain functions of
// a character; the bindings and the settings file apply them to whole
// texts.
#pragma once

#include <cstdint>
#include <optional>

namespace davrinex::text {

// Every byte maps to one character. The five bytes that the code page
// leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) map to the C1 control of
// the same number, as Windows does, so that no byte is lost on the way
// there and back.
char16_t cp1250_to_unicode(std::uint8_t byte);

// The byte of a character; nothing for a character that the code page
// lacks (a half of a surrogate pair included).
std::optional<std::uint8_t> unicode_to_cp1250(char16_t code);

}  // namespace davrinex::text
