// The header line of a log: its field separator, its column names and its
// separator count. Plain functions of the text; the records are decoded in
// record.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace davrinex {

// The separator of a log's fields, header and records alike: a comma when
// the header holds no semicolon and at least one comma (the logs of radio
// firmware), else a semicolon.
char log_separator(std::string_view header);

// The column names of a header line and its separator count.
struct HeaderColumns {
  // Header fields 1..n without double quotes; a comma log's also without
  // the blanks (spaces, tabs) around them.
  std::vector<std::string> names;
  std::int32_t separators = 0;  // n, the number of separators
  char separator = ';';         // as log_separator gives it
};
HeaderColumns Split_header(std::string_view header);

}  // namespace davrinex
