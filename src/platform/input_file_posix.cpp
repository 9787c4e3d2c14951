// File input on POSIX systems. The file is opened without blocking, so that
// a FIFO without a writer cannot hang the open, and is refused unless it is
// a regular file. A shared flock stands for the sharing mode: other readers
// are welcome, a program holding an exclusive lock is a sharing violation.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/input_file.h"

namespace davrinex::platform {
namespace {

// The codes that the messages of InOutError know, and a few more that
// Windows gives for the same failures.
constexpr int kFileNotFound = 2;
constexpr int kInvalidFilename = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kNotEnoughMemory = 8;
constexpr int kWriteProtect = 19;
constexpr int kGeneralFailure = 31;
constexpr int kSharingViolation = 32;
constexpr int kNotSupported = 50;
constexpr int kInvalidParameter = 87;
constexpr int kDiskFull = 101;
constexpr int kFileTooLarge = 223;
constexpr int kDeviceError = 1117;
constexpr int kCannotResolveFilename = 1921;

class PosixInputFile : public ByteSource {
 public:
  PosixInputFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~PosixInputFile() override {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::size_t read(std::span<char> buffer) override {
    if (fd_ < 0) {
      throw InOutError(kInvalidHandle);
    }
    for (;;) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n >= 0) {
        return static_cast<std::size_t>(n);
      }
      if (errno != EINTR) {
        throw InOutError(io_code_for_errno(errno));
      }
    }
  }

  std::optional<std::uint64_t> size_hint() const override { return size_; }

  void close() override {
    if (fd_ < 0) {
      return;
    }
    // The descriptor is gone after close() whatever it reports, so it is
    // never closed twice; the lock goes with it.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
      throw InOutError(io_code_for_errno(errno));
    }
  }

 private:
  int fd_;
  std::uint64_t size_;
};

// Closes a descriptor that failed one of the checks after opening and
// raises that failure.
[[noreturn]] void fail_open(int fd, int code) {
  ::close(fd);
  throw InOutError(code);
}

}  // namespace

int io_code_for_errno(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EWOULDBLOCK:
    case ETXTBSY:
      return kSharingViolation;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kNotEnoughMemory;
    case EROFS:
      return kWriteProtect;
    case EINVAL:
      return kInvalidParameter;
    case ENOTSUP:
      return kNotSupported;
    case EFBIG:
    case EOVERFLOW:
      return kFileTooLarge;
    case EIO:
      return kDeviceError;
    case ELOOP:
      return kCannotResolveFilename;
    default:
      // Without a match the system's own number is the most telling, unless
      // it would pass for one of the codes that have a message of their own.
      switch (error) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 100:
        case 101:
        case 106:
          return kGeneralFailure;
        default:
          return error;
      }
  }
}

std::unique_ptr<ByteSource> open_for_reading(const std::string& path) {
  if (path.empty()) {
    throw InOutError(kInvalidFilename);
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    throw InOutError(io_code_for_errno(errno));
  }

  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    fail_open(fd, io_code_for_errno(errno));
  }
  // A folder, device or pipe could hang a read or never end: only regular
  // files hold a log.
  if (!S_ISREG(status.st_mode)) {
    fail_open(fd, kAccessDenied);
  }
  // Regular files never block; reads go back to the ordinary mode anyway.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    fail_open(fd, io_code_for_errno(errno));
  }

  int locked;
  do {
    locked = ::flock(fd, LOCK_SH | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    fail_open(fd, io_code_for_errno(errno));
  }
  return std::make_unique<PosixInputFile>(fd, static_cast<std::uint64_t>(status.st_size));
}

}  // namespace davrinex::platform
