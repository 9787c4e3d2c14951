// How a selector's 8-bit entries are shown: the program's texts are
// Windows-1250, but a log written on Linux names its columns in UTF-8. Both
// bindings decide by this one rule, and follow a growing list by one sync
// step; the entries, the indices and the saved values stay the bytes they
// are. Converting and filling the native list is the binding's job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace davrinex::ui {

enum class TextEncoding { cp1250, utf8 };

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// UTF-8 when every entry is valid UTF-8 and one at least holds a byte above
// 127; Windows-1250 otherwise (plain ASCII reads the same either way).
TextEncoding item_encoding(const std::vector<std::string>& items);

// The same rule over a list that only grows, one entry at a time, so that
// filling a list costs time linear in its length. ItemListSync keeps one
// per list and starts it anew when the list is cleared.
class ItemEncoding {
 public:
  // Takes the entries from the first not yet seen to the end of `items`.
  void follow(const std::vector<std::string>& items);
  // What item_encoding gives for the entries seen so far.
  TextEncoding encoding() const;

 private:
  std::size_t seen_ = 0;        // entries taken into account
  bool has_high_byte_ = false;  // one of them holds a byte above 127
  bool all_valid_ = true;       // every one of them is valid UTF-8
};

// What a view does to its native list to show a selector's entries.
struct ListUpdate {
  bool reset = false;                            // empty the native list first
  std::size_t first_new = 0;                     // then add the entries from this one on
  TextEncoding encoding = TextEncoding::cp1250;  // how every entry and the field show
};

// Follows a selector's entries for its view. Only the entries added since
// the last look go in, so that filling a list costs time linear in its
// length; all of them again only when the list was cleared (its clearing
// count moved, or it holds fewer entries than shown) or its encoding
// turned. An empty list keeps the encoding of the names it held, for the
// text that its field keeps. The view translates the update into its
// toolkit's calls.
class ItemListSync {
 public:
  // `cleared` is the list's clearing count (TComboBox::ItemsCleared). The
  // entries count as shown once the update is given.
  ListUpdate update(const std::vector<std::string>& items, std::uint64_t cleared);
  // The encoding the entries show in now, for the text the user types.
  TextEncoding encoding() const { return encoding_; }

 private:
  TextEncoding encoding_ = TextEncoding::cp1250;  // how the entries show
  std::uint64_t shown_clearing_ = 0;              // the clearing whose entries are shown
  std::size_t shown_count_ = 0;                   // entries shown of it
  ItemEncoding followed_;                         // the encoding of those entries
};

}  // namespace davrinex::ui
