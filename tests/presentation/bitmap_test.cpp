#include "presentation/bitmap.h"

#include <gtest/gtest.h>

namespace davrinex {
namespace {

TEST(Bitmap, StoresRowsTopDownAsBlueGreenRed) {
  Bitmap bitmap(4, 3, Rgb{1, 2, 3});
  ASSERT_EQ(bitmap.stride(), 12u);
  ASSERT_EQ(bitmap.size_bytes(), 36u);
  bitmap.set_pixel(2, 1, Rgb{10, 20, 30});

  const std::uint8_t* p = bitmap.data() + 1 * 12 + 2 * 3;
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(bitmap.pixel(2, 1), (Rgb{10, 20, 30}));
  EXPECT_EQ(bitmap.pixel(3, 2), (Rgb{1, 2, 3}));
  EXPECT_EQ(bitmap.data()[0], 3);  // blue of the fill comes first
}

TEST(Bitmap, NonPositiveSizesGiveAnEmptyPicture) {
  for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 4}}) {
    const Bitmap bitmap(w, h);
    EXPECT_TRUE(bitmap.empty());
    EXPECT_EQ(bitmap.size_bytes(), 0u);
  }
  EXPECT_TRUE(Bitmap().empty());
}

TEST(Bitmap, CopiesAreIndependent) {
  const Bitmap original(3, 3, Rgb{5, 5, 5});
  Bitmap copy = original;
  copy.set_pixel(1, 1, Rgb{9, 9, 9});
  EXPECT_EQ(original.pixel(1, 1), (Rgb{5, 5, 5}));
  EXPECT_NE(copy, original);
}

}  // namespace
}  // namespace davrinex
