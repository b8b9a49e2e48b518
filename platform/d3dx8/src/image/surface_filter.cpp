// Mip levels, resampling and the colour key on B G R A surfaces.
#include <algorithm>

#include "d3dx8/image.h"

namespace d3dx8 {
namespace {

// kFilterDefault counts as averaging. Otherwise the low byte selects the kind, and None or Point
// take one source pixel.
bool IsPointFilter(std::uint32_t filter) {
  if (filter == kFilterDefault) return false;
  const std::uint32_t kind = filter & 0xFF;
  return kind == kFilterNone || kind == kFilterPoint;
}

}  // namespace

// Halves each side down to a minimum of 1, e.g. 5 x 1 becomes 2 x 1. Averaging takes each 2 x 2
// block; at a side of 1 the clamped x1 or y1 equals x0 or y0, so a pixel counts twice.
Surface HalveSurface(const Surface& source, std::uint32_t filter) {
  const std::uint32_t width = source.width > 1 ? source.width / 2 : 1;
  const std::uint32_t height = source.height > 1 ? source.height / 2 : 1;
  Surface result = MakeSurface(width, height);
  const bool point = IsPointFilter(filter);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t x0 = std::min(x * 2, source.width - 1), y0 = std::min(y * 2, source.height - 1);
      std::uint8_t* to = result.PixelAt(x, y);
      if (point) {
        std::copy_n(source.PixelAt(x0, y0), 4, to);
        continue;
      }
      const std::uint32_t x1 = std::min(x0 + 1, source.width - 1), y1 = std::min(y0 + 1, source.height - 1);
      const std::uint8_t *a = source.PixelAt(x0, y0), *b = source.PixelAt(x1, y0), *c = source.PixelAt(x0, y1),
                         *d = source.PixelAt(x1, y1);
      // The +2 rounds the four-pixel mean to nearest.
      for (int k = 0; k < 4; ++k) to[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
    }
  }
  return result;
}

// Each destination pixel averages the source rectangle it covers. For a height of 4 resized to 3,
// the rows cover [0, 1), [1, 2) and [2, 4). When enlarging, an empty span widens to one pixel, as
// does every span with point filtering.
Surface ResizeSurface(const Surface& source, std::uint32_t width, std::uint32_t height, std::uint32_t filter) {
  if (width == source.width && height == source.height) return source;
  Surface result = MakeSurface(width, height);
  const bool point = IsPointFilter(filter);
  for (std::uint32_t y = 0; y < height; ++y) {
    // The source rows this destination row covers: [top, bottom).
    const std::uint32_t top = static_cast<std::uint32_t>(std::uint64_t{y} * source.height / height);
    std::uint32_t bottom = static_cast<std::uint32_t>((std::uint64_t{y} + 1) * source.height / height);
    if (bottom <= top || point) bottom = top + 1;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t left = static_cast<std::uint32_t>(std::uint64_t{x} * source.width / width);
      std::uint32_t right = static_cast<std::uint32_t>((std::uint64_t{x} + 1) * source.width / width);
      if (right <= left || point) right = left + 1;
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::uint32_t sy = top; sy < bottom; ++sy) {
        for (std::uint32_t sx = left; sx < right; ++sx) {
          const std::uint8_t* p = source.PixelAt(sx, sy);
          for (int k = 0; k < 4; ++k) sum[k] += p[k];
        }
      }
      // At least one pixel, so the division is always defined.
      const std::uint64_t count = std::uint64_t{bottom - top} * (right - left);
      std::uint8_t* to = result.PixelAt(x, y);
      for (int k = 0; k < 4; ++k) to[k] = static_cast<std::uint8_t>((sum[k] + count / 2) / count);
    }
  }
  return result;
}

// The key's bytes are laid out as B G R A to match the pixels. A pixel matches only if all four
// bytes, alpha included, are equal, and it is then set to transparent black.
void ApplyColourKey(Surface& surface, std::uint32_t argb) {
  const std::uint8_t key[4] = {static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 8),
                               static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 24)};
  for (std::size_t i = 0; i + 4 <= surface.pixels.size(); i += 4) {
    std::uint8_t* pixel = &surface.pixels[i];
    if (std::equal(key, key + 4, pixel)) std::fill_n(pixel, 4, std::uint8_t{0});
  }
}

}  // namespace d3dx8
