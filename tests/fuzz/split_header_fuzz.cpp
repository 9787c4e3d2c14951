// Split_header on arbitrary text: the separator is a comma when the header
// holds no semicolon and a comma, else a semicolon; the names are the fields
// after the first separator, without double quotes (a comma log's also
// without the blanks around them), and the count is that of the separators.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "stick_log/header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string header(reinterpret_cast<const char*>(data), size);
  const davrinex::HeaderColumns columns = davrinex::Split_header(header);

  const bool commas =
      header.find(';') == std::string::npos && header.find(',') != std::string::npos;
  const char separator = commas ? ',' : ';';
  if (columns.separator != separator) {
    std::abort();
  }
  std::string unquoted = header;
  unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
  const auto count = std::count(header.begin(), header.end(), separator);
  if (columns.separators != count) {
    std::abort();
  }
  if (columns.names.size() != static_cast<std::size_t>(std::max<long>(count, 1))) {
    std::abort();
  }
  std::string joined;
  for (std::size_t i = 0; i < columns.names.size(); ++i) {
    joined += (i > 0 ? std::string(1, separator) : "") + columns.names[i];
  }
  const std::size_t first = unquoted.find(separator);
  std::string fields = first == std::string::npos ? unquoted : unquoted.substr(first + 1);
  if (commas) {
    // Each name is its field without the blanks around it.
    for (const std::string& name : columns.names) {
      if (!name.empty() && (name.front() == ' ' || name.front() == '\t' || name.back() == ' ' ||
                            name.back() == '\t')) {
        std::abort();
      }
    }
    std::string squeezed;
    for (const char c : fields) {
      if (c != ' ' && c != '\t') {
        squeezed.push_back(c);
      }
    }
    fields = squeezed;
    joined.erase(
        std::remove_if(joined.begin(), joined.end(), [](char c) { return c == ' ' || c == '\t'; }),
        joined.end());
  }
  if (joined != fields) {
    std::abort();
  }
  return 0;
}
