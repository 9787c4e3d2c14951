// File input over CreateFileA and ReadFile: reading, the system's error
// codes as InOutError, and the sharing rule (others may read, not write).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/input_file.h"
#include "stick_log/load_log.h"

namespace davrinex::platform {
namespace {

class Win32FileTest : public ::testing::Test {
 protected:
  Win32FileTest() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "davrinex-file-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(folder_.c_str(), nullptr);
  }
  ~Win32FileTest() override {
    for (const std::string& file : files_) {
      DeleteFileA(file.c_str());
    }
    RemoveDirectoryA(folder_.c_str());
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "\\" + name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    files_.push_back(path);
    return path;
  }

  static int FailureCode(const std::string& path) {
    try {
      open_for_reading(path);
    } catch (const InOutError& error) {
      return error.code();
    }
    return 0;
  }

  std::string folder_;
  std::vector<std::string> files_;
};

TEST_F(Win32FileTest, ReadsTheLinesOfALog) {
  const std::string path = Write("log.csv", "Time;Roll\r\n0;5\r\n1;6");
  auto file = open_for_reading(path);
  ASSERT_TRUE(file->size_hint().has_value());
  EXPECT_EQ(*file->size_hint(), 19u);
  LineStore store;
  EXPECT_EQ(Load_log(*file, store), 3);
  EXPECT_EQ(store[0], "Time;Roll");
  EXPECT_EQ(store[2], "1;6");
}

struct FailureCase {
  const char* name;
  int code;
  const char* message;
};

TEST_F(Win32FileTest, SystemErrorsBecomeTheirMessages) {
  const std::string missing = folder_ + "\\missing.csv";
  const std::string missing_folder = folder_ + "\\no such folder\\log.csv";
  const FailureCase cases[] = {
      {missing.c_str(), 2, "File not found"},
      {missing_folder.c_str(), 3, "Invalid filename"},
      {folder_.c_str(), 5, "File access denied"},  // a folder is no file to read
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      open_for_reading(c.name);
      ADD_FAILURE() << "opened";
    } catch (const InOutError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // A failed open never creates the file.
  EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Devices and pipes are no logs: each is refused with "File access denied"
// before anything is read, so none reads as an empty log and none blocks.
TEST_F(Win32FileTest, DevicesAndPipesAreRefusedBeforeReading) {
  // A pipe whose writer never writes: reading it would wait for ever.
  const std::string pipe_name =
      "\\\\.\\pipe\\davrinex-test-" + std::to_string(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeA(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0,
                                 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  for (const std::string& name : {std::string("NUL"), std::string("CON"), std::string("COM1"),
                                  std::string("nul.csv"), folder_ + "\\NUL", pipe_name}) {
    SCOPED_TRACE(name);
    try {
      open_for_reading(name);
      ADD_FAILURE() << "opened";
    } catch (const InOutError& error) {
      EXPECT_EQ(error.code(), 5);
      EXPECT_STREQ(error.what(), "File access denied");
    }
  }
  CloseHandle(pipe);
  // A device that does not exist is not found, as a missing file is.
  EXPECT_EQ(FailureCode(pipe_name), 2);
}

TEST_F(Win32FileTest, AFileThatAnotherProgramWritesGivesASharingViolation) {
  const std::string path = Write("busy.csv", "H\r\nA\r\n");
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  try {
    open_for_reading(path);
    ADD_FAILURE() << "opened";
  } catch (const InOutError& error) {
    EXPECT_EQ(error.code(), 32);
    EXPECT_STREQ(error.what(), "I/O error 32");
  }
  CloseHandle(writer);
  EXPECT_EQ(FailureCode(path), 0);
}

TEST_F(Win32FileTest, OthersMayReadButNotWriteWhileTheLogIsOpen) {
  const std::string path = Write("shared.csv", "H\r\nA\r\n");
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  auto file = open_for_reading(path);  // another reader is no obstacle

  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (writer != INVALID_HANDLE_VALUE) {
    CloseHandle(writer);
  }

  file->close();
  file->close();  // closing twice is harmless
  CloseHandle(reader);
}

}  // namespace
}  // namespace davrinex::platform
