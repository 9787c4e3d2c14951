// Draws docs/export-overlay.png: what davrinex-export --background
// transparent --scale 2 renders for one moment of a log, laid over a gray
// checkerboard, the usual picture of "transparent here".
#include <cstdio>
#include <exception>
#include <vector>

#include "assets.h"
#include "export/look/window_look.h"
#include "lib_draw/png.h"
#include "presentation/bmp.h"

int main(int argc, char** argv) {
  using namespace davrinex;
  using namespace davrinex::exporter;
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_overlay OUTPUT.png\n");
    return 1;
  }
  try {
    constexpr int kScale = 2;
    constexpr int kSquare = 16;
    const Bitmap picture = read_bmp(assets::transmitter_bmp());
    const OverlayRenderer renderer(picture, Background{BackgroundKind::transparent, {}}, kScale,
                                   view_size(kScale));
    RgbaFrame frame;
    renderer.render({-35.5, 62.25, 48, 71.75}, frame);  // roll, nick, yaw, gas
    const FrameSize size = frame.size();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.width) * size.height * 3);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const std::uint8_t* p = frame.data() + y * frame.stride() + x * 4;
        const std::uint8_t check = ((x / kSquare + y / kSquare) % 2 == 0) ? 204 : 153;
        std::uint8_t* q = rgb.data() + (static_cast<std::size_t>(y) * size.width + x) * 3;
        // Alpha is 0 or 255: a pixel is the knob's or the checkerboard's.
        for (int c = 0; c < 3; ++c) {
          q[c] = p[3] == 255 ? p[c] : check;
        }
      }
    }
    draw::write_file(argv[1], draw::encode_png(size.width, size.height, 3, rgb));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "render_overlay: %s\n", error.what());
    return 1;
  }
  return 0;
}
