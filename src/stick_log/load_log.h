// Loading a log file into the line store. Opening the file is the
// platform's job: Load_log reads from a ByteSource. The errors of a load
// beyond those of the input, and the playback counters that a load sets,
// are log_store.h's.
#pragma once

#include <cstdint>

#include "stick_log/byte_source.h"
#include "stick_log/line_store.h"

namespace davrinex {

// Reads the whole source into the store by the line rules of the log file
// (CR or CR LF ends a line, an LF alone is an ordinary character, Ctrl-Z ends
// the data) and closes it. Data whose first line end is an LF without a CR
// before it has LF or CR LF line ends instead, a CR alone being an ordinary
// character. Gives the number of lines read, at least 1.
// On failure lines already complete stay stored, and the error passes on:
// InOutError from the source, LogTooLongError or LogOutOfMemoryError.
std::int32_t Load_log(ByteSource& file, LineStore& store);

}  // namespace davrinex
