// Draws the program's icon: a small transmitter with two sticks and an
// antenna, 32 x 32 pixels in the 16 colours of the standard palette.
// Written as a Windows icon file (one 4-bit image with its transparency
// mask) and as a PNG for the desktop entry. No anti-aliasing: every pixel
// is one palette entry or transparent, and every run gives the same bytes.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "lib_draw/png.h"

namespace {

constexpr int kSize = 32;

struct Entry {
  std::uint8_t r, g, b;
};

// The standard 16-colour palette, in its usual order.
constexpr std::array<Entry, 16> kPalette{{{0, 0, 0},
                                          {128, 0, 0},
                                          {0, 128, 0},
                                          {128, 128, 0},
                                          {0, 0, 128},
                                          {128, 0, 128},
                                          {0, 128, 128},
                                          {192, 192, 192},
                                          {128, 128, 128},
                                          {255, 0, 0},
                                          {0, 255, 0},
                                          {255, 255, 0},
                                          {0, 0, 255},
                                          {255, 0, 255},
                                          {0, 255, 255},
                                          {255, 255, 255}}};

enum Colour : int {
  kTransparent = -1,
  kBlack = 0,
  kMaroon = 1,
  kSilver = 7,
  kGrey = 8,
  kRed = 9,
  kWhite = 15,
};

using Picture = std::array<std::array<int, kSize>, kSize>;  // [y][x]

bool in_rounded_rect(int x, int y, int left, int top, int right, int bottom, double r) {
  // Pixel centres against the box [left, right] x [top, bottom] with
  // rounded corners.
  const double px = x + 0.5;
  const double py = y + 0.5;
  const double cx = std::clamp(px, left + r, right + 1 - r);
  const double cy = std::clamp(py, top + r, bottom + 1 - r);
  const double dx = px - cx;
  const double dy = py - cy;
  return px >= left && px <= right + 1 && py >= top && py <= bottom + 1 &&
         dx * dx + dy * dy <= r * r;
}

double distance(int x, int y, double cx, double cy) {
  const double dx = x + 0.5 - cx;
  const double dy = y + 0.5 - cy;
  return std::sqrt(dx * dx + dy * dy);
}

Picture draw_icon() {
  Picture p;
  for (auto& row : p) {
    row.fill(kTransparent);
  }
  // The antenna, rising from the top right of the case, with a ball tip.
  for (int y = 2; y <= 9; ++y) {
    p[y][24] = kGrey;
    p[y][25] = kSilver;
  }
  for (int y = 0; y <= 1; ++y) {
    for (int x = 24; x <= 25; ++x) {
      p[y][x] = kBlack;
    }
  }
  // The case: a black outline round a silver face, lit along the top edge
  // and shaded along the bottom.
  constexpr int kLeft = 1;
  constexpr int kTop = 9;
  constexpr int kRight = 30;
  constexpr int kBottom = 29;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (!in_rounded_rect(x, y, kLeft, kTop, kRight, kBottom, 4)) {
        continue;
      }
      if (!in_rounded_rect(x, y, kLeft + 1, kTop + 1, kRight - 1, kBottom - 1, 3)) {
        p[y][x] = kBlack;
      } else if (!in_rounded_rect(x, y, kLeft + 2, kTop + 2, kRight - 1, kBottom - 1, 3)) {
        p[y][x] = kWhite;
      } else if (!in_rounded_rect(x, y, kLeft + 1, kTop + 1, kRight - 2, kBottom - 2, 3)) {
        p[y][x] = kGrey;
      } else {
        p[y][x] = kSilver;
      }
    }
  }
  // Two round gimbal wells, mirror images about the middle of the case.
  constexpr double kWellY = 20;
  constexpr double kWellR = 5.6;
  for (double cx : {8.5, 23.5}) {
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const double d = distance(x, y, cx, kWellY);
        if (d <= kWellR) {
          p[y][x] = d > kWellR - 1.1 ? kGrey : kBlack;
        }
      }
    }
    // The stick: a shaft leaning up from the centre to a red knob.
    const int sx = static_cast<int>(cx);
    p[19][sx] = kGrey;
    p[18][sx] = kGrey;
    p[17][sx] = kSilver;
    for (int y = 15; y <= 16; ++y) {
      for (int x = sx - 1; x <= sx + 1; ++x) {
        p[y][x] = kRed;
      }
    }
    p[15][sx - 1] = kWhite;
    p[20][sx] = kWhite;  // the shaft's foot, catching the light
  }
  // A red lamp and a switch between the wells.
  p[13][15] = kRed;
  p[13][16] = kRed;
  p[20][15] = kBlack;
  p[20][16] = kBlack;
  p[21][15] = kGrey;
  p[21][16] = kGrey;
  // The grip at the bottom centre.
  for (int x = 13; x <= 18; ++x) {
    p[25][x] = kGrey;
    p[26][x] = kWhite;
  }
  return p;
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
}

// One icon directory with one entry, then the image: an information header
// whose height counts the colour bitmap and the mask together, the palette,
// the 4-bit colour bitmap and the 1-bit mask, both bottom-up.
std::vector<std::uint8_t> encode_ico(const Picture& p) {
  constexpr std::uint32_t kInfoSize = 40;
  constexpr std::uint32_t kPaletteSize = 16 * 4;
  constexpr std::uint32_t kXorRow = kSize / 2;  // 16 bytes: a multiple of 4
  constexpr std::uint32_t kAndRow = 4;          // 32 bits
  constexpr std::uint32_t kXorSize = kXorRow * kSize;
  constexpr std::uint32_t kAndSize = kAndRow * kSize;
  constexpr std::uint32_t kImageSize = kInfoSize + kPaletteSize + kXorSize + kAndSize;
  constexpr std::uint32_t kImageOffset = 6 + 16;

  std::vector<std::uint8_t> out;
  put_u16(out, 0);  // reserved
  put_u16(out, 1);  // an icon
  put_u16(out, 1);  // one image
  out.push_back(kSize);
  out.push_back(kSize);
  out.push_back(16);  // colours
  out.push_back(0);   // reserved
  put_u16(out, 1);    // planes
  put_u16(out, 4);    // bits per pixel
  put_u32(out, kImageSize);
  put_u32(out, kImageOffset);

  put_u32(out, kInfoSize);
  put_u32(out, kSize);
  put_u32(out, kSize * 2);
  put_u16(out, 1);
  put_u16(out, 4);
  put_u32(out, 0);  // no compression
  put_u32(out, kXorSize + kAndSize);
  put_u32(out, 0);
  put_u32(out, 0);
  put_u32(out, 16);  // colours used
  put_u32(out, 0);
  for (const Entry& e : kPalette) {
    out.insert(out.end(), {e.b, e.g, e.r, 0});
  }
  for (int y = kSize - 1; y >= 0; --y) {
    for (int x = 0; x < kSize; x += 2) {
      const auto index = [&](int i) {
        return static_cast<std::uint8_t>(p[y][i] == kTransparent ? kBlack : p[y][i]);
      };
      out.push_back(static_cast<std::uint8_t>(index(x) << 4 | index(x + 1)));
    }
  }
  for (int y = kSize - 1; y >= 0; --y) {
    for (int byte = 0; byte < 4; ++byte) {
      std::uint8_t bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (p[y][byte * 8 + bit] == kTransparent) {
          bits |= static_cast<std::uint8_t>(0x80 >> bit);
        }
      }
      out.push_back(bits);
    }
  }
  return out;
}

std::vector<std::uint8_t> encode_rgba(const Picture& p) {
  std::vector<std::uint8_t> out;
  for (const auto& row : p) {
    for (int c : row) {
      if (c == kTransparent) {
        out.insert(out.end(), {0, 0, 0, 0});
      } else {
        const Entry& e = kPalette[static_cast<std::size_t>(c)];
        out.insert(out.end(), {e.r, e.g, e.b, 255});
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s davrinex.ico davrinex.png\n", argv[0]);
    return 2;
  }
  try {
    const Picture picture = draw_icon();
    davrinex::draw::write_file(argv[1], encode_ico(picture));
    davrinex::draw::write_file(argv[2],
                               davrinex::draw::encode_png(kSize, kSize, 4, encode_rgba(picture)));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
