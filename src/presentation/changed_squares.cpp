#include "presentation/changed_squares.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace davrinex {

std::vector<Box> changed_squares(const Bitmap& before, const Bitmap& now, int side) {
  const int columns = (now.width() + side - 1) / side;
  const int rows = (now.height() + side - 1) / side;
  std::vector<bool> changed(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  const std::size_t stride = now.stride();
  const std::size_t square_bytes = static_cast<std::size_t>(side) * 3;
  for (int y = 0; y < now.height(); ++y) {
    const std::uint8_t* a = before.data() + static_cast<std::size_t>(y) * stride;
    const std::uint8_t* b = now.data() + static_cast<std::size_t>(y) * stride;
    // Most rows are the same; only the others are looked at square by square.
    if (std::memcmp(a, b, stride) == 0) {
      continue;
    }
    for (int column = 0; column < columns; ++column) {
      const std::size_t at = static_cast<std::size_t>(column) * square_bytes;
      if (std::memcmp(a + at, b + at, std::min(square_bytes, stride - at)) != 0) {
        changed[static_cast<std::size_t>((y / side) * columns + column)] = true;
      }
    }
  }
  std::vector<Box> squares;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (changed[static_cast<std::size_t>(row * columns + column)]) {
        squares.push_back({column * side, row * side, std::min((column + 1) * side, now.width()),
                           std::min((row + 1) * side, now.height())});
      }
    }
  }
  return squares;
}

void copy_box(const Bitmap& from, Bitmap& to, const Box& box) {
  const std::size_t stride = from.stride();
  const std::size_t bytes = static_cast<std::size_t>(box.right - box.left) * 3;
  for (int y = box.top; y < box.bottom; ++y) {
    const std::size_t at =
        static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(box.left) * 3;
    std::memcpy(to.data() + at, from.data() + at, bytes);
  }
}

PictureChanges take_changes(Bitmap& shown, const Bitmap& now) {
  PictureChanges changes;
  if (now.width() != shown.width() || now.height() != shown.height()) {
    shown = now;
    changes.whole = true;
    return changes;
  }
  changes.squares = changed_squares(shown, now, kChangedSquareSide);
  for (const Box& square : changes.squares) {
    copy_box(now, shown, square);
  }
  return changes;
}

}  // namespace davrinex
