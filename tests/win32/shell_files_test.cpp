// Files from the shell: the first file of a drop reaches the form through
// WM_DROPFILES, and the command line's first argument becomes a full path;
// both as 8-bit names that the program's file input opens.
#include "win32/shell_files.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "win32/form_window.h"
#include "win32/win32_platform.h"

namespace davrinex::win32 {
namespace {

// A drop of the given files as the shell makes it: a DROPFILES header, then
// the wide-character names, each ended by a NUL, and one more NUL.
HDROP MakeDrop(const std::vector<std::wstring>& files) {
  std::wstring names;
  for (const std::wstring& file : files) {
    names += file;
    names += L'\0';
  }
  names += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

std::wstring CurrentFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  return folder;
}

std::string Ansi(const std::wstring& text) {
  return ansi_path(text);
}

TEST(ShellFiles, TheFirstDroppedFileOfSeveral) {
  HDROP drop = MakeDrop({L"C:\\logs\\flight.csv", L"C:\\logs\\other.csv"});
  EXPECT_EQ(first_dropped_file(drop), "C:\\logs\\flight.csv");
  GlobalFree(drop);
  HDROP empty = MakeDrop({});
  EXPECT_EQ(first_dropped_file(empty), std::nullopt);
  GlobalFree(empty);
}

TEST(ShellFiles, TheFirstArgumentAsAFullPath) {
  const std::string here = Ansi(CurrentFolder());
  const std::string separator = here.back() == '\\' ? "" : "\\";
  EXPECT_EQ(file_argument(L"Davrinex.exe"), std::nullopt);
  EXPECT_EQ(file_argument(L"Davrinex.exe \"\""), std::nullopt);
  EXPECT_EQ(file_argument(L"\"C:\\Program Files\\Davrinex.exe\" \"C:\\my logs\\a b.csv\" second"),
            "C:\\my logs\\a b.csv");
  EXPECT_EQ(file_argument(L"Davrinex.exe logs\\.\\flight.csv"),
            here + separator + "logs\\flight.csv");
}

TEST(ShellFiles, ANameOutsideTheCodePageStillOpens) {
  // A CJK character, which neither Windows-1250 nor 1252 holds.
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path =
      std::wstring(folder) + L"davrinex-\x4E00-" + std::to_wstring(GetCurrentProcessId()) + L".csv";
  HANDLE created = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  CloseHandle(created);

  HDROP drop = MakeDrop({path});
  const std::optional<std::string> name = first_dropped_file(drop);
  GlobalFree(drop);
  ASSERT_TRUE(name.has_value());
  HANDLE opened = CreateFileA(name->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(opened, INVALID_HANDLE_VALUE) << *name;
  if (opened != INVALID_HANDLE_VALUE) {
    CloseHandle(opened);
  }
  DeleteFileW(path.c_str());

  // Without a short form, the character that does not fit becomes '?'.
  EXPECT_EQ(ansi_path(L"C:\\no such folder\\\x4E00.csv"), "C:\\no such folder\\?.csv");
}

class DropTest : public ::testing::Test {
 protected:
  DropTest() : platform_(GetModuleHandleA(nullptr)), application_(platform_), form_(application_) {
    application_.SetTitle("Davrinex");
    form_.SetClientSize(200, 100);
    form_.OnOpenFile = [this](ui::TObject*, const std::string& name) { opened_.push_back(name); };
    window_ = std::make_unique<FormWindow>(form_, platform_);
  }

  Win32Platform platform_;
  ui::TApplication application_;
  ui::TForm form_;
  std::unique_ptr<FormWindow> window_;
  std::vector<std::string> opened_;
};

TEST_F(DropTest, TheWindowTakesFilesAndHandsTheFirstToTheForm) {
  EXPECT_NE(GetWindowLongA(window_->window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  SendMessageW(window_->window(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(MakeDrop({L"C:\\logs\\flight.csv", L"C:\\b.csv"})), 0);
  EXPECT_EQ(opened_, std::vector<std::string>{"C:\\logs\\flight.csv"});
}

}  // namespace
}  // namespace davrinex::win32
