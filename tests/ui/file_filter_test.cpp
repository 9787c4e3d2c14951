// How the layer splits a file dialog's filter into the entries that the
// dialog backends translate.
#include "ui/file_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace davrinex::ui {
namespace {

TEST(FileFilter, TheFilterSplitsIntoPairsOfDescriptionAndPatterns) {
  const struct {
    const char* filter;
    std::vector<FileFilter> entries;
  } cases[] = {
      {"CSV files|*csv", {{"CSV files", "*csv"}}},
      {"CSV files|*csv|All files|*.*", {{"CSV files", "*csv"}, {"All files", "*.*"}}},
      {"Logs|*.csv;*.txt", {{"Logs", "*.csv;*.txt"}}},
      {"", {}},
      {"CSV files", {}},                                      // a description alone
      {"CSV files|*csv|All files", {{"CSV files", "*csv"}}},  // an odd part at the end
      {"CSV files|", {}},                                     // nothing after the bar
      {"Empty||CSV files|*csv", {{"CSV files", "*csv"}}},     // an empty pattern
      {"|*csv", {{"", "*csv"}}},                              // no description
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(filter_entries(c.filter), c.entries);
  }
}

}  // namespace
}  // namespace davrinex::ui
