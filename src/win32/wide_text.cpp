#include "win32/wide_text.h"

#include <windows.h>

namespace davrinex::win32 {
namespace {

UINT code_page_of(ui::TextEncoding encoding) {
  return encoding == ui::TextEncoding::utf8 ? CP_UTF8 : 1250;
}

}  // namespace

std::wstring to_wide(std::string_view text, ui::TextEncoding encoding) {
  if (text.empty()) {
    return {};
  }
  const UINT code_page = code_page_of(encoding);
  const int input = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(code_page, 0, text.data(), input, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) {
    MultiByteToWideChar(code_page, 0, text.data(), input, wide.data(), length);
  }
  return wide;
}

std::string to_narrow(std::wstring_view text, ui::TextEncoding encoding) {
  if (text.empty()) {
    return {};
  }
  const UINT code_page = code_page_of(encoding);
  // No best fit: a letter the code page lacks must not turn into another.
  const DWORD flags = encoding == ui::TextEncoding::utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = encoding == ui::TextEncoding::utf8 ? nullptr : "?";
  const int input = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(code_page, flags, text.data(), input, nullptr, 0, fallback, nullptr);
  std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(code_page, flags, text.data(), input, narrow.data(), length, fallback,
                        nullptr);
  }
  return narrow;
}

}  // namespace davrinex::win32
