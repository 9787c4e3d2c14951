#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace davrinex::text {
namespace {

TEST(Cp1250, EveryByteComesBackFromItsCharacter) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const char16_t code = cp1250_to_unicode(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(unicode_to_cp1250(code), static_cast<std::uint8_t>(byte)) << byte;
  }
}

TEST(Cp1250, KnownCharactersAndTheUndefinedBytes) {
  EXPECT_EQ(cp1250_to_unicode('A'), u'A');
  EXPECT_EQ(cp1250_to_unicode(0x80), u'\u20AC');  // euro sign
  EXPECT_EQ(cp1250_to_unicode(0xB9), u'\u0105');  // ą
  EXPECT_EQ(cp1250_to_unicode(0xBF), u'\u017C');  // ż
  for (const std::uint8_t undefined : {0x81, 0x83, 0x88, 0x90, 0x98}) {
    EXPECT_EQ(cp1250_to_unicode(undefined), char16_t{undefined});
  }
}

TEST(Cp1250, CharactersTheCodePageLacksHaveNoByte) {
  EXPECT_FALSE(unicode_to_cp1250(u'\u00E5').has_value());  // å
  EXPECT_FALSE(unicode_to_cp1250(u'\u4E2D').has_value());
  EXPECT_FALSE(unicode_to_cp1250(u'\xD83D').has_value());  // a surrogate half
  EXPECT_FALSE(unicode_to_cp1250(u'\uFEFF').has_value());
}

}  // namespace
}  // namespace davrinex::text
