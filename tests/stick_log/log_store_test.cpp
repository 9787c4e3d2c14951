#include "stick_log/log_store.h"
#include "stick_log/header.h"
#include "stick_log/load_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/memory_source.h"

namespace davrinex {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

constexpr std::size_t kWhole = static_cast<std::size_t>(-1);

// Fills every entry with a text of its own, so that what a load leaves can
// be told from what it writes.
void mark_all(LineStore& store) {
  for (std::size_t i = 0; i < store.size(); ++i) {
    store[i] = "old " + std::to_string(i);
  }
}

// Lines 0 to n - 1 as expected, and the rest untouched.
void expect_store(const LineStore& store, const Lines& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(store[i], lines[i]) << "line " << i;
  }
  for (std::size_t i = lines.size(); i < store.size(); ++i) {
    ASSERT_EQ(store[i], "old " + std::to_string(i)) << "line " << i;
  }
}

// A file whose reads fail once `good` bytes have been read, and whose close
// may fail too. It remembers whether it was closed.
class FailingSource : public ByteSource {
 public:
  FailingSource(std::string bytes, std::size_t good, std::size_t chunk, bool close_fails = false)
      : bytes_(std::move(bytes)), good_(good), chunk_(chunk), close_fails_(close_fails) {}

  std::size_t read(std::span<char> buffer) override {
    if (position_ >= good_) {
      throw InOutError(1117);
    }
    const std::size_t n =
        std::min({buffer.size(), chunk_, good_ - position_, bytes_.size() - position_});
    std::copy_n(bytes_.data() + position_, n, buffer.data());
    position_ += n;
    return n;
  }
  void close() override {
    ++closes_;
    if (close_fails_) {
      throw InOutError(1117);
    }
  }
  int closes() const { return closes_; }

 private:
  std::string bytes_;
  std::size_t good_;
  std::size_t chunk_;
  bool close_fails_;
  std::size_t position_ = 0;
  int closes_ = 0;
};

// What the Open command does with a load: counters only for a log.
void open_log(ByteSource& file, LineStore& store, PlaybackCounters& counters) {
  const std::int32_t count = Load_log(file, store);
  if (const auto after = counters_after_load(count)) {
    counters = *after;
  }
}

struct SplitCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

class LineSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, GivesTheLinesWhereverTheReadsEnd) {
  const SplitCase& c = GetParam();
  for (const std::size_t chunk : {kWhole, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    LineStore store;
    mark_all(store);
    MemorySource source(c.bytes, chunk);
    EXPECT_EQ(Load_log(source, store), static_cast<std::int32_t>(c.lines.size()));
    expect_store(store, c.lines);
    EXPECT_TRUE(source.closed());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, LineSplitting,
    testing::Values(
        SplitCase{"EmptyFile", "", {""}}, SplitCase{"HeaderOnly", "H", {"H"}},
        SplitCase{"CrLfWithoutFinal", "H\r\nA", {"H", "A"}},
        SplitCase{"FinalCrLfAddsNoLine", "H\r\nA\r\n", {"H", "A"}},
        SplitCase{"ExtraCrLfAddsEmptyLine", "H\r\nA\r\n\r\n", {"H", "A", ""}},
        SplitCase{"LfAloneIsOrdinaryAfterCr", "H\rA\nB\n", {"H", "A\nB\n"}},
        SplitCase{"LfAloneIsOrdinaryAfterCrLf", "H\r\nA\nB", {"H", "A\nB"}},
        SplitCase{"CrAlone", "H\rA\rB", {"H", "A", "B"}},
        SplitCase{"CrThenCrLf", "H\r\r\nA", {"H", "", "A"}},
        SplitCase{"CtrlZEndsData",
                  "H\r\nA\x1a"
                  "B\r\nC",
                  {"H", "A"}},
        SplitCase{"LeadingCtrlZ", "\x1aH\r\nA", {""}}, SplitCase{"CrOnly", "\r", {""}},
        SplitCase{"CrLfOnly", "\r\n", {""}}, SplitCase{"TwoCrs", "\r\r", {"", ""}},
        SplitCase{"TwoCrLfs", "\r\n\r\n", {"", ""}},
        SplitCase{"LfAfterCrLf", "H\r\n\n", {"H", "\n"}},
        SplitCase{"CtrlZAfterCrLf", "H\r\n\x1a", {"H"}},
        SplitCase{"CtrlZAfterCr", "H\r\x1a\nA", {"H"}},
        SplitCase{"CtrlZInsideLine", "H\x1a\r\nA", {"H"}},
        SplitCase{"NulStays", "A\0B\r\n\0"s, {"A\0B"s, "\0"s}},
        SplitCase{"ByteOrderMarkIsText", "\xef\xbb\xbfT;R\r\n1;2", {"\xef\xbb\xbfT;R", "1;2"}},
        SplitCase{"HighBytes", "\xff\x80\r\xfe", {"\xff\x80", "\xfe"}},
        SplitCase{"LongLine",
                  "H\r\n" + std::string(300, 'x') + "\r\nA",
                  {"H", std::string(300, 'x'), "A"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// Data whose first line end is an LF without a CR before it: LF or CR LF end
// its lines, and a CR alone is an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    LfBytes, LineSplitting,
    testing::Values(SplitCase{"LfLineEnds", "H\nA\nB\n", {"H", "A", "B"}},
                    SplitCase{"LfWithoutFinal", "H\nA", {"H", "A"}},
                    SplitCase{"ExtraLfAddsEmptyLine", "H\nA\n\n", {"H", "A", ""}},
                    SplitCase{"CrLfLater", "H\nA\r\nB\r\n", {"H", "A", "B"}},
                    SplitCase{"CrAloneIsOrdinary", "H\nA\rB\n", {"H", "A\rB"}},
                    SplitCase{"CrAtTheEnd", "H\nA\r", {"H", "A\r"}},
                    SplitCase{"CrCrLf", "H\nA\r\r\nB", {"H", "A\r", "B"}},
                    SplitCase{"LfThenCr", "H\n\rA", {"H", "\rA"}}, SplitCase{"LfOnly", "\n", {""}},
                    SplitCase{"TwoLfs", "\n\n", {"", ""}},
                    SplitCase{"EmptyFirstLine", "\nA", {"", "A"}},
                    SplitCase{"CtrlZEndsData",
                              "H\nA\x1a"
                              "B\nC",
                              {"H", "A"}},
                    SplitCase{"CtrlZAfterCr", "H\nA\r\x1a\n", {"H", "A\r"}},
                    SplitCase{"NulStays", "A\0B\n\0"s, {"A\0B"s, "\0"s}},
                    SplitCase{"LongLine",
                              "H\n" + std::string(300, 'x') + "\r\nA",
                              {"H", std::string(300, 'x'), "A"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// Lines far longer than a read block, a line end on a read boundary, and a
// Ctrl-Z deep inside a long line.
TEST(LoadLog, LongLinesAcrossBlocks) {
  const std::size_t kChunk = 65536;
  const std::string first(20 * kChunk - 1, 'a');  // its CR ends exactly one read
  const std::string second(std::size_t{2} << 20, 'b');
  const std::string third((std::size_t{3} << 20) + 5, 'c');
  const std::string bytes = first + "\r\nx\r" + second + "\r\r\n" + third + "\x1a" + "tail\r\nz";
  const Lines lines{first, "x", second, "", third};
  for (const std::size_t chunk : {kWhole, kChunk, std::size_t{1000003}}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    LineStore store;
    mark_all(store);
    MemorySource source(bytes, chunk);
    EXPECT_EQ(Load_log(source, store), 5);
    expect_store(store, lines);
  }
}

// Short lines of every length up to a few words of the scan, ended by CR,
// CR LF or CR CR (an empty line), so that line ends fall on every offset.
TEST(LoadLog, ManyShortLinesWithMixedLineEnds) {
  Lines lines;
  std::string bytes;
  for (std::size_t i = 0; i < 3000; ++i) {
    const std::string line(i * 7 % 131, static_cast<char>('a' + i % 26));
    lines.push_back(line);
    bytes += line;
    switch (i % 3) {
      case 0:
        bytes += "\r";
        break;
      case 1:
        bytes += "\r\n";
        break;
      default:
        bytes += "\r\r";
        lines.emplace_back();
        break;
    }
  }
  for (const std::size_t chunk : {kWhole, std::size_t{1000}, std::size_t{193}}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    LineStore store;
    mark_all(store);
    MemorySource source(bytes, chunk);
    EXPECT_EQ(Load_log(source, store), static_cast<std::int32_t>(lines.size()));
    expect_store(store, lines);
  }
}

// The same with LF line ends: a CR LF split between two reads, and short
// lines ended by LF, CR LF or LF LF at every offset of the scan.
TEST(LoadLog, LfLinesLongAndShort) {
  const std::size_t kChunk = 65536;
  const std::string first(20 * kChunk - 2, 'a');  // its CR ends exactly one read
  const std::string second((std::size_t{2} << 20) + 1, 'b');
  std::string bytes = "H\n" + first + "\r\nx\r\n" + second + "\n\n";
  Lines lines{"H", first, "x", second, ""};
  for (std::size_t i = 0; i < 3000; ++i) {
    const std::string line(i * 7 % 131, static_cast<char>('a' + i % 26));
    lines.push_back(line);
    bytes += line;
    switch (i % 3) {
      case 0:
        bytes += "\n";
        break;
      case 1:
        bytes += "\r\n";
        break;
      default:
        bytes += "\n\n";
        lines.emplace_back();
        break;
    }
  }
  for (const std::size_t chunk : {kWhole, kChunk, std::size_t{1000003}, std::size_t{193}}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    LineStore store;
    mark_all(store);
    MemorySource source(bytes, chunk);
    EXPECT_EQ(Load_log(source, store), static_cast<std::int32_t>(lines.size()));
    expect_store(store, lines);
  }
}

TEST(LoadLog, LongLineAtTheEndOfTheFile) {
  const std::string line((std::size_t{5} << 20) + 3, 'q');
  LineStore store;
  mark_all(store);
  MemorySource source("H\r\n" + line + "\r\n");
  EXPECT_EQ(Load_log(source, store), 2);
  expect_store(store, {"H", line});
}

TEST(LoadLog, ShorterLogLeavesTheLaterLinesOfTheLongerOne) {
  std::string longer;
  for (int i = 0; i < 100; ++i) {
    longer += "first " + std::to_string(i) + "\r\n";
  }
  LineStore store;
  MemorySource first(longer);
  ASSERT_EQ(Load_log(first, store), 100);
  MemorySource second("H\r\n1\r\n2\r\n3\r\n4\r\n");
  ASSERT_EQ(Load_log(second, store), 5);
  EXPECT_EQ(store[0], "H");
  EXPECT_EQ(store[4], "4");
  EXPECT_EQ(store[5], "first 5");
  EXPECT_EQ(store[99], "first 99");
  EXPECT_EQ(store[100], "");
}

struct FailureCase {
  std::size_t good_bytes;  // bytes read before a read fails
  Lines stored;
};

// "H\r\nAB\rC": which lines survive a read that fails after so many bytes.
// A line is stored once its line end has been consumed, which for a CR
// means knowing whether an LF follows.
class ReadFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ReadFailure, KeepsTheCompleteLinesOnly) {
  const FailureCase& c = GetParam();
  for (const std::size_t chunk : {kWhole, std::size_t{1}, std::size_t{2}}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    LineStore store;
    mark_all(store);
    PlaybackCounters counters{7, 3};
    FailingSource source("H\r\nAB\rC", c.good_bytes, chunk);
    try {
      open_log(source, store, counters);
      FAIL() << "no error";
    } catch (const InOutError& e) {
      EXPECT_EQ(e.code(), 1117);
      EXPECT_STREQ(e.what(), "I/O error 1117");
    }
    expect_store(store, c.stored);
    EXPECT_EQ(source.closes(), 1);
    EXPECT_EQ(counters.last_frame, 7);
    EXPECT_EQ(counters.current_frame, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(FailingSource, ReadFailure,
                         testing::Values(FailureCase{0, {}}, FailureCase{1, {}}, FailureCase{2, {}},
                                         FailureCase{3, {"H"}}, FailureCase{4, {"H"}},
                                         FailureCase{5, {"H"}}, FailureCase{6, {"H"}},
                                         FailureCase{7, {"H", "AB"}}));

// A file whose reads run out of memory once `good` bytes have been read.
class MemoryShortSource : public ByteSource {
 public:
  MemoryShortSource(std::string bytes, std::size_t good) : bytes_(std::move(bytes)), good_(good) {}
  std::size_t read(std::span<char> buffer) override {
    if (position_ >= good_) {
      throw std::bad_alloc();
    }
    const std::size_t n = std::min({buffer.size(), good_ - position_, bytes_.size() - position_});
    std::copy_n(bytes_.data() + position_, n, buffer.data());
    position_ += n;
    return n;
  }
  void close() override { ++closes_; }
  int closes() const { return closes_; }

 private:
  std::string bytes_;
  std::size_t good_;
  std::size_t position_ = 0;
  int closes_ = 0;
};

TEST(LoadLog, RunningOutOfMemoryIsToldAsSuch) {
  LineStore store;
  mark_all(store);
  MemoryShortSource source("H\r\nA\r\nB", 6);
  try {
    Load_log(source, store);
    FAIL() << "no error";
  } catch (const LogOutOfMemoryError& e) {
    EXPECT_STREQ(e.what(), "Not enough memory to read the log");
  }
  EXPECT_EQ(source.closes(), 1);
  expect_store(store, {"H", "A"});
}

// A huge line keeps no memory once a later log has put a short line in its
// place, whichever way the short line comes in.
TEST(LoadLog, HugeLineIsReleasedByALaterLog) {
  const std::string huge(std::size_t{8} << 20, 'h');
  for (const char* later : {"Time;A\r\n1;2\r\n", "Time;A\n1;2\n", "T\r\n1"}) {
    for (const std::size_t chunk : {kWhole, std::size_t{3}}) {
      SCOPED_TRACE(std::string(later) + " chunk " + std::to_string(chunk));
      LineStore store;
      MemorySource first(huge + "\r\n" + huge);
      ASSERT_EQ(Load_log(first, store), 2);
      ASSERT_GE(store[0].capacity(), huge.size());
      MemorySource second(later, chunk);
      ASSERT_EQ(Load_log(second, store), 2);
      EXPECT_LT(store[0].capacity(), std::size_t{1} << 20);
      EXPECT_LT(store[1].capacity(), std::size_t{1} << 20);
    }
  }
}

TEST(LoadLog, NothingAfterCtrlZIsRead) {
  LineStore store;
  FailingSource source("H\r\nA\x1a", 5, kWhole);
  EXPECT_EQ(Load_log(source, store), 2);
  EXPECT_EQ(store[1], "A");
}

TEST(LoadLog, FailedCloseKeepsAllLines) {
  LineStore store;
  mark_all(store);
  FailingSource source("H\r\nA", 100, kWhole, /*close_fails=*/true);
  EXPECT_THROW(Load_log(source, store), InOutError);
  expect_store(store, {"H", "A"});
  EXPECT_EQ(source.closes(), 1);
}

TEST(LoadLog, FailedReadWinsOverFailedClose) {
  LineStore store;
  FailingSource source("H\r\nA", 1, kWhole, /*close_fails=*/true);
  EXPECT_THROW(Load_log(source, store), InOutError);
  EXPECT_EQ(source.closes(), 1);
}

std::string numbered_lines(std::size_t count, const char* line_end) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    bytes += std::to_string(i) + line_end;
  }
  return bytes;
}

TEST(LoadLog, FullStoreIsAccepted) {
  for (const std::string& bytes : {numbered_lines(65001, "\r\n"), numbered_lines(65001, "\r"),
                                   numbered_lines(65001, "\r\n") + "\x1a" + "more\r\n"}) {
    LineStore store;
    MemorySource source(bytes);
    EXPECT_EQ(Load_log(source, store), 65001);
    EXPECT_EQ(store[65000], "65000");
  }
}

TEST(LoadLog, LongerLogIsRefusedWithinTheStore) {
  for (const std::string& bytes :
       {numbered_lines(65002, "\r\n"), numbered_lines(65001, "\r\n") + "\r\n"}) {
    LineStore store;
    mark_all(store);
    PlaybackCounters counters{7, 3};
    MemorySource source(bytes);
    try {
      open_log(source, store, counters);
      FAIL() << "no error";
    } catch (const LogTooLongError& e) {
      EXPECT_STREQ(e.what(), "Log too long: more than 65000 records");
    }
    EXPECT_EQ(store[0], "0");
    EXPECT_EQ(store[65000], "65000");
    EXPECT_TRUE(source.closed());
    EXPECT_EQ(counters.last_frame, 7);
    EXPECT_EQ(counters.current_frame, 3);
  }
}

TEST(CountersAfterLoad, OnlyALogSetsThem) {
  struct Case {
    std::int32_t lines;
    std::optional<std::uint16_t> last_frame;
  };
  for (const Case& c : {Case{-1, std::nullopt}, Case{0, std::nullopt}, Case{1, std::nullopt},
                        Case{2, 0}, Case{3, 1}, Case{65001, 64999}, Case{65002, std::nullopt}}) {
    SCOPED_TRACE(c.lines);
    const std::optional<PlaybackCounters> counters = counters_after_load(c.lines);
    ASSERT_EQ(counters.has_value(), c.last_frame.has_value());
    if (counters) {
      EXPECT_EQ(counters->last_frame, *c.last_frame);
      EXPECT_EQ(counters->current_frame, 0);
    }
  }
}

TEST(InOutError, MessageByCode) {
  struct Case {
    int code;
    const char* message;
  };
  for (const Case& c :
       {Case{2, "File not found"}, Case{3, "Invalid filename"}, Case{4, "Too many open files"},
        Case{5, "File access denied"}, Case{100, "Read beyond end of file"}, Case{101, "Disk full"},
        Case{106, "Invalid numeric input"}, Case{32, "I/O error 32"}, Case{0, "I/O error 0"},
        Case{-7, "I/O error -7"}}) {
    EXPECT_EQ(io_error_message(c.code), c.message);
    const InOutError error(c.code);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_STREQ(error.what(), c.message);
  }
}

struct HeaderCase {
  std::string header;
  Lines names;
  std::int32_t separators;
};

class SplitHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(SplitHeader, NamesAndSeparatorCount) {
  const HeaderColumns columns = Split_header(GetParam().header);
  EXPECT_EQ(columns.names, GetParam().names);
  EXPECT_EQ(columns.separators, GetParam().separators);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, SplitHeader,
    testing::Values(
        HeaderCase{"Time;Roll;Nick;Yaw;Gas", {"Roll", "Nick", "Yaw", "Gas"}, 4},
        HeaderCase{R"("Time";"Roll";"Nick";"Yaw";"Gas")", {"Roll", "Nick", "Yaw", "Gas"}, 4},
        HeaderCase{"Time;Roll;Nick;", {"Roll", "Nick", ""}, 3}, HeaderCase{"Time", {"Time"}, 0},
        HeaderCase{R"("Ti"me")", {"Time"}, 0}, HeaderCase{"", {""}, 0}, HeaderCase{";", {""}, 1},
        HeaderCase{R"(T;"x;y";z)", {"x", "y", "z"}, 3}, HeaderCase{";;", {"", ""}, 2},
        HeaderCase{" T ; a b ;\tc", {" a b ", "\tc"}, 2}, HeaderCase{"T;\"\";\"", {"", ""}, 2}));

}  // namespace
}  // namespace davrinex
