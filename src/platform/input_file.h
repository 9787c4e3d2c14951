// The operating system's file input: opens an existing file read-only
// (never creating it), lets other programs read it but not write it while
// it is open, and maps the system's failures to InOutError codes.
#pragma once

#include <memory>
#include <string>

#include "stick_log/log_store.h"

namespace davrinex::platform {

std::unique_ptr<ByteSource> open_for_reading(const std::string& path);

}  // namespace davrinex::platform
