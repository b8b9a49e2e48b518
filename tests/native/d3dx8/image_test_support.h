// Helpers shared by the picture tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "d3dx8/image.h"

namespace d3dx8_test {

using Bgra = std::array<std::uint8_t, 4>;

// Reads the four bytes at (x, y) in stored order, for surfaces of four bytes per pixel.
inline Bgra PixelOf(const d3dx8::Surface& surface, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = surface.PixelAt(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// Writes colour into every four-byte pixel of a fresh surface.
inline d3dx8::Surface SolidSurface(std::uint32_t width, std::uint32_t height, Bgra colour) {
  d3dx8::Surface surface = d3dx8::MakeSurface(width, height);
  for (std::size_t i = 0; i < surface.pixels.size(); i += 4) {
    for (int k = 0; k < 4; ++k) surface.pixels[i + k] = colour[k];
  }
  return surface;
}

// Passes the vector's data and size, so an empty vector reaches DecodeImage with size 0.
inline d3dx8::DecodeStatus Decode(const std::vector<std::uint8_t>& bytes, d3dx8::Image& image) {
  return d3dx8::DecodeImage(bytes.data(), bytes.size(), image);
}

}  // namespace d3dx8_test
