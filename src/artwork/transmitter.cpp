#include "artwork/transmitter.h"

#include <cmath>

#include "artwork/font.h"

namespace davrinex::draw {
namespace {

constexpr int kWidth = kTransmitterWidth;
constexpr int kHeight = kTransmitterHeight;

// The stick centres. A knob of radius r about (cx, cy) covers the pixel
// columns cx - r to cx + r - 1, so its geometric centre is the pixel corner
// (cx, cy); the wells are centred on the same points.
constexpr double kLeftX = 121;
constexpr double kRightX = 522;
constexpr double kStickY = 105;
// The face is symmetric about the line halfway between the two centres.
constexpr double kAxis = (kLeftX + kRightX) / 2;

constexpr double kWellRadius = 95;  // outer edge of the bezel: 190 across
constexpr double kBezelInner = 86;  // the bezel ring lies between the two
constexpr double kWallInner = 73;   // the sloping inner wall of the well
constexpr double kBootRadius = 27;  // the rubber boot around the shaft
constexpr double kShaftRadius = 9;

struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

Vec3 normalise(Vec3 v) {
  const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / len, v.y / len, v.z / len};
}

double dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Light from the upper left and in front; y grows downwards, z towards the
// viewer.
const Vec3 kLight = normalise({-0.35, -0.7, 0.95});
const Vec3 kHalfway = normalise({kLight.x, kLight.y, kLight.z + 1});

double diffuse(Vec3 n) {
  return std::max(0.0, dot(normalise(n), kLight));
}

// Blinn-Phong highlight with an exponent that is a power of two.
double highlight(Vec3 n, int doublings) {
  double s = std::max(0.0, dot(normalise(n), kHalfway));
  for (int i = 0; i < doublings; ++i) {
    s *= s;
  }
  return s;
}

double dist(double x, double y, double cx, double cy) {
  return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
}

Box box_around(double cx, double cy, double r) {
  return {static_cast<int>(std::floor(cx - r)) - 1, static_cast<int>(std::floor(cy - r)) - 1,
          static_cast<int>(std::ceil(cx + r)) + 1, static_cast<int>(std::ceil(cy + r)) + 1};
}

// Signed distance to a rounded rectangle given by its centre, half sizes and
// corner radius: negative inside.
double rounded_rect(double x, double y, double cx, double cy, double hw, double hh, double r) {
  const double qx = std::abs(x - cx) - (hw - r);
  const double qy = std::abs(y - cy) - (hh - r);
  const double ox = std::max(qx, 0.0);
  const double oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

// Smooth value noise along one axis: brushed-metal streaks.
double streak(int row, double x, double period) {
  const double t = x / period;
  const double cell = std::floor(t);
  const double f = t - cell;
  const auto c = static_cast<std::uint32_t>(static_cast<int>(cell) + 1000);
  const auto r = static_cast<std::uint32_t>(row);
  const double a = hash01(r, c);
  const double b = hash01(r, c + 1);
  return mix(grey(a), grey(b), f * f * (3 - 2 * f)).r;
}

// The bare face: light metallic grey, a little lighter at the top, with a
// broad soft reflection, fine horizontal brushing and darker edges where
// the case curves away.
void paint_face(Canvas& canvas) {
  const Colour base = rgb8(190, 194, 199);
  davrinex::draw::apply(canvas, {0, 0, kWidth, kHeight}, [&](double x, double y, Colour) {
    double v = 0.0;
    v += 0.07 * (1 - y / kHeight) - 0.03;
    // A wide diagonal reflection across the middle of the face.
    const double band = (x - kAxis) * 0.35 + (y - 80);
    v += 0.045 * (1 - smoothstep(0, 150, std::abs(band)));
    const int row = static_cast<int>(y);
    v += 0.018 * (streak(row, x, 37) - 0.5) + 0.010 * (streak(row + 5000, x, 9) - 0.5);
    v += 0.008 * (hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(row)) - 0.5);
    // The case rounds off at the sides and the bottom.
    const double side = kAxis - std::abs(x - kAxis) + 0.5;
    v -= 0.14 * (1 - smoothstep(-4, 16, side));
    v -= 0.06 * smoothstep(196, 224, y);
    v += 0.05 * (1 - smoothstep(0, 4, y));
    return base + grey(v);
  });
}

// The moulded centre console between the gimbals, marked off by a fine
// engraved seam: a dark groove with a lit lower lip.
void paint_console_seam(Canvas& canvas) {
  constexpr double kHalfW = 99;
  constexpr double kCy = 105;
  constexpr double kHalfH = 101;
  constexpr double kR = 18;
  davrinex::draw::apply(canvas, {0, 0, kWidth, kHeight}, [&](double x, double y, Colour c) {
    const double d = rounded_rect(x, y, kAxis, kCy, kHalfW, kHalfH, kR);
    const double groove = 1 - smoothstep(0, 1.0, std::abs(d));
    const double lip = 1 - smoothstep(0, 1.0, std::abs(d + 1.4));
    return c * (1 - 0.22 * groove) + grey(0.07 * lip);
  });
}

// A soft shadow below and right of a raised round part.
void cast_round_shadow(Canvas& canvas, double cx, double cy, double r, double spread,
                       double strength) {
  const double sx = cx + spread * 0.45;
  const double sy = cy + spread * 0.8;
  davrinex::draw::apply(canvas, box_around(sx, sy, r + spread * 2),
                        [&](double x, double y, Colour c) {
                          const double d = dist(x, y, sx, sy);
                          const double k = strength * (1 - smoothstep(r - spread, r + spread, d));
                          return c * (1 - k);
                        });
}

// One gimbal: a metal bezel round a dark recessed well, a rubber boot and
// the stick shaft; side is -1 for the left stick and +1 for the right one,
// which points outwards.
void paint_gimbal(Canvas& canvas, double cx, double cy, int side) {
  cast_round_shadow(canvas, cx, cy, kWellRadius, 4, 0.35);

  // The bezel: a rounded metal ring.
  const Colour metal = rgb8(205, 208, 212);
  davrinex::draw::fill(
      canvas, box_around(cx, cy, kWellRadius),
      [&](double x, double y) { return dist(x, y, cx, cy) < kWellRadius; },
      [&](double x, double y) {
        const double d = dist(x, y, cx, cy);
        const double ux = (x - cx) / d;
        const double uy = (y - cy) / d;
        const double t = clamp01((d - kBezelInner) / (kWellRadius - kBezelInner)) * 2 - 1;
        const Vec3 n{ux * t * 0.9, uy * t * 0.9, std::sqrt(std::max(0.05, 1 - t * t))};
        const double fine = 0.03 * (hash01(static_cast<std::uint32_t>(d * 3), 77) - 0.5);
        return metal * (0.38 + 0.68 * diffuse(n) + fine) + grey(0.45 * highlight(n, 5));
      });

  // The well inside the bezel: a sloping wall down to a dark floor, which
  // the upper wall shades.
  const Colour plastic = rgb8(44, 46, 50);
  const double shadow_dx = kLight.x / kLight.z * 11;
  const double shadow_dy = kLight.y / kLight.z * 11;
  davrinex::draw::fill(
      canvas, box_around(cx, cy, kBezelInner),
      [&](double x, double y) { return dist(x, y, cx, cy) < kBezelInner; },
      [&](double x, double y) {
        const double d = dist(x, y, cx, cy);
        const double ux = (x - cx) / d;
        const double uy = (y - cy) / d;
        // The wall leans inwards; where it meets the floor it flattens.
        const double slope = 0.9 * smoothstep(kWallInner - 4, kWallInner + 3, d);
        const Vec3 n{-ux * slope, -uy * slope, 1};
        double light = 0.35 + 0.85 * diffuse(n);
        // The rim above the floor casts a shadow towards the lower right.
        const double lit = dist(x + shadow_dx, y + shadow_dy, cx, cy);
        light *= 1 - 0.45 * smoothstep(kWallInner - 6, kWallInner + 2, lit) *
                         (1 - smoothstep(kWallInner - 2, kBezelInner, d));
        // A fine rim of light where the wall meets the bezel.
        light += 0.5 * smoothstep(kBezelInner - 2.5, kBezelInner, d) * diffuse({-ux, -uy, 0.6});
        // A faint raised ring half way down the floor.
        const double ring = std::abs(d - 55);
        const Vec3 rn{ux * (d - 55) * 0.35, uy * (d - 55) * 0.35, 1};
        if (ring < 2.2) {
          light = light * 0.8 + 0.45 * diffuse(rn);
        }
        return plastic * light + grey(0.05 * highlight(n, 4));
      });

  // Short white marks at the top, the bottom and the inner side.
  const Colour mark = rgb8(238, 238, 234);
  const auto paint_mark = [&](double x0, double y0, double x1, double y1) {
    davrinex::draw::fill(
        canvas,
        {static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
         static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1},
        [&](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; },
        [&](double x, double y) {
          const double d = dist(x, y, cx, cy);
          return mark * (0.82 + 0.18 * smoothstep(kWallInner, kBezelInner, d));
        });
  };
  constexpr double kMarkIn = 70;
  constexpr double kMarkOut = 83;
  constexpr double kMarkHalf = 1.5;
  paint_mark(cx - kMarkHalf, cy - kMarkOut, cx + kMarkHalf, cy - kMarkIn);
  paint_mark(cx - kMarkHalf, cy + kMarkIn, cx + kMarkHalf, cy + kMarkOut);
  if (side < 0) {
    paint_mark(cx + kMarkIn, cy - kMarkHalf, cx + kMarkOut, cy + kMarkHalf);
  } else {
    paint_mark(cx - kMarkOut, cy - kMarkHalf, cx - kMarkIn, cy + kMarkHalf);
  }

  // The boot: a low rubber dome round the shaft.
  cast_round_shadow(canvas, cx, cy, kBootRadius, 3, 0.35);
  const Colour rubber = rgb8(34, 35, 38);
  davrinex::draw::fill(
      canvas, box_around(cx, cy, kBootRadius),
      [&](double x, double y) { return dist(x, y, cx, cy) < kBootRadius; },
      [&](double x, double y) {
        const double u = (x - cx) / kBootRadius;
        const double v = (y - cy) / kBootRadius;
        const double d = std::sqrt(u * u + v * v);
        // Low dome with concentric folds.
        const double fold = 0.25 * davrinex::draw::sine(d * 20);
        const Vec3 n{u * (0.9 + fold), v * (0.9 + fold), 1};
        return rubber * (0.45 + 0.9 * diffuse(n)) + grey(0.10 * highlight(n, 4));
      });

  // The shaft: a dark metal rod seen end-on, with a bright edge.
  cast_round_shadow(canvas, cx, cy, kShaftRadius, 3, 0.5);
  const Colour steel = rgb8(52, 54, 58);
  davrinex::draw::fill(
      canvas, box_around(cx, cy, kShaftRadius),
      [&](double x, double y) { return dist(x, y, cx, cy) < kShaftRadius; },
      [&](double x, double y) {
        const double u = (x - cx) / kShaftRadius;
        const double v = (y - cy) / kShaftRadius;
        const double d = std::min(1.0, std::sqrt(u * u + v * v));
        const double edge = smoothstep(0.6, 1.0, d);
        const Vec3 n{u * edge * 1.5, v * edge * 1.5, 1};
        return steel * (0.5 + 0.8 * diffuse(n)) + grey(0.55 * highlight(n, 6));
      });

  // A screw at each of four corners round the well.
  constexpr double kScrewReach = 82;
  // Slot directions differ a little from screw to screw, as screws do.
  constexpr double kSlotCos[4] = {0.966, 0.906, 1.0, 0.940};
  constexpr double kSlotSin[4] = {0.259, -0.423, 0.0, 0.342};
  int index = 0;
  for (int sy : {-1, 1}) {
    for (int sx : {-1, 1}) {
      const double x = cx + sx * kScrewReach;
      const double y = cy + sy * kScrewReach;
      const int k = side < 0 ? index : 3 - index;
      ++index;
      // The countersink.
      davrinex::draw::fill(
          canvas, box_around(x, y, 7),
          [&](double px, double py) { return dist(px, py, x, y) < 6.8; },
          [&](double px, double py) {
            const double d = dist(px, py, x, y);
            const Vec3 n{-(px - x) / d * 0.8, -(py - y) / d * 0.8, 1};
            return rgb8(150, 153, 158) * (0.45 + 0.6 * diffuse(n));
          });
      // The head, domed, with a cross slot.
      davrinex::draw::fill(
          canvas, box_around(x, y, 5.3),
          [&](double px, double py) { return dist(px, py, x, y) < 5.3; },
          [&](double px, double py) {
            const double u = (px - x) / 5.3;
            const double v = (py - y) / 5.3;
            const Vec3 n{u * 0.7, v * 0.7, 1};
            const double a = std::abs(u * kSlotCos[k] + v * kSlotSin[k]);
            const double b = std::abs(-u * kSlotSin[k] + v * kSlotCos[k]);
            const bool slot = (a < 0.16 && b < 0.72) || (b < 0.16 && a < 0.72);
            if (slot) {
              return grey(0.22 + 0.25 * diffuse({-u, -v, 1}));
            }
            return rgb8(200, 203, 207) * (0.35 + 0.75 * diffuse(n)) + grey(0.4 * highlight(n, 4));
          },
          6);
    }
  }

  // A trim scale of seven short marks on the outer side, printed on the
  // face beside the bezel.
  const double trim_x = cx + side * (kWellRadius + 12);
  for (int k = -3; k <= 3; ++k) {
    const double half = k == 0 ? 6.5 : 4.5;
    const double thick = k == 0 ? 2.0 : 1.4;
    const double y = cy + k * 12;
    davrinex::draw::fill(
        canvas, box_around(trim_x, y, half + 1),
        [&](double px, double py) {
          return std::abs(px - trim_x) < half && std::abs(py - y) < thick / 2;
        },
        [&](double, double) { return rgb8(40, 42, 46); }, 6);
  }
}

// The dark label panel between the gimbals with its printed labels and the
// three lamps.
void paint_panel(Canvas& canvas) {
  constexpr double kCy = 40;
  constexpr double kHalfW = 80;
  constexpr double kHalfH = 26;
  const Box box{static_cast<int>(kAxis - kHalfW) - 4, static_cast<int>(kCy - kHalfH) - 4,
                static_cast<int>(kAxis + kHalfW) + 6, static_cast<int>(kCy + kHalfH) + 6};
  // A soft shadow below the raised panel.
  davrinex::draw::apply(canvas, box, [&](double x, double y, Colour c) {
    const double d = rounded_rect(x, y, kAxis + 1.2, kCy + 2.2, kHalfW, kHalfH, 6);
    return c * (1 - 0.3 * (1 - smoothstep(-2, 3, d)));
  });
  davrinex::draw::fill(
      canvas, box,
      [&](double x, double y) { return rounded_rect(x, y, kAxis, kCy, kHalfW, kHalfH, 6) < 0; },
      [&](double x, double y) {
        const double d = rounded_rect(x, y, kAxis, kCy, kHalfW, kHalfH, 6);
        const double top = (y - (kCy - kHalfH)) / (2 * kHalfH);
        double v = 0.10 + 0.06 * (1 - smoothstep(0, 0.45, top));
        // A bright bevel along the top edge, a dark one along the bottom.
        const double edge = 1 - smoothstep(-2.2, 0, -d);
        v += edge * (top < 0.5 ? 0.28 : -0.05);
        return Colour{v, v * 1.02, v * 1.06};
      });

  const Colour ink = rgb8(226, 228, 224);
  constexpr double kRow1 = 20;
  constexpr double kRow2 = 46;
  const char* knobs[] = {"VR(A)", "VR(B)", "VR(C)"};
  for (int i = 0; i < 3; ++i) {
    const double centre = kAxis + (i - 1) * 50;
    davrinex::draw::draw_text(canvas, centre - davrinex::draw::text_width(knobs[i]) / 2.0, kRow1,
                              knobs[i], ink);
  }
  // A thin printed rule between the rows.
  davrinex::draw::fill(
      canvas, {static_cast<int>(kAxis) - 72, 34, static_cast<int>(kAxis) + 74, 36},
      [&](double x, double y) { return std::abs(x - kAxis) < 72 && y >= 34.5 && y < 35.5; },
      [&](double, double) { return grey(0.32); });

  struct Lamp {
    const char* label;
    double left;  // of the lamp's group
    bool lit;
    Colour glass;
  };
  const Lamp lamps[] = {{"Power", 257, true, rgb8(235, 40, 30)},
                        {"Alarm", 311, false, rgb8(120, 90, 30)},
                        {"RF", 365, false, rgb8(40, 90, 45)}};
  for (const Lamp& lamp : lamps) {
    const double lx = lamp.left + 3.5;
    const double ly = kRow2 + 3.5;
    if (lamp.lit) {
      // The glow of the lit lamp on the panel.
      davrinex::draw::apply(canvas, box_around(lx, ly, 12), [&](double x, double y, Colour c) {
        const double k = 1 - smoothstep(2, 11, dist(x, y, lx, ly));
        return c + Colour{0.45, 0.06, 0.04} * (k * k);
      });
    }
    davrinex::draw::fill(
        canvas, box_around(lx, ly, 4.6),
        [&](double x, double y) { return dist(x, y, lx, ly) < 4.4; },
        [&](double x, double y) {
          const double d = dist(x, y, lx, ly);
          if (d > 3.3) {
            return grey(0.45);  // the chrome ring of the holder
          }
          if (!lamp.lit) {
            const double spot = 1 - smoothstep(0, 1.8, dist(x, y, lx - 1, ly - 1));
            return lamp.glass * 0.45 + grey(0.35 * spot);
          }
          const double core = 1 - smoothstep(0, 3.3, d);
          return mix(lamp.glass, rgb8(255, 210, 190), core * core);
        },
        6);
    davrinex::draw::draw_text(canvas, lamp.left + 11, kRow2, lamp.label, ink);
  }
}

// The round power switch with its label, between the two thumb wheels.
void paint_power_switch(Canvas& canvas) {
  constexpr double kCy = 98;
  constexpr double kRing = 16;
  constexpr double kButton = 11.5;
  cast_round_shadow(canvas, kAxis, kCy, kRing, 3, 0.35);
  davrinex::draw::fill(
      canvas, box_around(kAxis, kCy, kRing),
      [&](double x, double y) { return dist(x, y, kAxis, kCy) < kRing; },
      [&](double x, double y) {
        const double d = dist(x, y, kAxis, kCy);
        const double ux = (x - kAxis) / d;
        const double uy = (y - kCy) / d;
        if (d >= kButton) {
          // Chrome collar.
          const double t = (d - kButton) / (kRing - kButton) * 2 - 1;
          const Vec3 n{ux * t, uy * t, std::sqrt(std::max(0.05, 1 - t * t))};
          return rgb8(210, 213, 218) * (0.3 + 0.7 * diffuse(n)) + grey(0.5 * highlight(n, 5));
        }
        // The button: dark, slightly domed, with a ring of shadow round it.
        const double u = (x - kAxis) / kButton;
        const double v = (y - kCy) / kButton;
        const Vec3 n{u * 0.6, v * 0.6, 1};
        const double groove = smoothstep(kButton - 2, kButton, d);
        return rgb8(46, 48, 52) * ((0.5 + 0.8 * diffuse(n)) * (1 - 0.6 * groove)) +
               grey(0.25 * highlight(n, 5));
      },
      6);
  // The power sign printed on the button.
  davrinex::draw::fill(
      canvas, box_around(kAxis, kCy, 7),
      [&](double x, double y) {
        const double d = dist(x, y, kAxis, kCy);
        const bool ring = d > 4.2 && d < 5.6 && !(y < kCy && std::abs(x - kAxis) < 2.6);
        const bool bar = std::abs(x - kAxis) < 0.7 && y > kCy - 6.6 && y < kCy - 0.5;
        return ring || bar;
      },
      [&](double, double) { return grey(0.80); }, 6);

  const Colour ink = rgb8(48, 50, 54);
  davrinex::draw::draw_text(canvas, kAxis - davrinex::draw::text_width("POWER") / 2.0, 121, "POWER",
                            ink);
}

// A ribbed thumb wheel in its slot, turning about a horizontal axle, so its
// ribs crowd together towards the top and the bottom.
void paint_wheel(Canvas& canvas, double cx) {
  constexpr double kCy = 100;
  constexpr double kSlotHalfW = 9;
  constexpr double kSlotHalfH = 30;
  constexpr double kHalfW = 6.5;
  constexpr double kRadius = 27;
  constexpr int kRibs = 36;  // round the whole wheel

  const Box slot{static_cast<int>(cx - kSlotHalfW) - 3, static_cast<int>(kCy - kSlotHalfH) - 3,
                 static_cast<int>(cx + kSlotHalfW) + 4, static_cast<int>(kCy + kSlotHalfH) + 4};
  davrinex::draw::fill(
      canvas, slot,
      [&](double x, double y) {
        return rounded_rect(x, y, cx, kCy, kSlotHalfW, kSlotHalfH, 4) < 0;
      },
      [&](double x, double y) {
        const double d = rounded_rect(x, y, cx, kCy, kSlotHalfW, kSlotHalfH, 4);
        const double inner_top = smoothstep(-6, 0, -(y - (kCy - kSlotHalfH)));
        double v = 0.10 - 0.05 * inner_top;
        v += (1 - smoothstep(-1.8, 0, -d)) * (y > kCy ? 0.35 : -0.02);
        return grey(v);
      });

  davrinex::draw::fill(
      canvas, slot,
      [&](double x, double y) { return std::abs(x - cx) < kHalfW && std::abs(y - kCy) < kRadius; },
      [&](double x, double y) {
        const double u = (y - kCy) / kRadius;
        // The angle of this point on the wheel, found by halving, since
        // the wheel's surface is a cylinder seen side-on.
        double lo = -davrinex::draw::kPi / 2;
        double hi = davrinex::draw::kPi / 2;
        for (int i = 0; i < 30; ++i) {
          const double mid = (lo + hi) / 2;
          (davrinex::draw::sine(mid) < u ? lo : hi) = mid;
        }
        const double angle = (lo + hi) / 2;
        const double phase = angle * kRibs / (2 * davrinex::draw::kPi);
        const double f = phase - std::floor(phase);
        // The surface of the cylinder faces up at the top and down at the
        // bottom. Each rib is a flat ridge between narrow grooves, with a
        // lit upper edge.
        const double c = std::sqrt(std::max(0.0, 1 - u * u));
        const Vec3 n{(x - cx) / kHalfW * 0.6, u, c};
        const double ridge = smoothstep(0.0, 0.22, f) * (1 - smoothstep(0.72, 0.95, f));
        const double edge = (1 - smoothstep(0.0, 0.25, std::abs(f - 0.2))) * c;
        const double across = 1 - 0.45 * smoothstep(0.55, 1.0, std::abs(x - cx) / kHalfW);
        const double shade = (0.3 + 0.8 * diffuse(n)) * (0.35 + 0.65 * ridge) * across;
        return rgb8(120, 123, 128) * shade + grey(0.22 * edge * across);
      },
      6);
}

// The recessed grip at the bottom centre: a hollow for a finger with
// grooves across it.
void paint_grip(Canvas& canvas) {
  constexpr double kCy = 174;
  constexpr double kHalfW = 50;
  constexpr double kHalfH = 24;
  constexpr double kR = 16;
  const Box box{static_cast<int>(kAxis - kHalfW) - 2, static_cast<int>(kCy - kHalfH) - 2,
                static_cast<int>(kAxis + kHalfW) + 3, static_cast<int>(kCy + kHalfH) + 3};
  davrinex::draw::fill(
      canvas, box,
      [&](double x, double y) { return rounded_rect(x, y, kAxis, kCy, kHalfW, kHalfH, kR) < 0; },
      [&](double x, double y) {
        const double d = -rounded_rect(x, y, kAxis, kCy, kHalfW, kHalfH, kR);  // depth inside
        const double top = y - (kCy - kHalfH);
        double v = 0.56;
        // The upper lip shades the hollow; its lower edge catches the light.
        v -= 0.22 * (1 - smoothstep(0, 10, top));
        v += 0.18 * (1 - smoothstep(0, 2.5, d)) * smoothstep(kCy - 4, kCy + 10, y);
        v -= 0.18 * (1 - smoothstep(0, 2.0, d)) * (1 - smoothstep(kCy - 10, kCy, y));
        // Grooves across the floor.
        const double g = (y - (kCy - kHalfH + 8)) / 5.0;
        const double f = g - std::floor(g);
        if (g > 0 && g < 8 && d > 6) {
          v += f < 0.3 ? -0.10 : (f < 0.5 ? 0.06 : 0.0);
        }
        v += 0.04 * (1 - std::abs(x - kAxis) / kHalfW);
        return Colour{v, v * 1.01, v * 1.03};
      });
}

}  // namespace

Bitmap to_bitmap(const Canvas& canvas) {
  const std::vector<std::uint8_t> rgb = canvas.to_rgb8();
  Bitmap bitmap(canvas.width(), canvas.height());
  std::size_t i = 0;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x, i += 3) {
      bitmap.set_pixel(x, y, {rgb[i], rgb[i + 1], rgb[i + 2]});
    }
  }
  return bitmap;
}

Canvas draw_transmitter(double scale) {
  Canvas canvas(kWidth, kHeight, grey(0), scale);
  paint_face(canvas);
  paint_console_seam(canvas);
  paint_gimbal(canvas, kLeftX, kStickY, -1);
  paint_gimbal(canvas, kRightX, kStickY, 1);
  paint_panel(canvas);
  paint_power_switch(canvas);
  paint_wheel(canvas, kAxis - 50);
  paint_wheel(canvas, kAxis + 50);
  paint_grip(canvas);
  return canvas;
}

Bitmap transmitter_picture(double scale) {
  return to_bitmap(draw_transmitter(scale));
}

}  // namespace davrinex::draw
