// A picture under construction: colours kept as doubles so that layers of
// shading add up without rounding, shapes anti-aliased by supersampling.
// Only plain arithmetic and square roots are used, so every run gives the
// same pixels. Shapes are given in units of the drawing, which a canvas
// stores at any number of pixels per unit (its scale), so that one drawing
// comes out sharp at every size; at scale 1 a unit is a pixel. Turning the
// result into a file is left to the caller.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace davrinex::draw {

// Components from 0 (none) to 1 (full).
struct Colour {
  double r = 0;
  double g = 0;
  double b = 0;
};

inline Colour operator+(Colour a, Colour b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Colour operator*(Colour a, double k) {
  return {a.r * k, a.g * k, a.b * k};
}
inline Colour mix(Colour a, Colour b, double t) {
  return a * (1 - t) + b * t;
}
inline Colour grey(double v) {
  return {v, v, v};
}
// From 8-bit components, as colours are usually written down.
inline Colour rgb8(int r, int g, int b) {
  return {r / 255.0, g / 255.0, b / 255.0};
}

inline double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}
// 0 below edge0, 1 above edge1, a smooth cubic step between.
double smoothstep(double edge0, double edge1, double v);

// Columns left..right-1 and rows top..bottom-1 (of units or pixels).
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class Canvas {
 public:
  // A drawing of width x height units at `scale` pixels per unit (above
  // 0): the pixels cover it, the last column and row cut where the scale
  // gives no whole number.
  Canvas(int width, int height, Colour fill, double scale = 1);

  // In pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  double scale() const { return scale_; }
  // The pixels that cover a box of units.
  Box pixels_of(Box units) const;
  Colour& at(int x, int y) { return pixels_[index(x, y)]; }
  Colour at(int x, int y) const { return pixels_[index(x, y)]; }
  // Lays colour over the pixel with the given opacity.
  void blend(int x, int y, Colour colour, double alpha);

  // The box cut down to the canvas.
  Box clip(Box box) const;

  // Top row first, three bytes per pixel in the order red, green, blue.
  // A fixed half-step pattern of dither hides banding in soft gradients.
  std::vector<std::uint8_t> to_rgb8() const;

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  int width_;
  int height_;
  double scale_;
  std::vector<Colour> pixels_;
};

// The samples per pixel and axis that stand for `samples` at scale 1: as
// many per unit as at scale 1 (at least 2 per pixel), so that a larger
// drawing costs no more samples than it needs.
inline int samples_at(int samples, double scale) {
  if (scale <= 1) {
    return samples;
  }
  return std::max(2, static_cast<int>(samples / scale + 0.999));
}

// Paints a shape: every pixel of the box (of units) is split into samples x
// samples points; paint(x, y) gives the colour at each point that inside(x,
// y) accepts, and the pixel takes their mean with the share of accepted
// points as its opacity. Coordinates are continuous units: at scale 1,
// pixel (i, j) covers [i, i + 1) x [j, j + 1).
template <class Inside, class Paint>
void fill(Canvas& canvas, Box box, Inside inside, Paint paint, int samples = 4) {
  box = canvas.clip(canvas.pixels_of(box));
  const double scale = canvas.scale();
  samples = samples_at(samples, scale);
  const double step = 1.0 / samples;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      Colour sum;
      int hits = 0;
      for (int j = 0; j < samples; ++j) {
        for (int i = 0; i < samples; ++i) {
          const double px = (x + (i + 0.5) * step) / scale;
          const double py = (y + (j + 0.5) * step) / scale;
          if (inside(px, py)) {
            sum = sum + paint(px, py);
            ++hits;
          }
        }
      }
      if (hits > 0) {
        canvas.blend(x, y, sum * (1.0 / hits), static_cast<double>(hits) / (samples * samples));
      }
    }
  }
}

// Changes every pixel of the box (of units) by a smooth function of its
// centre, in units, and its present colour: for shadows, glows and other
// effects without hard edges.
template <class Effect>
void apply(Canvas& canvas, Box box, Effect effect) {
  box = canvas.clip(canvas.pixels_of(box));
  const double scale = canvas.scale();
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      canvas.at(x, y) = effect((x + 0.5) / scale, (y + 0.5) / scale, canvas.at(x, y));
    }
  }
}

// A fixed pseudo-random value in [0, 1) for an integer pair: texture
// without a random generator, the same on every run.
double hash01(std::uint32_t a, std::uint32_t b);

// Sine and cosine by series, so that no library rounding can differ.
double sine(double radians);
double cosine(double radians);
inline constexpr double kPi = 3.14159265358979323846;

}  // namespace davrinex::draw
