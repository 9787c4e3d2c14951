// Logs split at commas: the bytes of a file through Load_log and
// Split_header, and the choice between the two separators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stick_log/header.h"
#include "stick_log/load_log.h"
#include "support/memory_source.h"

namespace davrinex {
namespace {

using Lines = std::vector<std::string>;

struct CommaCase {
  const char* name;
  std::string bytes;
  Lines lines;
  Lines names;
  std::int32_t separators;
  char separator;
};

class CommaLog : public testing::TestWithParam<CommaCase> {};

TEST_P(CommaLog, LinesNamesAndSeparator) {
  const CommaCase& c = GetParam();
  LineStore store;
  MemorySource source(c.bytes);
  ASSERT_EQ(Load_log(source, store), static_cast<std::int32_t>(c.lines.size()));
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    EXPECT_EQ(store[i], c.lines[i]) << "line " << i;
  }
  const HeaderColumns columns = Split_header(store[0]);
  EXPECT_EQ(columns.names, c.names);
  EXPECT_EQ(columns.separators, c.separators);
  EXPECT_EQ(columns.separator, c.separator);
  EXPECT_EQ(log_separator(store[0]), c.separator);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, CommaLog,
    testing::Values(
        CommaCase{"CommaLogCrLf",
                  "Date,Time,CH1(us),CH2(us)\r\n2026-05-12,10:00:00.100,1500,988\r\n",
                  {"Date,Time,CH1(us),CH2(us)", "2026-05-12,10:00:00.100,1500,988"},
                  {"Time", "CH1(us)", "CH2(us)"},
                  3,
                  ','},
        CommaCase{
            "CommaLogLf",
            "Date,Time,CH1(us)\n2026-05-12,10:00:00.100,1500\n2026-05-12,10:00:00.200,1512\n",
            {"Date,Time,CH1(us)", "2026-05-12,10:00:00.100,1500", "2026-05-12,10:00:00.200,1512"},
            {"Time", "CH1(us)"},
            2,
            ','},
        CommaCase{"CommaLogCr", "D,T,A\r1,2,3", {"D,T,A", "1,2,3"}, {"T", "A"}, 2, ','},
        CommaCase{"Utf8NameKeepsItsBytes",
                  "Date,Time,Hdg(\xC2\xB0)\n2026-05-12,10:00:00.100,270\n",
                  {"Date,Time,Hdg(\xC2\xB0)", "2026-05-12,10:00:00.100,270"},
                  {"Time", "Hdg(\xC2\xB0)"},
                  2,
                  ','},
        CommaCase{"QuotedNames",
                  "\"Date\",\"Time\",\"CH1(us)\"\r\n\"2026-05-12\",1,2\r\n",
                  {"\"Date\",\"Time\",\"CH1(us)\"", "\"2026-05-12\",1,2"},
                  {"Time", "CH1(us)"},
                  2,
                  ','},
        CommaCase{"CommaInsideQuotesStillSeparates",
                  "D,\"a,b\",c\r\n1,2,3,4\r\n",
                  {"D,\"a,b\",c", "1,2,3,4"},
                  {"a", "b", "c"},
                  3,
                  ','},
        CommaCase{
            "TrailingComma", "Date,Time,\r\n1,2,3", {"Date,Time,", "1,2,3"}, {"Time", ""}, 2, ','},
        CommaCase{"OneComma", ",\r\n1", {",", "1"}, {""}, 1, ','},
        CommaCase{"ByteOrderMarkStaysInField0",
                  "\xEF\xBB\xBF"
                  "Date,Time,A\r\n1,2,3",
                  {"\xEF\xBB\xBF"
                   "Date,Time,A",
                   "1,2,3"},
                  {"Time", "A"},
                  2,
                  ','},
        // A comma log's names lose the blanks around them, a semicolon
        // log's keep them.
        CommaCase{"BlanksAroundCommaNames",
                  "Date, Time ,\tAil , CH1(us),  \r\n1,2,3,4,5\r\n",
                  {"Date, Time ,\tAil , CH1(us),  ", "1,2,3,4,5"},
                  {"Time", "Ail", "CH1(us)", ""},
                  4,
                  ','},
        CommaCase{"BlanksAroundSemicolonNamesKept",
                  "Date; Time ; Ail\r\n1;2;3\r\n",
                  {"Date; Time ; Ail", "1;2;3"},
                  {" Time ", " Ail"},
                  2,
                  ';'},
        // Every log that holds a semicolon in its header reads as before.
        CommaCase{"SemicolonLogWithCommasInNames",
                  "Time;Roll,deg;Nick\r\n0;1,5;1500\r\n",
                  {"Time;Roll,deg;Nick", "0;1,5;1500"},
                  {"Roll,deg", "Nick"},
                  2,
                  ';'},
        CommaCase{"HeaderWithBoth",
                  "Date,Time;A,B;C\r\n1,2;3;4\r\n",
                  {"Date,Time;A,B;C", "1,2;3;4"},
                  {"A,B", "C"},
                  2,
                  ';'},
        CommaCase{"QuotedSemicolonKeepsSemicolon",
                  "D,\"T;x\",y\r\n1\r\n",
                  {"D,\"T;x\",y", "1"},
                  {"x,y"},
                  1,
                  ';'},
        CommaCase{"SemicolonOnlyInTheRecords",
                  "Date,Time\r\n1;2,3\r\n",
                  {"Date,Time", "1;2,3"},
                  {"Time"},
                  1,
                  ','},
        CommaCase{"NoSeparatorAtAll", "Time\r\n1\r\n", {"Time", "1"}, {"Time"}, 0, ';'},
        CommaCase{"EmptyHeader", "\r\n1,2\r\n", {"", "1,2"}, {""}, 0, ';'}),
    [](const testing::TestParamInfo<CommaCase>& info) { return info.param.name; });

}  // namespace
}  // namespace davrinex
