// Which encoding a selector's entries are shown in.
#include "ui/item_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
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

// The list as a view showed it last (its entries and clearing count), the
// list now, and what the view must do to show it: empty its native list or
// not, the first entry to add, and the encoding they all show in.
TEST(ItemText, AListSyncAddsOnlyWhatIsNewUntilTheListIsClearedOrTurns) {
  const std::string utf8_name = "Hdg(\xC2\xB0)";
  const std::string cp1250_name = "Szybko\x9C\xE6";
  const struct {
    const char* name;
    std::vector<std::string> before;
    std::uint64_t before_cleared;
    std::vector<std::string> now;
    std::uint64_t now_cleared;
    bool reset;
    std::size_t first_new;
    TextEncoding encoding;
  } cases[] = {
      {"unchanged", {"Time", "Roll"}, 0, {"Time", "Roll"}, 0, false, 2, TextEncoding::cp1250},
      {"grown", {"Time", "Roll"}, 0, {"Time", "Roll", "Nick"}, 0, false, 2, TextEncoding::cp1250},
      {"grown in UTF-8", {utf8_name}, 0, {utf8_name, "Roll"}, 0, false, 1, TextEncoding::utf8},
      {"cleared and filled as long",
       {"Time", "Roll"},
       0,
       {"Nick", "Yaw"},
       1,
       true,
       0,
       TextEncoding::cp1250},
      {"cleared twice between looks", {"Time"}, 1, {"Time"}, 3, true, 0, TextEncoding::cp1250},
      {"fewer entries than shown",
       {"Time", "Roll", "Nick"},
       0,
       {"Time"},
       0,
       true,
       0,
       TextEncoding::cp1250},
      {"encoding turned to UTF-8",
       {"Time", "Roll"},
       0,
       {"Time", "Roll", utf8_name},
       0,
       true,
       0,
       TextEncoding::utf8},
      {"encoding turned back",
       {"Time", utf8_name},
       0,
       {"Time", utf8_name, cp1250_name},
       0,
       true,
       0,
       TextEncoding::cp1250},
      {"cleared and refilled in ASCII", {utf8_name}, 0, {"Roll"}, 1, true, 0, TextEncoding::cp1250},
      {"emptied keeps the encoding", {utf8_name}, 0, {}, 1, true, 0, TextEncoding::utf8},
      {"emptied from ASCII", {"Time"}, 0, {}, 1, true, 0, TextEncoding::cp1250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ItemListSync sync;
    const ListUpdate first = sync.update(c.before, c.before_cleared);
    // The first look shows everything, after a reset when the list was
    // cleared before the view came.
    EXPECT_EQ(first.first_new, 0u);
    EXPECT_EQ(first.reset, c.before_cleared != 0 || item_encoding(c.before) == TextEncoding::utf8);
    const ListUpdate update = sync.update(c.now, c.now_cleared);
    EXPECT_EQ(update.reset, c.reset);
    EXPECT_EQ(update.first_new, c.first_new);
    EXPECT_EQ(update.encoding, c.encoding);
    EXPECT_EQ(sync.encoding(), c.encoding);
    // Once shown, the same list again needs nothing.
    const ListUpdate again = sync.update(c.now, c.now_cleared);
    EXPECT_FALSE(again.reset);
    EXPECT_EQ(again.first_new, c.now.size());
  }
}

}  // namespace
}  // namespace davrinex::ui
