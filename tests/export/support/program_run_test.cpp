// The harness the exporter's program tests stand on: its one rule for the
// words of a command line, its scratch folders, and the settings store of
// the program's own, whatever store the tests' environment names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "support/program_run.h"
#include "support/text_files.h"

namespace davrinex::exporter::testing {
namespace {

namespace fs = std::filesystem;

TEST(Words, SplitAtBlanksAndKeepWhatSingleQuotesHold) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"  \t\n", {}},
      {"short.csv -o  a.mp4", {"short.csv", "-o", "a.mp4"}},
      {"--color '#12345' --nick 'CH2(us)'", {"--color", "#12345", "--nick", "CH2(us)"}},
      {"'two\nlines.csv' 'a b'", {"two\nlines.csv", "a b"}},
      {"'' x", {"", "x"}},
      {"pre'fix 'post", {"prefix post"}},
      {"\"double\" back\\slash", {"\"double\"", "back\\slash"}},  // as they are
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(words(line), expected) << line;
  }
  EXPECT_THROW(words("short.csv 'open"), std::invalid_argument);
}

TEST(Words, AQuotedTextIsOneWordOfItself) {
  for (const std::string text : {"", "plain", "with space", "line\nend", "#1;$x*?(us)"}) {
    EXPECT_EQ(words("a " + quoted_word(text) + " b"), (std::vector<std::string>{"a", text, "b"}));
  }
  EXPECT_THROW(quoted_word("it's"), std::invalid_argument);
}

TEST(ScratchFolder, IsEmptyAndGoesWithEverythingInIt) {
  fs::path kept;
  {
    const ScratchFolder first("harness");
    const ScratchFolder second("harness");
    EXPECT_NE(first.path(), second.path());
    EXPECT_TRUE(fs::is_empty(first.path()));
    write_text(first / "deep" / "file.txt", "text");
    kept = first.path();
  }
  EXPECT_FALSE(fs::exists(kept));
}

// A store saved in the folder the tests' environment names is never read:
// the program reads the one of its scratch folder.
TEST(RunProgram, ReadsTheSettingsStoreOfItsOwnFolderOnly) {
  const ScratchFolder user("user-config");
  write_text(user / "davrinex" / "registry.reg",
             "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
             "\"roll_pos\"=dword:00000003\r\n");
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("XDG_CONFIG_HOME", user.path().c_str(), 1);
  const ScratchFolder folder("harness");
  write_text(folder / "short.csv", "Time;Roll;Nick;Yaw;Gas\r\n0;1500;1500;1500;440\r\n");
  const Outcome alone = run_program(folder.path(), "short.csv --print-mapping");
  write_text(folder / "config" / "davrinex" / "registry.reg",
             "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orv\\Davrinex]\r\n"
             "\"roll_pos\"=dword:00000002\r\n");
  const Outcome own = run_program(folder.path(), "short.csv --print-mapping");
  if (before != nullptr) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_THAT(alone.out, ::testing::HasSubstr("roll  0 \"Roll\"\n"));
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_THAT(own.out, ::testing::HasSubstr("roll  2 \"Yaw\"\n"));
}

// Standard output to a file, standard error and the status back, and the
// variables given set for the program.
TEST(RunProgram, GivesTheStatusAndBothStreams) {
  const ScratchFolder folder("harness");
  write_text(folder / "short.csv", "Time;Roll;Nick;Yaw;Gas\r\n0;1500;1500;1500;440\r\n");
  const Outcome help = run_program(folder.path(), "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, ::testing::HasSubstr("--output"));
  EXPECT_EQ(help.err, "");
  const Outcome to_file = run_program(folder.path(), "short.csv --print-mapping",
                                      {.output = "mapping.txt", .environment = {{"LC_ALL", "C"}}});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(to_file.out, "");
  EXPECT_THAT(read_text(folder / "mapping.txt"), ::testing::StartsWith("short.csv\nroll  "));
  const Outcome wrong = run_program(folder.path(), "short.csv --bogus");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.signal, 0);
  EXPECT_THAT(wrong.err, ::testing::HasSubstr("--bogus"));
}

}  // namespace
}  // namespace davrinex::exporter::testing
