// Draws four frames of the stick view, as the window shows them (clipped to
// 637 x 210), in a 2 x 2 grid with the stick values printed under each, and
// writes the result as a PNG for the documentation.

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "assets.h"
#include "artwork/canvas.h"
#include "artwork/font.h"
#include "lib_draw/png.h"
#include "presentation/bitmap.h"
#include "presentation/bmp.h"
#include "presentation/stick_view.h"

namespace {

using davrinex::draw::Canvas;
using davrinex::draw::rgb8;

constexpr int kViewWidth = 637;  // the visible part of each frame
constexpr int kViewHeight = 210;
constexpr int kGap = 8;
constexpr int kLabelHeight = 15;

// roll, nick, yaw, gas
constexpr std::array<std::array<std::int32_t, 4>, 4> kPositions{{
    {0, 0, 0, 0},
    {40, -30, -50, 110},
    {110, 110, 110, 110},
    {-64, 64, -75, -110},
}};

std::string label(const std::array<std::int32_t, 4>& v) {
  return "ROLL " + std::to_string(v[0]) + "   NICK " + std::to_string(v[1]) + "   YAW " +
         std::to_string(v[2]) + "   GAS " + std::to_string(v[3]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s stick-view.png\n", argv[0]);
    return 2;
  }
  try {
    const davrinex::Bitmap background = davrinex::read_bmp(davrinex::assets::transmitter_bmp());
    const int cell_width = kViewWidth;
    const int cell_height = kViewHeight + kLabelHeight;
    Canvas sheet(2 * cell_width + 3 * kGap, 2 * cell_height + 3 * kGap, rgb8(246, 246, 246));
    for (std::size_t i = 0; i < kPositions.size(); ++i) {
      const davrinex::Bitmap frame = davrinex::drawstick(background, kPositions[i]);
      const int left = kGap + static_cast<int>(i % 2) * (cell_width + kGap);
      const int top = kGap + static_cast<int>(i / 2) * (cell_height + kGap);
      for (int y = 0; y < kViewHeight; ++y) {
        for (int x = 0; x < kViewWidth; ++x) {
          const davrinex::Rgb c = frame.pixel(x, y);
          sheet.at(left + x, top + y) = rgb8(c.r, c.g, c.b);
        }
      }
      const std::string text = label(kPositions[i]);
      davrinex::draw::draw_text(sheet, left + (kViewWidth - davrinex::draw::text_width(text)) / 2,
                                top + kViewHeight + 5, text, rgb8(60, 62, 66));
    }
    davrinex::draw::write_file(
        argv[1], davrinex::draw::encode_png(sheet.width(), sheet.height(), 3, sheet.to_rgb8()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
