// Finding the line ends of a block 64 bytes at a time, for the loader: one
// mask per 64 bytes spares the short lines of a log a call to memchr each.
// It only finds bytes; which byte ends a line, and what follows it, is the
// loader's business.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace davrinex {

// The bytes equal to `line_end` among the 64 bytes from `base` that lie at
// or after `from`, as a mask whose bit i stands for base[i]. A `from` before
// `base` (a line begun in an earlier group) takes all 64 bytes, one 64 or
// more bytes on none. All 64 bytes from `base` must be readable.
inline std::uint64_t find_line_ends(const char* base, const char* from, char line_end) {
  const auto skipped = from - base;
  if (skipped >= 64) {
    return 0;
  }
#if defined(__SSE2__)
  const __m128i pattern = _mm_set1_epi8(line_end);
  const auto mask16 = [&](int i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 16 * i));
    return std::uint64_t{
        static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)))};
  };
  // Written out rather than as a loop, which the compiler kept as one: the
  // four compares then overlap instead of waiting on a counter.
  const std::uint64_t ends = (mask16(0) | mask16(1) << 16) | (mask16(2) << 32 | mask16(3) << 48);
#else
  std::uint64_t ends = 0;
  for (int i = 0; i < 64; ++i) {
    ends |= std::uint64_t{base[i] == line_end} << i;
  }
#endif
  return skipped <= 0 ? ends : ends & (~std::uint64_t{0} << skipped);
}

}  // namespace davrinex
