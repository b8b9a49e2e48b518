// Writes B G R A surfaces in the texture formats: packed RGB/alpha/luminance formats and,
// with a simple end-point fit, the DXT block formats.
#include <algorithm>
#include <cstring>

#include "d3dx8/image.h"

namespace d3dx8 {
namespace {

// Rescales an 8-bit value to `bits` bits, rounded to nearest: for 200 at 5 bits, (200 * 31 + 127)
// / 255 = 24.
unsigned Bits(std::uint8_t value, unsigned bits) { return (value * ((1u << bits) - 1) + 127) / 255; }

// Reads B G R order: red goes to the top 5 bits, green to the middle 6 and blue to the low 5.
unsigned Pack565(const std::uint8_t* bgr) { return Bits(bgr[2], 5) << 11 | Bits(bgr[1], 6) << 5 | Bits(bgr[0], 5); }

std::uint8_t Luminance(const std::uint8_t* bgra) {
  // The weights 77 + 150 + 29 sum to 256, so the shift divides by 256 and the +128 rounds; white
  // stays 255.
  return static_cast<std::uint8_t>((bgra[2] * 77u + bgra[1] * 150u + bgra[0] * 29u + 128) >> 8);
}

// Low byte first.
void Put16(std::uint8_t* to, unsigned value) {
  to[0] = static_cast<std::uint8_t>(value);
  to[1] = static_cast<std::uint8_t>(value >> 8);
}

// Writes one B G R A pixel in the byte layout of `format`; DXT and unknown formats fall to default
// and write nothing.
void EncodePixel(PixelFormat format, const std::uint8_t* p, std::uint8_t* to) {
  switch (format) {
    case PixelFormat::A8R8G8B8:
      std::memcpy(to, p, 4);
      break;
    case PixelFormat::X8R8G8B8:
      to[0] = p[0], to[1] = p[1], to[2] = p[2], to[3] = 255;
      break;
    case PixelFormat::R8G8B8:
      to[0] = p[0], to[1] = p[1], to[2] = p[2];
      break;
    case PixelFormat::R5G6B5:
      Put16(to, Pack565(p));
      break;
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5: {
      // X1R5G5B5 always sets the top bit; A1R5G5B5 sets it only for alpha of 128 or more.
      const unsigned alpha = (format == PixelFormat::X1R5G5B5 || p[3] >= 128) ? 0x8000u : 0u;
      Put16(to, alpha | Bits(p[2], 5) << 10 | Bits(p[1], 5) << 5 | Bits(p[0], 5));
      break;
    }
    case PixelFormat::A4R4G4B4:
    case PixelFormat::X4R4G4B4: {
      const unsigned alpha = format == PixelFormat::X4R4G4B4 ? 15u : Bits(p[3], 4);
      Put16(to, alpha << 12 | Bits(p[2], 4) << 8 | Bits(p[1], 4) << 4 | Bits(p[0], 4));
      break;
    }
    case PixelFormat::A8:
      to[0] = p[3];
      break;
    case PixelFormat::L8:
      to[0] = Luminance(p);
      break;
    case PixelFormat::A8L8:
      to[0] = Luminance(p), to[1] = p[3];
      break;
    default:
      break;
  }
}

// The 4 x 4 block at (bx, by), edge pixels repeated past the surface's border.
void GatherBlock(const Surface& s, std::uint32_t bx, std::uint32_t by, std::uint8_t* block) {
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      // Clamping repeats the last column and row, e.g. width 6 with bx 1 and x 3 gives column
      // min(7, 5) = 5.
      const std::uint32_t sx = std::min(bx * 4 + x, s.width - 1), sy = std::min(by * 4 + y, s.height - 1);
      std::memcpy(block + (y * 4 + x) * 4, s.PixelAt(sx, sy), 4);
    }
  }
}

// Writes an 8-byte DXT colour block: two little-endian 565 end points, then 16 two-bit indices.
// With punchThrough, pixels of alpha below 128 count as transparent and take no part in the fit.
void EncodeColourBlock(const std::uint8_t* block, bool punchThrough, std::uint8_t* to) {
  // End points: the corners of the colour bounding box of the opaque pixels.
  std::uint8_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  bool anyTransparent = false, anyOpaque = false;
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t* p = block + i * 4;
    if (punchThrough && p[3] < 128) {
      anyTransparent = true;
      continue;
    }
    anyOpaque = true;
    for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
  }
  // A block with no opaque pixel gets black end points instead of the inverted box left by the
  // loop.
  if (!anyOpaque) std::fill_n(low, 3, std::uint8_t{0}), std::fill_n(high, 3, std::uint8_t{0});
  // Pick the diagonal of the box that follows the colours: a channel that falls while the
  // widest channel rises gets its end points swapped.
  int widest = 0;
  for (int k = 1; k < 3; ++k) {
    if (high[k] - low[k] > high[widest] - low[widest]) widest = k;
  }
  // The sign of each channel's covariance with the widest channel, taken about the box centre,
  // tells whether it rises or falls along the diagonal.
  const int centre[3] = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
  for (int k = 0; k < 3; ++k) {
    if (k == widest) continue;
    long covariance = 0;
    for (int i = 0; i < 16; ++i) {
      const std::uint8_t* p = block + i * 4;
      if (punchThrough && p[3] < 128) continue;
      covariance += long{p[widest] - centre[widest]} * (p[k] - centre[k]);
    }
    if (covariance < 0) std::swap(low[k], high[k]);
  }
  unsigned c0 = Pack565(high), c1 = Pack565(low);
  // Four-colour mode needs c0 > c1, the three-colour mode with transparency c0 <= c1.
  if (anyTransparent) {
    // With transparency the block must stay in three-colour mode, so the larger value goes to c1;
    // equal values also select that mode.
    if (c0 > c1) std::swap(c0, c1);
  } else if (c0 < c1) {
    std::swap(c0, c1);
  } else if (c0 == c1) {
    if (c0 > 0) {
      --c1;
    } else {
      c0 = 1;
    }
  }
  Put16(to, c0);
  Put16(to + 2, c1);
  // Index each pixel to the nearest entry of the palette the decoder will build.
  std::uint8_t palette[64];
  std::uint8_t header[8];
  std::memcpy(header, to, 4);
  std::memset(header + 4, 0xE4, 4);  // indices 0,1,2,3 in each row: the palette in order
  // The header repeats indices 0 to 3 in every row, so decoded pixel e gives palette entry e at
  // palette[e * 4]. The encoder thus measures distances against the colours that decoding
  // produces.
  DecodeDxtColourBlock(header, true, palette);
  std::uint32_t indices = 0;
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t* p = block + i * 4;
    unsigned best = 0;
    // In three-colour mode index 3 is the transparent entry, which leaves only entries 0 to 2 for
    // opaque pixels.
    if (anyTransparent && p[3] < 128) {
      best = 3;
    } else {
      int bestDistance = 1 << 30;
      const unsigned usable = anyTransparent ? 3 : 4;
      for (unsigned e = 0; e < usable; ++e) {
        int distance = 0;
        for (int k = 0; k < 3; ++k) {
          const int d = int{p[k]} - int{palette[e * 4 + k]};
          distance += d * d;
        }
        if (distance < bestDistance) bestDistance = distance, best = e;
      }
    }
    // Pixel i takes bits 2i and 2i + 1; the 32 bits are then stored low byte first.
    indices |= best << (2 * i);
  }
  for (int i = 0; i < 4; ++i) to[4 + i] = static_cast<std::uint8_t>(indices >> (8 * i));
}

// Writes an 8-byte interpolated alpha block: alpha 0 is the block's highest alpha, alpha 1 its
// lowest, then 16 three-bit indices packed into 48 bits. With high above low the ramp has 8
// values. A block of one alpha gets index 0 everywhere.
void EncodeInterpolatedAlpha(const std::uint8_t* block, std::uint8_t* to) {
  std::uint8_t low = 255, high = 0;
  for (int i = 0; i < 16; ++i) low = std::min(low, block[i * 4 + 3]), high = std::max(high, block[i * 4 + 3]);
  to[0] = high;
  to[1] = low;
  std::uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    const unsigned a = block[i * 4 + 3];
    unsigned index = 0;
    if (high > low) {
      // Entry k (0..7 from high to low) of the 8-value ramp: 0 is high, 1 is low, 2..7 between.
      const unsigned step = ((high - a) * 7 + (high - low) / 2) / (high - low);  // 0..7 along the ramp
      index = step == 0 ? 0 : step == 7 ? 1 : step + 1;
    }
    bits |= std::uint64_t{index} << (3 * i);
  }
  for (int i = 0; i < 6; ++i) to[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// DXT1 is a colour block alone with punch-through alpha. DXT2 and DXT3 put 8 bytes of 4-bit alpha
// first, pixel 2i in the low nibble. The default case, DXT4 and DXT5, puts an interpolated alpha
// block first. In the latter two cases the colour block follows with all pixels treated as opaque.
void EncodeBlock(PixelFormat format, const std::uint8_t* block, std::uint8_t* to) {
  switch (format) {
    case PixelFormat::Dxt1:
      EncodeColourBlock(block, true, to);
      break;
    case PixelFormat::Dxt2:
    case PixelFormat::Dxt3:
      for (int i = 0; i < 8; ++i) {
        const unsigned lowNibble = Bits(block[(i * 2) * 4 + 3], 4), highNibble = Bits(block[(i * 2 + 1) * 4 + 3], 4);
        to[i] = static_cast<std::uint8_t>(lowNibble | highNibble << 4);
      }
      EncodeColourBlock(block, false, to + 8);
      break;
    default:
      EncodeInterpolatedAlpha(block, to);
      EncodeColourBlock(block, false, to + 8);
      break;
  }
}

}  // namespace

// Returns 0 for DXT and any unlisted format; EncodeSurface refuses those as packed formats.
std::uint32_t BytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
      return 4;
    case PixelFormat::R8G8B8:
      return 3;
    case PixelFormat::R5G6B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A4R4G4B4:
    case PixelFormat::X4R4G4B4:
    case PixelFormat::A8L8:
      return 2;
    case PixelFormat::A8:
    case PixelFormat::L8:
      return 1;
    default:
      return 0;
  }
}

// All DXT formats count as carrying alpha, DXT1 included.
bool HasAlpha(PixelFormat format) {
  switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A4R4G4B4:
    case PixelFormat::A8:
    case PixelFormat::A8L8:
    case PixelFormat::Dxt1:
    case PixelFormat::Dxt2:
    case PixelFormat::Dxt3:
    case PixelFormat::Dxt4:
    case PixelFormat::Dxt5:
      return true;
    default:
      return false;
  }
}

// Returns false for an empty surface or a format it cannot write. For DXT, rowPitch is the
// distance between rows of 4 x 4 blocks; a 10 x 6 surface writes 3 x 2 blocks. Otherwise rowPitch
// separates pixel rows, and the caller's buffer must hold every row.
bool EncodeSurface(const Surface& surface, PixelFormat format, std::uint8_t* destination, std::size_t rowPitch) {
  if (surface.width == 0 || surface.height == 0) return false;
  if (IsDxt(format)) {
    const std::uint32_t blockBytes = DxtBlockBytes(format);
    // 16 pixels of 4 bytes.
    std::uint8_t block[64];
    for (std::uint32_t by = 0; by < (surface.height + 3) / 4; ++by) {
      for (std::uint32_t bx = 0; bx < (surface.width + 3) / 4; ++bx) {
        GatherBlock(surface, bx, by, block);
        EncodeBlock(format, block, destination + by * rowPitch + std::size_t{bx} * blockBytes);
      }
    }
    return true;
  }
  const std::uint32_t bytes = BytesPerPixel(format);
  if (bytes == 0) return false;
  for (std::uint32_t y = 0; y < surface.height; ++y) {
    std::uint8_t* row = destination + y * rowPitch;
    for (std::uint32_t x = 0; x < surface.width; ++x) EncodePixel(format, surface.PixelAt(x, y), row + x * bytes);
  }
  return true;
}

}  // namespace d3dx8
