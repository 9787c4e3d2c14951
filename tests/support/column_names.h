// Column names as logs bring them, with the text each binding must show for
// them, shared by the Qt and the Win32 tests so that both show the same.
#pragma once

#include <string>
#include <vector>

namespace davrinex::testing {

struct ColumnNamesCase {
  const char* name;
  std::vector<std::string> names;       // the header's names, as read
  std::vector<std::string> shown_utf8;  // what the selector shows, in UTF-8
};

inline const std::vector<ColumnNamesCase>& column_names_cases() {
  static const std::vector<ColumnNamesCase> cases = {
      {"ASCII", {"Roll", "Nick"}, {"Roll", "Nick"}},
      {"Windows-1250 Polish letters",
       {"Przechy\xB3", "Szybko\x9C\xE6"},
       {"Przechy\xC5\x82", "Szybko\xC5\x9B\xC4\x87"}},
      {"UTF-8 Polish letters",
       {"Przechy\xC5\x82", "Szybko\xC5\x9B\xC4\x87"},
       {"Przechy\xC5\x82", "Szybko\xC5\x9B\xC4\x87"}},
      // One name that is not UTF-8 makes the whole list Windows-1250.
      {"invalid UTF-8",
       {"Przechy\xC5\x82", "Dr\xB9\xBFki"},
       {"Przechy\xC4\xB9\xE2\x80\x9A", "Dr\xC4\x85\xC5\xBCki"}},
  };
  return cases;
}

}  // namespace davrinex::testing
