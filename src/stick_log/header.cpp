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

namespace {

// A comma log's name without the blanks around it: radio firmware and
// spreadsheets write "Ail" as " Ail" after a comma now and then, and the
// name a pilot gives is the one without blanks.
std::string trimmed(std::string name) {
  constexpr std::string_view kBlanks = " \t";
  const std::size_t first = name.find_first_not_of(kBlanks);
  if (first == std::string::npos) {
    return {};
  }
  return name.substr(first, name.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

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
  // A semicolon log's names stay exactly as written, as the window's
  // selectors have always listed them.
  if (columns.separator == ',') {
    for (std::string& each : columns.names) {
      each = trimmed(std::move(each));
    }
  }
  return columns;
}

}  // namespace davrinex
