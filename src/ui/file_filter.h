// The filter of a file dialog as the layer holds it, "CSV files|*csv":
// pairs of a description and its name patterns, divided by '|'. The layer
// splits it into entries and hands them to the dialog backend, which
// writes them the way its toolkit wants them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace davrinex::ui {

struct FileFilter {
  std::string description;  // what the dialog's list shows: "CSV files"
  std::string patterns;     // the names it lists: "*csv", or several as "*.csv;*.txt"
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// The entries of `filter` in order. A description with no patterns after
// it (an odd number of parts, or nothing after its '|') is dropped: no
// dialog lists by an empty pattern. An empty filter has no entries.
std::vector<FileFilter> filter_entries(std::string_view filter);

}  // namespace davrinex::ui
