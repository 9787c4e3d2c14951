// File input on Windows: CreateFileA with read access that lets others read
// but not write, then ReadFile in order. The system's error codes are the
// codes of InOutError as they are (2 file not found, 3 path not found,
// 5 access denied, 32 sharing violation, ...), so they pass on unchanged.
// Only disk files are read: a device (NUL, CON, COM1) or a pipe is refused
// with 5 before any byte is read, as a pipe whose writer never writes would
// block the window.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/input_file.h"

namespace davrinex::platform {
namespace {

class Win32File : public ByteSource {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;
  ~Win32File() override {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }

  std::size_t read(std::span<char> buffer) override {
    if (handle_ == INVALID_HANDLE_VALUE) {
      throw InOutError(ERROR_INVALID_HANDLE);
    }
    // ReadFile counts in DWORDs; a larger buffer is simply filled in part.
    const DWORD wanted =
        static_cast<DWORD>(std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
    DWORD got = 0;
    if (!ReadFile(handle_, buffer.data(), wanted, &got, nullptr)) {
      throw InOutError(static_cast<int>(GetLastError()));
    }
    return got;
  }

  std::optional<std::uint64_t> size_hint() const override {
    LARGE_INTEGER size;
    if (handle_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle_, &size)) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  void close() override {
    if (handle_ == INVALID_HANDLE_VALUE) {
      return;
    }
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) {
      throw InOutError(static_cast<int>(GetLastError()));
    }
  }

 private:
  HANDLE handle_;
};

// Whether the system resolves the name to a device (NUL, CON, COM1, a
// named pipe): those live under \\.\ rather than on a drive.
bool names_a_device(const std::string& path) {
  char full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH && std::strncmp(full, "\\\\.\\", 4) == 0;
}

}  // namespace

std::unique_ptr<ByteSource> open_for_reading(const std::string& path) {
  // OPEN_EXISTING never creates the file; FILE_SHARE_READ alone makes the
  // open fail with a sharing violation while another handle may write.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A device that exists but cannot be opened (CON without a console) is
    // no file either.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && names_a_device(path)) {
      throw InOutError(ERROR_ACCESS_DENIED);
    }
    throw InOutError(static_cast<int>(error));
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    throw InOutError(ERROR_ACCESS_DENIED);
  }
  return std::make_unique<Win32File>(handle);
}

}  // namespace davrinex::platform
