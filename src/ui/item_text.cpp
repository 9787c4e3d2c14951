#include "ui/item_text.h"

#include <algorithm>
#include <cstdint>

namespace davrinex::ui {

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;  // the range of the first continuation byte
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) {
        low = 0xA0;  // no overlong forms
      } else if (lead == 0xED) {
        high = 0x9F;  // no surrogates
      }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) {
        low = 0x90;
      } else if (lead == 0xF4) {
        high = 0x8F;  // nothing above U+10FFFF
      }
    } else {
      return false;
    }
    if (text.size() - i < length) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<std::uint8_t>(text[i + k]);
      if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

TextEncoding item_encoding(const std::vector<std::string>& items) {
  ItemEncoding encoding;
  encoding.follow(items);
  return encoding.encoding();
}

void ItemEncoding::follow(const std::vector<std::string>& items) {
  for (; seen_ < items.size(); ++seen_) {
    const std::string& item = items[seen_];
    if (std::any_of(item.begin(), item.end(),
                    [](char c) { return static_cast<std::uint8_t>(c) > 127; })) {
      has_high_byte_ = true;
      all_valid_ = all_valid_ && is_valid_utf8(item);
    }
  }
}

TextEncoding ItemEncoding::encoding() const {
  return has_high_byte_ && all_valid_ ? TextEncoding::utf8 : TextEncoding::cp1250;
}

ListUpdate ItemListSync::update(const std::vector<std::string>& items, std::uint64_t cleared) {
  ListUpdate update;
  if (shown_clearing_ != cleared || shown_count_ > items.size()) {
    update.reset = true;
    shown_clearing_ = cleared;
    shown_count_ = 0;
    followed_ = {};
  }
  followed_.follow(items);
  if (!items.empty() && followed_.encoding() != encoding_) {
    encoding_ = followed_.encoding();
    update.reset = true;
    shown_count_ = 0;
  }
  update.first_new = shown_count_;
  update.encoding = encoding_;
  shown_count_ = items.size();
  return update;
}

}  // namespace davrinex::ui
