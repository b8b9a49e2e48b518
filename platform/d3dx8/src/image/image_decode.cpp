// Recognises a picture file by its first bytes and hands it to its decoder.
#include "d3dx8/image.h"

#include <cstring>

namespace d3dx8 {

Surface MakeSurface(std::uint32_t width, std::uint32_t height) {
  Surface surface;
  surface.width = width;
  surface.height = height;
  surface.pixels.assign(std::size_t{width} * height * 4, 0);
  return surface;
}

std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height) {
  std::uint32_t levels = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}

DecodeStatus DecodeImage(const std::uint8_t* data, std::size_t size, Image& out) {
  out = Image{};
  if (data == nullptr || size == 0) return DecodeStatus::UnknownFormat;
  static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return DecodeDds(data, size, out);
  if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) return DecodePng(data, size, out);
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return DecodeJpeg(data, size, out);
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size, out);
  // TGA has no signature: its decoder checks the header fields and rejects what does not fit.
  return DecodeTga(data, size, out);
}

}  // namespace d3dx8
