// Output files made under temporary names of their own: two makers of one
// name never share a file, the first to publish keeps the name, and no
// temporary file outlives its maker.
#include "export/core/output_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/text_files.h"

namespace davrinex::exporter {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class FileOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("davrinex-file-output-test-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(FileOutputTest, ATemporaryNameIsHiddenBesideTheFinalName) {
  EXPECT_EQ(temporary_name(fs::path("out") / "flight.mp4", "a1b2c3"),
            fs::path("out") / ".flight.mp4.a1b2c3.part");
  EXPECT_EQ(temporary_name("f_00003.png", "zz9zz9"), fs::path(".f_00003.png.zz9zz9.part"));
}

TEST_F(FileOutputTest, MakersOfOneNameEachWriteAFileOfTheirOwn) {
  const fs::path name = dir_ / "same.mkv";
  {
    TemporaryFile first(name);
    TemporaryFile second(name);
    EXPECT_NE(first.path(), second.path());
    for (const TemporaryFile* file : {&first, &second}) {
      EXPECT_EQ(file->path().parent_path(), dir_);
      EXPECT_THAT(file->path().filename().string(), StartsWith(".same.mkv."));
      EXPECT_EQ(file->path().extension(), ".part");
      EXPECT_TRUE(fs::exists(file->path()));
    }
    first.write(bytes_of("first"));
    second.write(bytes_of("second"));
    EXPECT_EQ(read_text(first.path()), "first");
    EXPECT_EQ(read_text(second.path()), "second");
  }
  // Neither was published: both are gone.
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{});
}

// The first to publish keeps the name; a later one fails and says the name
// was taken while it was being made, unless it may replace the file.
TEST_F(FileOutputTest, TheFirstToPublishKeepsTheName) {
  const fs::path name = dir_ / "same.mkv";
  TemporaryFile first(name);
  TemporaryFile second(name);
  TemporaryFile third(name);
  first.write(bytes_of("first"));
  second.write(bytes_of("second"));
  third.write(bytes_of("third"));
  first.publish(Overwrite::no);
  try {
    second.publish(Overwrite::no);
    ADD_FAILURE() << "the second file was published";
  } catch (const OutputError& error) {
    EXPECT_EQ(std::string(error.what()),
              name.string() + " was made meanwhile, and is kept (--force replaces it)");
  }
  EXPECT_EQ(read_text(name), "first");
  EXPECT_FALSE(fs::exists(second.path()));
  EXPECT_TRUE(fs::exists(third.path()));
  third.publish(Overwrite::yes);
  EXPECT_EQ(read_text(name), "third");
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"same.mkv"});
}

TEST_F(FileOutputTest, AFileThatCannotBeMadeNamesItsFinalName) {
  const fs::path name = dir_ / "missing" / "a.png";
  try {
    write_file(name, bytes_of("frame"), Overwrite::no);
    ADD_FAILURE() << "written";
  } catch (const OutputError& error) {
    EXPECT_THAT(std::string(error.what()), StartsWith(name.string() + ": "));
  }
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{});
}

}  // namespace
}  // namespace davrinex::exporter
