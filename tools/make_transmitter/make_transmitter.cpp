// Writes the stick view's background, assets/transmitter.bmp, as the
// artwork library draws it (artwork/transmitter.h), and a PNG preview.

#include <cstdio>
#include <exception>

#include "artwork/transmitter.h"
#include "lib_draw/png.h"
#include "presentation/bmp.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s transmitter.bmp [preview.png]\n", argv[0]);
    return 2;
  }
  try {
    const davrinex::draw::Canvas canvas = davrinex::draw::draw_transmitter();
    davrinex::draw::write_file(argv[1], davrinex::write_bmp(davrinex::draw::to_bitmap(canvas)));
    if (argc == 3) {
      davrinex::draw::write_file(
          argv[2],
          davrinex::draw::encode_png(canvas.width(), canvas.height(), 3, canvas.to_rgb8()));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
