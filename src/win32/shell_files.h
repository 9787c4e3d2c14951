// The two ways the shell hands the program a file without its dialog,
// translated for the control layer's TForm::UserOpenFile(): the first file
// of a drop onto the window (WM_DROPFILES) and the first argument of the
// command line, which Explorer fills when a log is opened with the program
// or dropped onto its icon. The system gives wide-character names; the
// program's file input takes 8-bit names in the ANSI code page.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace davrinex::win32 {

// A full wide-character path as the program's 8-bit text. A name that the
// code page cannot show exactly is given by its short (8.3) form where the
// volume has one; otherwise its unshowable characters become '?', which no
// file name holds, so that no other file is opened in its place.
std::string ansi_path(std::wstring_view path);

// The first file of a drop; nothing when the drop holds none.
std::optional<std::string> first_dropped_file(HDROP drop);

// The first argument of a command line (GetCommandLineW()) as a full path
// against the current folder; nothing when there is none or it is empty.
// Further arguments are ignored.
std::optional<std::string> file_argument(const wchar_t* command_line);

}  // namespace davrinex::win32
