// Any bytes as a picture file: decoding, then the texture steps on what decoded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3dx8/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  d3dx8::Image image;
  if (d3dx8::DecodeImage(data, size, image) != d3dx8::DecodeStatus::Ok) return 0;
  if (image.surfaces.size() != std::size_t{image.faceCount} * image.levelCount) __builtin_trap();
  for (const d3dx8::Surface& s : image.surfaces) {
    if (s.pixels.size() != std::size_t{s.width} * s.height * 4) __builtin_trap();
  }
  // Texture steps at a small size: resample, mip chain, encode in a packed and a block format.
  const std::uint32_t width = image.Width() > 64 ? 64 : image.Width();
  const std::uint32_t height = image.Height() > 64 ? 64 : image.Height();
  for (std::uint32_t face = 0; face < image.faceCount; ++face) {
    const auto levels = d3dx8::BuildLevels(image, face, width, height, d3dx8::FullMipCount(width, height),
                                           d3dx8::kFilterDefault, d3dx8::kFilterDefault);
    for (const d3dx8::Surface& level : levels) {
      std::vector<std::uint8_t> packed(d3dx8::SurfaceBytes(d3dx8::PixelFormat::R5G6B5, level.width, level.height));
      d3dx8::EncodeSurface(level, d3dx8::PixelFormat::R5G6B5, packed.data(), std::size_t{level.width} * 2);
      std::vector<std::uint8_t> blocks(d3dx8::SurfaceBytes(d3dx8::PixelFormat::Dxt5, level.width, level.height));
      d3dx8::EncodeSurface(level, d3dx8::PixelFormat::Dxt5, blocks.data(), std::size_t{(level.width + 3) / 4} * 16);
    }
  }
  return 0;
}
