// The bitmap reader on arbitrary bytes: it either refuses the file with
// BmpError or gives a picture that writes and reads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "presentation/bmp.h"

namespace {

void check(bool ok) {
  if (!ok) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  davrinex::Bitmap picture;
  try {
    picture = davrinex::read_bmp(std::span<const std::uint8_t>(data, size));
  } catch (const davrinex::BmpError&) {
    return 0;
  }
  const std::vector<std::uint8_t> file = davrinex::write_bmp(picture);
  check(davrinex::read_bmp(file) == picture);
  return 0;
}
