// Which encoding a selector's entries are shown in.
#include "ui/item_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace davrinex::ui {
namespace {

struct EncodingCase {
  const char* name;
  std::vector<std::string> items;
  TextEncoding expected;
};

TEST(ItemText, EncodingFollowsTheNames) {
  const EncodingCase cases[] = {
      {"no entries", {}, TextEncoding::cp1250},
      {"ASCII", {"Roll", "Nick", "Yaw", "Gas"}, TextEncoding::cp1250},
      {"Windows-1250 Polish letters", {"Przechy\xB3", "Dr\xB9\xBFki"}, TextEncoding::cp1250},
      {"UTF-8 Polish letters",
       {"Przechy\xC5\x82", "Roll",
        "Dr\xC4\x85\xC5\xBC"
        "ki"},
       TextEncoding::utf8},
      {"one name not UTF-8", {"Przechy\xC5\x82", "Szybko\x9C\xE6"}, TextEncoding::cp1250},
      {"a cut sequence", {"Dr\xC4"}, TextEncoding::cp1250},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(item_encoding(c.items), c.expected);
  }
}

// A view follows a list as it grows, an entry at a time: at every length the
// encoding is the one the whole list so far gives, ASCII first, the UTF-8
// name later, and an 8-bit name after that turning it back.
TEST(ItemText, AGrowingListIsFollowedEntryByEntry) {
  const std::vector<std::string> names = {"Time", "Roll",           "Hdg(\xC2\xB0)",
                                          "Nick", "Szybko\x9C\xE6", "Gas"};
  ItemEncoding encoding;
  std::vector<std::string> items;
  for (const std::string& name : names) {
    items.push_back(name);
    encoding.follow(items);
    SCOPED_TRACE(items.size());
    EXPECT_EQ(encoding.encoding(), item_encoding(items));
  }
  EXPECT_EQ(item_encoding({names.begin(), names.begin() + 3}), TextEncoding::utf8);
  EXPECT_EQ(encoding.encoding(), TextEncoding::cp1250);
}

TEST(ItemText, Utf8ValidityFollowsTheStandard) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xC5\x82", true},           // U+0142
      {"\xE2\x82\xAC", true},       // U+20AC
      {"\xF0\x9F\x98\x80", true},   // U+1F600
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\x80", false},              // a continuation byte alone
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xC5", false},              // cut short
      {"\xC5"
       "A",
       false},  // no continuation
      {"\xFF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(is_valid_utf8(c.text), c.valid);
  }
}

}  // namespace
}  // namespace davrinex::ui
