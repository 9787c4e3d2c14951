#include "stick_log/header.h"

namespace davrinex {

char log_separator(std::string_view header) {
  // Any semicolon keeps the semicolon, so that every log that reads at
  // semicolons keeps reading so, whatever commas its names hold.
  if (header.find(';') == std::string_view::npos && header.find(',') != std::string_view::npos) {
    return ',';
  }
  return ';';
}

HeaderColumns Split_header(std::string_view header) {
  HeaderColumns columns;
  columns.separator = log_separator(header);
  std::string name;
  for (const char c : header) {
    if (c == '"') {
      continue;
    }
    if (c != columns.separator) {
      name.push_back(c);
      continue;
    }
    // Field 0, the text before the first separator, is never a column name.
    if (columns.separators > 0) {
      columns.names.push_back(std::move(name));
    }
    ++columns.separators;
    name.clear();
  }
  // The last field is a name even when it is empty.
  columns.names.push_back(std::move(name));
  return columns;
}

}  // namespace davrinex
