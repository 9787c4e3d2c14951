// How a selector's 8-bit entries are shown: the program's texts are
// Windows-1250, but a log written on Linux names its columns in UTF-8. Both
// bindings decide by this one rule; the entries, the indices and the saved
// values stay the bytes they are. Converting is the binding's job.
#pragma once

#include <cstddef>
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
// filling a list costs time linear in its length. A view keeps one per list
// and starts it anew when the list is cleared.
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

}  // namespace davrinex::ui
