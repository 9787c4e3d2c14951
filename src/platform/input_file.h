// The operating system's file input: opens an existing file read-only
// (never creating it), lets other programs read it but not write it while
// it is open, and maps the system's failures to InOutError codes.
#pragma once

#include <memory>
#include <string>

#include "stick_log/byte_source.h"

namespace davrinex::platform {

// Fails with InOutError; a device, pipe or folder gives 5 "File access
// denied", another program's exclusive lock 32. The file closes when the
// source is closed or destroyed.
std::unique_ptr<ByteSource> open_for_reading(const std::string& path);

#ifndef _WIN32
// The error code that a failure of a POSIX system (its errno) is reported
// with; Windows reports its own codes, which pass on unchanged.
int io_code_for_errno(int error);
#endif

}  // namespace davrinex::platform
