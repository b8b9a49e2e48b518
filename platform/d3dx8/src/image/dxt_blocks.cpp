// Decoding of the S3TC blocks of DXT1 to DXT5 into B G R A pixels.
#include <cstring>

#include "d3dx8/image.h"

namespace d3dx8 {
namespace {

void Expand565(unsigned value, std::uint8_t* bgr) {
  const unsigned r = (value >> 11) & 0x1F, g = (value >> 5) & 0x3F, b = value & 0x1F;
  // Copies the top bits into the low bits, so 5-bit 31 and 6-bit 63 both become 255, and 0 stays
  // 0.
  bgr[0] = static_cast<std::uint8_t>(b << 3 | b >> 2);
  bgr[1] = static_cast<std::uint8_t>(g << 2 | g >> 4);
  bgr[2] = static_cast<std::uint8_t>(r << 3 | r >> 2);
}

void DecodeExplicitAlpha(const std::uint8_t* block, std::uint8_t* pixels) {
  for (int i = 0; i < 16; ++i) {
    // Eight bytes of 4-bit alphas, low nibble first; times 17 maps 15 to 255.
    const unsigned nibble = (block[i / 2] >> ((i % 2) * 4)) & 0x0F;
    pixels[i * 4 + 3] = static_cast<std::uint8_t>(nibble * 17);
  }
}

void DecodeInterpolatedAlpha(const std::uint8_t* block, std::uint8_t* pixels) {
  const unsigned a0 = block[0], a1 = block[1];
  unsigned table[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
  // With a0 > a1 there are six blends between the ends: a0 = 200 and a1 = 60 give table[2] = (6 *
  // 200 + 60) / 7 = 180. Otherwise four blends are followed by 0 and 255.
  if (a0 > a1) {
    for (unsigned i = 1; i < 7; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (unsigned i = 1; i < 5; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    table[6] = 0;
    table[7] = 255;
  }
  std::uint64_t bits = 0;
  // The six bytes after the two ends hold 48 bits, 3 bits per pixel, with the first pixel in the
  // lowest bits.
  for (int i = 0; i < 6; ++i) bits |= std::uint64_t{block[2 + i]} << (8 * i);
  for (int i = 0; i < 16; ++i) pixels[i * 4 + 3] = static_cast<std::uint8_t>(table[(bits >> (3 * i)) & 7]);
}

}  // namespace

void DecodeDxtColourBlock(const std::uint8_t* block, bool allowTransparent, std::uint8_t* pixels) {
  const unsigned c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
  std::uint8_t colours[4][4];
  Expand565(c0, colours[0]);
  Expand565(c1, colours[1]);
  colours[0][3] = colours[1][3] = 255;
  colours[2][3] = colours[3][3] = 255;
  // Four-colour mode blends thirds; with c0 <= c1 in DXT1, index 2 is the midpoint and index 3
  // transparent black. The colour half of DXT2 to DXT5 is always read in four-colour mode.
  if (c0 > c1 || !allowTransparent) {
    for (int k = 0; k < 3; ++k) {
      colours[2][k] = static_cast<std::uint8_t>((2 * colours[0][k] + colours[1][k]) / 3);
      colours[3][k] = static_cast<std::uint8_t>((colours[0][k] + 2 * colours[1][k]) / 3);
    }
  } else {
    for (int k = 0; k < 3; ++k) {
      colours[2][k] = static_cast<std::uint8_t>((colours[0][k] + colours[1][k]) / 2);
      colours[3][k] = 0;
    }
    colours[3][3] = 0;
  }
  const std::uint32_t indices = std::uint32_t{block[4]} | std::uint32_t{block[5]} << 8 | std::uint32_t{block[6]} << 16 |
                                std::uint32_t{block[7]} << 24;
  // Two bits per pixel from the low end, pixels row by row through the 4 x 4 block.
  for (int i = 0; i < 16; ++i) std::memcpy(pixels + i * 4, colours[(indices >> (2 * i)) & 3], 4);
}

void DecodeDxtBlock(PixelFormat format, const std::uint8_t* block, std::uint8_t* pixels) {
  switch (format) {
    case PixelFormat::Dxt1:
      DecodeDxtColourBlock(block, true, pixels);
      break;
    case PixelFormat::Dxt2:
    case PixelFormat::Dxt3:
      // The alpha half comes first and the colour half sits at byte 8; DXT2 is decoded exactly as
      // DXT3, and DXT4 as DXT5.
      DecodeDxtColourBlock(block + 8, false, pixels);
      DecodeExplicitAlpha(block, pixels);
      break;
    case PixelFormat::Dxt4:
    case PixelFormat::Dxt5:
      DecodeDxtColourBlock(block + 8, false, pixels);
      DecodeInterpolatedAlpha(block, pixels);
      break;
    default:
      // Any other format gives 16 zero pixels.
      std::memset(pixels, 0, 64);
      break;
  }
}

std::uint32_t DxtBlockBytes(PixelFormat format) {
  switch (format) {
    case PixelFormat::Dxt1:
      return 8;
    case PixelFormat::Dxt2:
    case PixelFormat::Dxt3:
    case PixelFormat::Dxt4:
    case PixelFormat::Dxt5:
      return 16;
    default:
      return 0;
  }
}

bool IsDxt(PixelFormat format) { return DxtBlockBytes(format) != 0; }

}  // namespace d3dx8
