#include "stick_log/line_ends.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace davrinex {
namespace {

// The mask as a plain loop over the bytes computes it.
std::uint64_t expected_mask(const char* base, const char* from, char line_end) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    if (base + i >= from && base[i] == line_end) {
      mask |= std::uint64_t{1} << i;
    }
  }
  return mask;
}

struct MaskCase {
  const char* label;
  std::string bytes;  // 64 bytes
  int from;           // offset of `from` from the base
  std::uint64_t mask;
};

std::string with_crs(std::initializer_list<int> at) {
  std::string bytes(64, 'x');
  for (int i : at) {
    bytes[static_cast<std::size_t>(i)] = '\r';
  }
  return bytes;
}

class FindLineEnds : public testing::TestWithParam<MaskCase> {};

TEST_P(FindLineEnds, Mask) {
  const MaskCase& c = GetParam();
  ASSERT_EQ(c.bytes.size(), 64u);
  const std::string padded = std::string(8, 'x') + c.bytes;
  const char* base = padded.data() + 8;
  EXPECT_EQ(find_line_ends(base, base + c.from, '\r'), c.mask);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindLineEnds,
    testing::Values(
        MaskCase{"none", with_crs({}), 0, 0},
        MaskCase{"first_and_last", with_crs({0, 63}), 0, 1 | std::uint64_t{1} << 63},
        MaskCase{"each_16_byte_edge", with_crs({15, 16, 31, 32, 47, 48}), 0,
                 std::uint64_t{3} << 15 | std::uint64_t{3} << 31 | std::uint64_t{3} << 47},
        MaskCase{"from_skips_earlier", with_crs({0, 1, 2}), 1, 6},
        MaskCase{"from_before_the_group", with_crs({0, 5}), -3, 1 | std::uint64_t{1} << 5},
        MaskCase{"from_at_the_last_byte", with_crs({62, 63}), 63, std::uint64_t{1} << 63},
        MaskCase{"from_past_the_group", with_crs({0, 63}), 64, 0},
        MaskCase{"from_far_past_the_group", with_crs({0, 63}), 200, 0},
        MaskCase{"all", std::string(64, '\r'), 0, ~std::uint64_t{0}},
        MaskCase{"lf_is_not_cr", std::string(64, '\n'), 0, 0}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.label); });

// Random bytes, every start and line end character, against the plain loop;
// bytes above 0x7f included, which compare as negative chars.
TEST(FindLineEnds, MatchesAPlainLoopOverRandomBytes) {
  std::mt19937 random(13);
  std::array<char, 96> bytes{};
  for (int round = 0; round < 200; ++round) {
    for (char& b : bytes) {
      const auto r = random();
      b = r % 4 == 0 ? '\r' : r % 4 == 1 ? '\n' : static_cast<char>(r >> 8);
    }
    for (const char line_end : {'\r', '\n', '\xa5'}) {
      for (int offset = -8; offset < 64; ++offset) {
        const char* base = bytes.data() + 8 + (offset + 8) % 7;
        const char* from = base + offset;
        ASSERT_EQ(find_line_ends(base, from, line_end), expected_mask(base, from, line_end))
            << "round " << round << " offset " << offset;
      }
    }
  }
}

}  // namespace
}  // namespace davrinex
