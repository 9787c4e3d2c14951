#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "stick_log/load_log.h"
#include "stick_log/log_store.h"

namespace davrinex::platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class InputFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "davrinex-input-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  std::string write_file(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
};

void mark_all(LineStore& store) {
  for (std::size_t i = 0; i < store.size(); ++i) {
    store[i] = "old";
  }
}

bool store_untouched(const LineStore& store) {
  for (std::size_t i = 0; i < store.size(); ++i) {
    if (store[i] != "old") {
      return false;
    }
  }
  return true;
}

// The error code that opening the path fails with, 0 if it opens.
int open_error(const std::string& path) {
  try {
    open_for_reading(path);
    return 0;
  } catch (const InOutError& e) {
    return e.code();
  }
}

// Whether another program could take an exclusive lock on the file now.
bool exclusive_lock_free(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

TEST_F(InputFile, LoadsARegularFile) {
  const std::string bytes = "Time;Roll\r\n0;1500\r\n1;1600\r\n";
  const std::string path = write_file("log.csv", bytes);
  const auto file = open_for_reading(path);
  EXPECT_EQ(file->size_hint(), bytes.size());
  LineStore store;
  EXPECT_EQ(Load_log(*file, store), 3);
  EXPECT_EQ(store[0], "Time;Roll");
  EXPECT_EQ(store[2], "1;1600");
}

TEST_F(InputFile, FailuresToOpenLeaveTheStore) {
  const std::string file = write_file("log.csv", "H\r\n");
  struct Case {
    std::string path;
    int code;
    const char* message;
  };
  for (const Case& c : {
           Case{(dir_ / "missing.csv").string(), 2, "File not found"},
           Case{(dir_ / "no-folder" / "log.csv").string(), 2, "File not found"},
           Case{file + "/log.csv", 3, "Invalid filename"},
           Case{"", 3, "Invalid filename"},
           Case{(dir_ / std::string(5000, 'n')).string(), 3, "Invalid filename"},
           Case{dir_.string(), 5, "File access denied"},
           Case{"/dev/null", 5, "File access denied"},
           Case{"/dev/zero", 5, "File access denied"},
       }) {
    SCOPED_TRACE(c.path.substr(0, 80));
    LineStore store;
    mark_all(store);
    try {
      Load_log(*open_for_reading(c.path), store);
      ADD_FAILURE() << "no error";
    } catch (const InOutError& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_TRUE(store_untouched(store));
  }
  // Reading never creates the file.
  EXPECT_FALSE(fs::exists(dir_ / "missing.csv"));
}

TEST_F(InputFile, FifoIsRefusedWithoutWaitingForAWriter) {
  const std::string path = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(open_error(path), 5);
}

// Root reads any file whatever its mode, so this case only runs for others;
// the mapping of EACCES and EPERM is covered by the errno table below.
TEST_F(InputFile, UnreadableFileIsAccessDenied) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads files of mode 000";
  }
  const std::string path = write_file("secret.csv", "H\r\n");
  fs::permissions(path, fs::perms::none);
  EXPECT_EQ(open_error(path), 5);
}

TEST_F(InputFile, ExclusiveLockOfAnotherProgramIsASharingViolation) {
  const std::string path = write_file("log.csv", "H\r\nA\r\n");
  const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  LineStore store;
  mark_all(store);
  try {
    Load_log(*open_for_reading(path), store);
    ADD_FAILURE() << "no error";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.code(), 32);
    EXPECT_STREQ(e.what(), "I/O error 32");
  }
  EXPECT_TRUE(store_untouched(store));
  ::close(other);
  EXPECT_EQ(open_error(path), 0);
}

TEST_F(InputFile, OtherReadersShareTheFileButNoWriterLocksIt) {
  const std::string path = write_file("log.csv", "H\r\nA\r\n");
  const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(reader, LOCK_SH | LOCK_NB), 0);
  auto file = open_for_reading(path);
  ::close(reader);
  EXPECT_FALSE(exclusive_lock_free(path));
  file->close();
  EXPECT_TRUE(exclusive_lock_free(path));
}

TEST_F(InputFile, FileIsClosedWhenTheLogIsTooLong) {
  std::string bytes;
  for (int i = 0; i < 65002; ++i) {
    bytes += std::to_string(i) + "\r\n";
  }
  const std::string path = write_file("long.csv", bytes);
  LineStore store;
  mark_all(store);
  const auto file = open_for_reading(path);
  EXPECT_THROW(Load_log(*file, store), LogTooLongError);
  EXPECT_TRUE(exclusive_lock_free(path));
  EXPECT_EQ(store[65000], "65000");
}

TEST_F(InputFile, FileIsClosedAfterALoad) {
  const std::string path = write_file("log.csv", "H\r\nA");
  LineStore store;
  const auto file = open_for_reading(path);
  EXPECT_EQ(Load_log(*file, store), 2);
  EXPECT_TRUE(exclusive_lock_free(path));
  // A second close after the load's is harmless.
  EXPECT_NO_THROW(file->close());
}

TEST_F(InputFile, TooManyOpenFiles) {
  const std::string path = write_file("log.csv", "H\r\n");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // The lowest free descriptor is the next one open() would give.
  const int probe = ::dup(0);
  ASSERT_GE(probe, 0);
  ::close(probe);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(probe);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  // The error is looked at only once the limit is back: the sanitizers'
  // checks of the exception object need descriptors of their own.
  std::exception_ptr error;
  try {
    open_for_reading(path);
  } catch (...) {
    error = std::current_exception();
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_TRUE(error);
  try {
    std::rethrow_exception(error);
  } catch (const InOutError& e) {
    EXPECT_EQ(e.code(), 4);
    EXPECT_STREQ(e.what(), "Too many open files");
  }
}

TEST(IoCodeForErrno, WindowsCodes) {
  struct Case {
    int error;
    int code;
  };
  for (const Case& c :
       {Case{ENOENT, 2}, Case{ENOTDIR, 3}, Case{ENAMETOOLONG, 3}, Case{EMFILE, 4}, Case{ENFILE, 4},
        Case{EACCES, 5}, Case{EPERM, 5}, Case{EISDIR, 5}, Case{ENOSPC, 101}, Case{EWOULDBLOCK, 32},
        Case{EIO, 1117}, Case{ELOOP, 1921}, Case{EXDEV, EXDEV},
        // System numbers that would pass for a code with a
        // message of its own become a general failure.
        Case{100, 31}, Case{101, 31}, Case{106, 31}}) {
    EXPECT_EQ(io_code_for_errno(c.error), c.code) << "errno " << c.error;
  }
}

}  // namespace
}  // namespace davrinex::platform
