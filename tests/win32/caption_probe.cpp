// Prints what a running Davrinex window shows, as the system holds it in
// UTF-16, converted to UTF-8: the window's caption and its owner's, then
// one line per child window with its text and the entries of a selector. The end-to-end
// test compares the lines with the captions the program must show.
//
//   caption_probe.exe ["WINDOW CAPTION"]     (default "Davrinex V1.0")
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(),
                        length, nullptr, nullptr);
  }
  return utf8;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void Line(const char* kind, const std::wstring& text) {
  const std::string line = std::string(kind) + "\t" + Utf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

BOOL CALLBACK Child(HWND window, LPARAM) {
  wchar_t class_name[64] = {};
  GetClassNameW(window, class_name, 64);
  Line("text", TextOf(window));
  if (lstrcmpiW(class_name, L"ComboBox") == 0) {
    const LRESULT count = SendMessageW(window, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring entry(static_cast<std::size_t>(SendMessageW(window, CB_GETLBTEXTLEN, i, 0)) + 1,
                         L'\0');
      SendMessageW(window, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
      entry.resize(entry.find(L'\0'));
      Line("entry", entry);
    }
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  std::wstring caption = L"Davrinex V1.0";
  if (argc > 1) {
    caption.assign(argv[1], argv[1] + std::strlen(argv[1]));
  }
  HWND window = FindWindowW(nullptr, caption.c_str());
  if (window == nullptr) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  Line("caption", TextOf(window));
  if (HWND owner = GetWindow(window, GW_OWNER); owner != nullptr) {
    Line("owner", TextOf(owner));  // the window of the task-bar button
  }
  EnumChildWindows(window, Child, 0);
  return 0;
}
