// Loading from arbitrary bytes, compared with a plain reading of the line
// rules one byte at a time. The first byte chooses how many bytes a read
// gives and whether a run long enough to span the read blocks is put in.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "stick_log/load_log.h"
#include "stick_log/log_store.h"
#include "support/memory_source.h"

namespace {

using davrinex::LineStore;

// The line rules, byte by byte: CR or CR LF ends a line, Ctrl-Z or the end
// ends the data, a final line end adds no line, empty data is one line. When
// an LF comes before any CR, LF or CR LF ends a line instead.
std::vector<std::string> expected_lines(const std::string& bytes) {
  const std::size_t n = std::min(bytes.find('\x1a'), bytes.size());
  const bool lf_ends = std::min(bytes.find('\n'), n) < std::min(bytes.find('\r'), n);
  std::vector<std::string> lines;
  std::size_t i = 0;
  do {
    if (lf_ends) {
      const std::size_t end = std::min(bytes.find('\n', i), n);
      const bool cr_lf = end < n && end > i && bytes[end - 1] == '\r';
      lines.push_back(bytes.substr(i, end - i - (cr_lf ? 1 : 0)));
      i = end < n ? end + 1 : end;
      continue;
    }
    const std::size_t end = std::min(bytes.find('\r', i), n);
    lines.push_back(bytes.substr(i, end - i));
    i = end;
    if (i < n) {
      ++i;
      if (i < n && bytes[i] == '\n') {
        ++i;
      }
    }
  } while (i < n);
  return lines;
}

void check(bool ok) {
  if (!ok) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LineStore store;
  if (size == 0) {
    return 0;
  }
  const std::uint8_t control = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // One input in 32 gets a run of over a read block, at a place the
  // control byte picks; reads then come in larger pieces to keep runs fast.
  const bool long_run = (control & 0xf8) == 0xf8;
  if (long_run) {
    const std::size_t at = control % (bytes.size() + 1);
    bytes.insert(at, (std::size_t{1} << 20) + (control & 0x07) * 4093, 'a');
  }
  static constexpr std::size_t kChunks[] = {
      static_cast<std::size_t>(-1), 1, 2, 3, 7, 64, 4096, 65536};
  static constexpr std::size_t kLongChunks[] = {static_cast<std::size_t>(-1), 4096, 65536, 300007};
  const std::size_t chunk = long_run ? kLongChunks[control & 0x03] : kChunks[control & 0x07];

  const std::vector<std::string> expected = expected_lines(bytes);
  const std::size_t untouched = expected.size() < store.size() ? expected.size() : 0;
  store[untouched] = "untouched";
  davrinex::MemorySource source(bytes, chunk);
  try {
    const std::int32_t count = davrinex::Load_log(source, store);
    check(expected.size() <= LineStore::kCapacity);
    check(count == static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      check(store[i] == expected[i]);
    }
    check(expected.size() == store.size() || store[untouched] == "untouched");
  } catch (const davrinex::LogTooLongError&) {
    check(expected.size() > LineStore::kCapacity);
  }
  check(source.closed());
  return 0;
}
