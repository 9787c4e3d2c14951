#include "qt/cp1250.h"

#include <cstdint>
#include <optional>

#include "text/cp1250.h"

namespace davrinex::qt {
namespace {

char16_t to_unicode(std::uint8_t byte) {
  return text::cp1250_to_unicode(byte);
}

char from_unicode(char16_t code) {
  const std::optional<std::uint8_t> byte = text::unicode_to_cp1250(code);
  return byte ? static_cast<char>(*byte) : '?';
}

}  // namespace

QString from_cp1250(std::string_view text) {
  QString result;
  result.reserve(static_cast<qsizetype>(text.size()));
  for (const char byte : text) {
    result.append(QChar(to_unicode(static_cast<std::uint8_t>(byte))));
  }
  return result;
}

std::string to_cp1250(const QString& text) {
  std::string result;
  result.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A character beyond the basic plane comes as two halves; it is one
    // character that the code page lacks, so it becomes one '?'.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
      result.push_back('?');
      continue;
    }
    result.push_back(from_unicode(c.unicode()));
  }
  return result;
}

QString from_8bit(std::string_view text, ui::TextEncoding encoding) {
  if (encoding == ui::TextEncoding::utf8) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  return from_cp1250(text);
}

std::string to_8bit(const QString& text, ui::TextEncoding encoding) {
  return encoding == ui::TextEncoding::utf8 ? text.toStdString() : to_cp1250(text);
}

}  // namespace davrinex::qt
