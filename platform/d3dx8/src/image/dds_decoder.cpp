// DirectDraw surface files: 2D pictures and complete cube maps, each with the mip levels the
// file holds; uncompressed pixels described by bit masks (RGB, luminance, alpha) and the
// DXT1 to DXT5 block formats.
#include <bit>
#include <utility>

#include "byte_reader.h"
#include "d3dx8/image.h"

namespace d3dx8 {
namespace {

// Header offsets below are counted from here; the 124-byte header puts pixel data at 128.
constexpr std::size_t kHeader = 4;  // after the "DDS " magic
constexpr std::size_t kDataStart = 128;
constexpr std::uint32_t kFlagMipCount = 0x20000;
constexpr std::uint32_t kFlagDepth = 0x800000;
constexpr std::uint32_t kPfAlphaPixels = 0x1;
constexpr std::uint32_t kPfAlpha = 0x2;
constexpr std::uint32_t kPfFourCc = 0x4;
constexpr std::uint32_t kPfRgb = 0x40;
constexpr std::uint32_t kPfLuminance = 0x20000;
constexpr std::uint32_t kCaps2Cube = 0x200;
// A cube map is only accepted when all six of these face bits are set.
constexpr std::uint32_t kCaps2AllFaces = 0xFC00;
constexpr std::uint32_t kCaps2Volume = 0x200000;

// The pixel layout as read from the header; luminance files keep their value in the red mask.
struct MaskFormat {
  unsigned bitCount;
  std::uint32_t masks[4];  // red, green, blue, alpha
  bool luminance;
};

struct Channel {
  std::uint32_t mask;
  unsigned shift;
  unsigned bits;
  // A zero mask gets shift 0 and width 0, and Get then returns the caller's default.
  explicit Channel(std::uint32_t m)
      : mask(m),
        shift(m ? static_cast<unsigned>(std::countr_zero(m)) : 0),
        bits(static_cast<unsigned>(std::popcount(m))) {}
  std::uint8_t Get(std::uint32_t value, std::uint8_t missing) const {
    return mask ? ExpandBits((value & mask) >> shift, bits) : missing;
  }
};

// Names the layout for sourceFormat only; decoding goes by the masks themselves. No colour masks
// give A8; 16-bit luminance with alpha 0xFF00 gives A8L8; a 16-bit layout not listed falls back to
// A8R8G8B8 or X8R8G8B8.
PixelFormat ClassifyMasks(const MaskFormat& f) {
  const std::uint32_t r = f.masks[0], g = f.masks[1], b = f.masks[2], a = f.masks[3];
  if (f.luminance) return (f.bitCount == 16 && a == 0xFF00) ? PixelFormat::A8L8 : PixelFormat::L8;
  if (r == 0 && g == 0 && b == 0) return PixelFormat::A8;
  if (f.bitCount == 32) return a ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
  if (f.bitCount == 24) return PixelFormat::R8G8B8;
  if (f.bitCount == 16) {
    if (g == 0x07E0) return PixelFormat::R5G6B5;
    if (g == 0x03E0) return a ? PixelFormat::A1R5G5B5 : PixelFormat::X1R5G5B5;
    if (g == 0x00F0) return a ? PixelFormat::A4R4G4B4 : PixelFormat::X4R4G4B4;
  }
  return a ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
}

void DecodeMasked(const std::uint8_t* source, const MaskFormat& f, Surface& surface) {
  const Channel red(f.masks[0]), green(f.masks[1]), blue(f.masks[2]), alpha(f.masks[3]);
  // Pixels are packed tightly, bitCount / 8 bytes each, little-endian.
  const unsigned bytes = f.bitCount / 8;
  const std::size_t count = std::size_t{surface.width} * surface.height;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t value = 0;
    for (unsigned k = 0; k < bytes; ++k) value |= std::uint32_t{source[i * bytes + k]} << (8 * k);
    std::uint8_t* pixel = &surface.pixels[i * 4];
    if (f.luminance) {
      // Luminance is read through the red mask and copied into all three colour channels.
      pixel[0] = pixel[1] = pixel[2] = red.Get(value, 0);
    } else {
      pixel[0] = blue.Get(value, 0);
      pixel[1] = green.Get(value, 0);
      pixel[2] = red.Get(value, 0);
    }
    pixel[3] = alpha.Get(value, 255);
  }
}

void DecodeBlocks(const std::uint8_t* source, PixelFormat format, Surface& surface) {
  const std::uint32_t blockBytes = DxtBlockBytes(format);
  // Blocks are rounded up at the edges: width 6 needs 2 blocks, and the 2 pixels past x = 5 are
  // dropped.
  const std::uint32_t blocksWide = (surface.width + 3) / 4, blocksHigh = (surface.height + 3) / 4;
  // One decoded block: 16 pixels of 4 bytes.
  std::uint8_t pixels[64];
  for (std::uint32_t by = 0; by < blocksHigh; ++by) {
    for (std::uint32_t bx = 0; bx < blocksWide; ++bx) {
      DecodeDxtBlock(format, source + (std::size_t{by} * blocksWide + bx) * blockBytes, pixels);
      for (std::uint32_t py = 0; py < 4; ++py) {
        for (std::uint32_t px = 0; px < 4; ++px) {
          const std::uint32_t x = bx * 4 + px, y = by * 4 + py;
          if (x >= surface.width || y >= surface.height) continue;
          const std::uint8_t* from = pixels + (py * 4 + px) * 4;
          std::uint8_t* to = surface.PixelAt(x, y);
          to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = from[3];
        }
      }
    }
  }
}

}  // namespace

std::size_t SurfaceBytes(PixelFormat format, std::uint32_t width, std::uint32_t height) {
  // DXT sizes count whole blocks: a 5 x 3 DXT1 surface is 2 x 1 blocks of 8 bytes, so 16 bytes.
  if (const std::uint32_t blockBytes = DxtBlockBytes(format)) {
    return std::size_t{(width + 3) / 4} * ((height + 3) / 4) * blockBytes;
  }
  return std::size_t{width} * height * BytesPerPixel(format);
}

DecodeStatus DecodeDds(const std::uint8_t* data, std::size_t size, Image& out) {
  const ByteReader in(data, size);
  if (size < 4 || in.U32(0) != 0x20534444) return DecodeStatus::UnknownFormat;
  // The header size must read 124 and the pixel-format size 32, otherwise the file is Corrupt.
  if (size < kDataStart || in.U32(kHeader) != 124 || in.U32(kHeader + 72) != 32) return DecodeStatus::Corrupt;
  const std::uint32_t flags = in.U32(kHeader + 4);
  const std::uint32_t height = in.U32(kHeader + 8), width = in.U32(kHeader + 12);
  const std::uint32_t pfFlags = in.U32(kHeader + 76), fourCc = in.U32(kHeader + 80);
  const std::uint32_t caps2 = in.U32(kHeader + 108);
  if (width == 0 || height == 0) return DecodeStatus::Corrupt;
  if (width > kMaxImageDimension || height > kMaxImageDimension) return DecodeStatus::TooLarge;
  // Volume textures, whether marked by a depth above 1 or by the volume capability, are refused.
  if ((flags & kFlagDepth && in.U32(kHeader + 20) > 1) || (caps2 & kCaps2Volume)) return DecodeStatus::Unsupported;

  const bool cube = (caps2 & kCaps2Cube) != 0;
  // Cube maps need all six faces and square faces.
  if (cube && ((caps2 & kCaps2AllFaces) != kCaps2AllFaces || width != height)) return DecodeStatus::Unsupported;

  PixelFormat format = PixelFormat::Unknown;
  MaskFormat masks{};
  if (pfFlags & kPfFourCc) {
    // FourCC codes pass straight through because PixelFormat numbers the DXT formats by their
    // codes; anything else is refused.
    format = static_cast<PixelFormat>(fourCc);
    if (!IsDxt(format)) return DecodeStatus::Unsupported;
  } else if (pfFlags & (kPfRgb | kPfLuminance | kPfAlpha)) {
    masks.bitCount = in.U32(kHeader + 84);
    if (masks.bitCount != 8 && masks.bitCount != 16 && masks.bitCount != 24 && masks.bitCount != 32) {
      return DecodeStatus::Unsupported;
    }
    // With only the alpha flag, the colour masks are zeroed, so ClassifyMasks reports A8.
    const bool alphaOnly = (pfFlags & kPfAlpha) && !(pfFlags & (kPfRgb | kPfLuminance));
    for (int i = 0; i < 3; ++i) masks.masks[i] = alphaOnly ? 0 : in.U32(kHeader + 88 + 4 * i);
    masks.masks[3] = (pfFlags & (kPfAlphaPixels | kPfAlpha)) ? in.U32(kHeader + 100) : 0;
    masks.luminance = (pfFlags & kPfLuminance) != 0;
    if (masks.bitCount < 32) {
      const std::uint32_t limit = (1u << masks.bitCount) - 1;
      // Mask bits above the pixel's width are cleared, so a 16-bit file keeps only the low 16 bits
      // of each mask.
      for (std::uint32_t& m : masks.masks) m &= limit;
    }
    format = ClassifyMasks(masks);
  } else {
    return DecodeStatus::Unsupported;
  }

  // The header's level count is used only when its flag is set; 0 becomes 1 and anything above the
  // full chain is capped (8 x 4 allows 4 levels).
  std::uint32_t levels = (flags & kFlagMipCount) ? in.U32(kHeader + 24) : 1;
  const std::uint32_t fullChain = FullMipCount(width, height);
  if (levels == 0) levels = 1;
  if (levels > fullChain) levels = fullChain;
  const std::uint32_t faces = cube ? 6 : 1;

  out.fileFormat = FileFormat::Dds;
  out.sourceFormat = format;
  out.cube = cube;
  out.faceCount = faces;
  out.levelCount = levels;
  const bool blocks = IsDxt(format);
  // All faces' levels follow one another from offset 128, face by face, largest level first.
  std::size_t at = kDataStart;
  for (std::uint32_t face = 0; face < faces; ++face) {
    std::uint32_t w = width, h = height;
    for (std::uint32_t level = 0; level < levels; ++level) {
      const std::size_t bytes = blocks ? SurfaceBytes(format, w, h) : std::size_t{w} * h * (masks.bitCount / 8);
      if (!in.Has(at, bytes)) {
        // Truncated data discards everything decoded so far, so a caller never sees a partial
        // image.
        out = Image{};
        return DecodeStatus::Corrupt;
      }
      Surface surface = MakeSurface(w, h);
      if (blocks) {
        DecodeBlocks(in.At(at), format, surface);
        // The raw blocks are kept next to the decoded surface, at the same index.
        out.compressed.emplace_back(in.At(at), in.At(at) + bytes);
      } else {
        DecodeMasked(in.At(at), masks, surface);
      }
      out.surfaces.push_back(std::move(surface));
      at += bytes;
      // Each level halves with rounding down but never below 1: 5 becomes 2, then 1.
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
  }
  return DecodeStatus::Ok;
}

}  // namespace d3dx8
