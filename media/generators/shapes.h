// Anti-aliased flat shapes drawn from signed distances (negative inside).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

#include "image.h"

namespace media {

using DistanceField = std::function<float(float x, float y)>;
using Paint = std::function<Colour(float x, float y)>;

// Fills every pixel whose centre lies within about half a pixel of the shape, with coverage
// taken from the distance; paint gives the colour at each pixel.
inline void FillShape(Image& image, const DistanceField& distance, const Paint& paint, float softness = 1.0f) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float d = distance(px, py);
      const float coverage = std::clamp(0.5f - d / softness, 0.0f, 1.0f);
      if (coverage > 0) image.Blend(x, y, paint(px, py), coverage);
    }
}

inline DistanceField RoundRect(float x0, float y0, float x1, float y1, float radius) {
  return [=](float x, float y) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

inline DistanceField Circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

inline DistanceField Ring(float cx, float cy, float radius, float halfWidth) {
  return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) - halfWidth; };
}

inline Paint Solid(Colour c) {
  return [=](float, float) { return c; };
}

inline Paint VerticalGradient(float y0, Colour top, float y1, Colour bottom) {
  return [=](float, float y) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

inline Colour Rgb(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

}  // namespace media
