// Output files on POSIX: a file is made only where nothing stands under its
// name; a finished file takes its final name only where nothing stands
// under it, and the new name is its only one.
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace davrinex::platform {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(MoveToNewName, MovesOnlyWhereNothingStandsUnderTheName) {
  const fs::path dir =
      fs::temp_directory_path() / ("davrinex-output-file-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  struct Case {
    const char* name;
    const char* existing;  // what stands under the new name first, or nullptr
    bool source;           // whether the file to move exists
    const char* to;        // the new name, in the scratch folder
    NewName::Outcome outcome;
    int error;
  };
  const Case cases[] = {
      {"free name", nullptr, true, "a.mkv", NewName::Outcome::moved, 0},
      {"taken name", "mine", true, "b.mkv", NewName::Outcome::name_taken, EEXIST},
      {"a folder under the name", nullptr, true, "folder", NewName::Outcome::name_taken, EEXIST},
      {"no such file", nullptr, false, "c.mkv", NewName::Outcome::failed, ENOENT},
      {"no such folder", nullptr, true, "missing/d.mkv", NewName::Outcome::failed, ENOENT},
  };
  for (const Case& c : cases) {
    const fs::path from = dir / ".part";
    const fs::path to = dir / c.to;
    fs::remove(from);
    if (c.source) {
      std::ofstream(from, std::ios::binary) << "frames";
    }
    if (c.existing != nullptr) {
      std::ofstream(to, std::ios::binary) << c.existing;
    }
    const NewName result = move_to_new_name(from, to);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    if (c.outcome != NewName::Outcome::moved) {
      EXPECT_EQ(result.error, c.error) << c.name;
    }
    if (c.outcome == NewName::Outcome::moved) {
      EXPECT_EQ(contents(to), "frames") << c.name;
      EXPECT_FALSE(fs::exists(from)) << c.name;
    } else {
      EXPECT_EQ(fs::exists(from), c.source) << c.name;  // the caller removes it
    }
    if (c.existing != nullptr) {
      EXPECT_EQ(contents(to), c.existing) << c.name;
    }
  }
  fs::remove_all(dir);
}

TEST(CreateNewFile, MakesAFileOnlyWhereNothingStandsUnderTheName) {
  const fs::path dir =
      fs::temp_directory_path() / ("davrinex-create-new-file-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  std::ofstream(dir / "mine", std::ios::binary) << "mine";
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  struct Case {
    const char* name;  // in the scratch folder
    int error;         // 0: made
  };
  const Case cases[] = {
      {"new", 0}, {"mine", EEXIST}, {"folder", EEXIST}, {"dangling", EEXIST}, {"missing/x", ENOENT},
  };
  for (const Case& c : cases) {
    const NewFile made = create_new_file(dir / c.name);
    EXPECT_EQ(made.error, c.error) << c.name;
    EXPECT_EQ(made.file != nullptr, c.error == 0) << c.name;
    if (made.file != nullptr) {
      EXPECT_GE(std::fputs("bytes", made.file), 0) << c.name;
      EXPECT_EQ(std::fclose(made.file), 0) << c.name;
      EXPECT_EQ(contents(dir / c.name), "bytes") << c.name;
    }
  }
  EXPECT_EQ(contents(dir / "mine"), "mine");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace davrinex::platform
