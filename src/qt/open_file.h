// The two ways a file reaches the window without its dialog, translated
// for the control layer's TForm::UserOpenFile(): a file named on the
// command line and a file dragged onto the window. Both give the name as
// the file system's bytes, the way the file dialog gives it.
#pragma once

#include <optional>
#include <string>

class QMimeData;

namespace davrinex::qt {

// The first program argument (after Qt has taken its own), made a full
// path against the current folder; nothing when there is none or it is
// empty. Further arguments are ignored.
std::optional<std::string> file_argument(int argc, char** argv);

// The file of a drag: the first of its URLs when that names a local file;
// nothing for anything else (text, a remote URL, no URLs at all).
std::optional<std::string> dropped_file(const QMimeData& data);

}  // namespace davrinex::qt
