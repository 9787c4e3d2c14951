#include "win32/shell_files.h"

#include <shellapi.h>

#include <vector>

namespace davrinex::win32 {
namespace {

// The text in the ANSI code page, exactly or not at all: no best-fit
// mapping, which could turn a name into the name of another file.
std::optional<std::string> exact_ansi_of(std::wstring_view text) {
  if (text.empty()) {
    return std::string();
  }
  const int wide_length = static_cast<int>(text.size());
  BOOL lossy = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wide_length,
                                         nullptr, 0, nullptr, &lossy);
  if (length <= 0 || lossy) {
    return std::nullopt;
  }
  std::string converted(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wide_length, converted.data(),
                      length, nullptr, nullptr);
  return converted;
}

std::wstring full_path_of(const wchar_t* path) {
  const DWORD size = GetFullPathNameW(path, 0, nullptr, nullptr);
  if (size == 0) {
    return path;
  }
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path, size, full.data(), nullptr);
  if (length == 0 || length >= size) {
    return path;
  }
  full.resize(length);
  return full;
}

std::wstring short_form_of(const std::wstring& path) {
  const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) {
    return {};
  }
  std::wstring short_path(size, L'\0');
  const DWORD length = GetShortPathNameW(path.c_str(), short_path.data(), size);
  if (length == 0 || length >= size) {
    return {};
  }
  short_path.resize(length);
  return short_path;
}

}  // namespace

std::string ansi_path(std::wstring_view path) {
  if (std::optional<std::string> exact = exact_ansi_of(path)) {
    return *exact;
  }
  const std::wstring short_path = short_form_of(std::wstring(path));
  if (!short_path.empty()) {
    if (std::optional<std::string> exact = exact_ansi_of(short_path)) {
      return *exact;
    }
  }
  std::string replaced;
  for (const wchar_t c : path) {
    const std::optional<std::string> one = exact_ansi_of(std::wstring_view(&c, 1));
    replaced += one && !one->empty() ? *one : std::string("?");
  }
  return replaced;
}

std::optional<std::string> first_dropped_file(HDROP drop) {
  if (drop == nullptr || DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) {
    return std::nullopt;
  }
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  if (length == 0) {
    return std::nullopt;
  }
  std::vector<wchar_t> name(length + 1, L'\0');
  if (DragQueryFileW(drop, 0, name.data(), length + 1) == 0) {
    return std::nullopt;
  }
  return ansi_path(std::wstring_view(name.data(), length));
}

std::optional<std::string> file_argument(const wchar_t* command_line) {
  if (command_line == nullptr) {
    return std::nullopt;
  }
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(command_line, &count);
  if (arguments == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> file;
  if (count >= 2 && arguments[1][0] != L'\0') {
    file = ansi_path(full_path_of(arguments[1]));
  }
  LocalFree(arguments);
  return file;
}

}  // namespace davrinex::win32
