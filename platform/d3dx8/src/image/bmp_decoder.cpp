// Windows bitmaps: core and info headers (up to V5), 1/4/8-bit palettes, RLE8 and RLE4,
// 16/24/32-bit pixels with the default or explicit bit masks, bottom-up or top-down.
#include <bit>
#include <cstdlib>
#include <utility>

#include "byte_reader.h"
#include "d3dx8/image.h"

namespace d3dx8 {
namespace {

// Values of the info header's compression field that the decoder tells apart; 6 adds an alpha mask
// to the red, green and blue masks that 3 supplies.
constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitfields = 3;
constexpr std::uint32_t kCompressionAlphaBitfields = 6;
// The info header begins after the 14-byte file header, whose pixel-data offset is read at offset
// 10 by ReadHeader.
constexpr std::size_t kInfoStart = 14;

// Turns one bit mask into a shift and a width: 0x03E0 gives shift 5 and 5 bits, so Extract takes
// bits 5 to 9 and scales 0..31 up to 0..255.
struct ChannelMask {
  std::uint32_t mask = 0;
  unsigned shift = 0;
  unsigned bits = 0;

  explicit ChannelMask(std::uint32_t m) : mask(m) {
    if (mask != 0) {
      shift = static_cast<unsigned>(std::countr_zero(mask));
      bits = static_cast<unsigned>(std::popcount(mask));
    }
  }
  std::uint8_t Extract(std::uint32_t pixel, std::uint8_t missing) const {
    // A channel the file has no mask for takes the caller's default: 0 for colour, 255 for alpha.
    if (mask == 0) return missing;
    return ExpandBits((pixel & mask) >> shift, bits);
  }
};

// Filled and checked by ReadHeader before any pixel is read; the mask and palette fields stay zero
// where the bit depth does not use them.
struct BmpHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool topDown = false;
  unsigned bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  std::size_t paletteOffset = 0;
  // Info headers store palette entries as 4 bytes; core headers use 3.
  unsigned paletteEntryBytes = 4;
  std::uint32_t paletteCount = 0;
  std::size_t pixelOffset = 0;
};

DecodeStatus ReadHeader(const ByteReader& in, BmpHeader& header) {
  const std::uint32_t infoSize = in.U32(kInfoStart);
  // U32 reads as 0 past the end, so the size is taken first and the 16 bytes checked here, before
  // any field is trusted.
  if (!in.Has(kInfoStart, 16)) return DecodeStatus::Corrupt;
  std::int64_t height = 0;
  // A 12-byte core header has unsigned 16-bit sizes, so its height is never negative and its rows
  // are always bottom-up.
  if (infoSize == 12) {
    header.width = in.U16(kInfoStart + 4);
    height = in.U16(kInfoStart + 6);
    header.bitCount = in.U16(kInfoStart + 10);
    header.paletteEntryBytes = 3;
  } else if (infoSize >= 40 && infoSize <= 1024) {
    // Header sizes from 40 (plain info) up to the larger versions are accepted; the whole header
    // must lie inside the data.
    if (!in.Has(kInfoStart, infoSize)) return DecodeStatus::Corrupt;
    const std::int32_t width = in.I32(kInfoStart + 4);
    if (width <= 0) return DecodeStatus::Corrupt;
    header.width = static_cast<std::uint32_t>(width);
    height = in.I32(kInfoStart + 8);
    header.bitCount = in.U16(kInfoStart + 14);
    header.compression = in.U32(kInfoStart + 16);
    header.paletteCount = in.U32(kInfoStart + 32);
  } else {
    return DecodeStatus::Unsupported;
  }
  // A negative height marks top-down rows. Height is 64-bit, so llabs of the most negative 32-bit
  // value cannot overflow and is then rejected as TooLarge.
  header.topDown = height < 0;
  height = std::llabs(height);
  if (header.width == 0 || height == 0) return DecodeStatus::Corrupt;
  if (header.width > kMaxImageDimension || height > kMaxImageDimension) return DecodeStatus::TooLarge;
  header.height = static_cast<std::uint32_t>(height);

  std::size_t afterInfo = kInfoStart + infoSize;
  // Palette depths accept only uncompressed or their own RLE kind (a 1-bit RLE8 file is Corrupt);
  // direct depths accept only uncompressed or bit fields.
  switch (header.bitCount) {
    case 1:
    case 4:
    case 8:
      if (header.compression == kCompressionRle8 && header.bitCount != 8) return DecodeStatus::Corrupt;
      if (header.compression == kCompressionRle4 && header.bitCount != 4) return DecodeStatus::Corrupt;
      if (header.compression != kCompressionRgb && header.compression != kCompressionRle8 &&
          header.compression != kCompressionRle4) {
        return DecodeStatus::Unsupported;
      }
      break;
    case 16:
    case 24:
    case 32: {
      // Defaults when no masks are given: 5-5-5 for 16-bit, 8-8-8 for 24- and 32-bit, with no
      // alpha mask.
      if (header.bitCount == 16) {
        header.masks[0] = 0x7C00, header.masks[1] = 0x03E0, header.masks[2] = 0x001F;
      } else {
        header.masks[0] = 0xFF0000, header.masks[1] = 0x00FF00, header.masks[2] = 0x0000FF;
      }
      const bool bitfields =
          header.compression == kCompressionBitfields || header.compression == kCompressionAlphaBitfields;
      if (bitfields) {
        if (header.bitCount == 24) return DecodeStatus::Unsupported;
        const unsigned maskCount = header.compression == kCompressionAlphaBitfields ? 4 : 3;
        // The masks sit right after the 40-byte plain part of the header. With a plain 40-byte
        // header they follow it, so afterInfo moves past their 12 or 16 bytes; longer headers hold
        // them inside.
        if (!in.Has(kInfoStart + 40, maskCount * 4)) return DecodeStatus::Corrupt;
        for (unsigned i = 0; i < maskCount; ++i) header.masks[i] = in.U32(kInfoStart + 40 + i * 4);
        if (infoSize >= 56) header.masks[3] = in.U32(kInfoStart + 52);
        if (infoSize == 40) afterInfo += maskCount * 4;
      } else if (header.compression != kCompressionRgb) {
        return DecodeStatus::Unsupported;
      }
      break;
    }
    default:
      return DecodeStatus::Unsupported;
  }

  if (header.bitCount <= 8) {
    // A palette count of 0, or one above what the depth can index, becomes the full 2^bits: a
    // 4-bit file with count 0 needs 16 entries, 64 bytes with 4-byte entries.
    const std::uint32_t maximum = 1u << header.bitCount;
    if (header.paletteCount == 0 || header.paletteCount > maximum) header.paletteCount = maximum;
    header.paletteOffset = afterInfo;
    if (!in.Has(afterInfo, std::size_t{header.paletteCount} * header.paletteEntryBytes)) {
      return DecodeStatus::Corrupt;
    }
  }
  header.pixelOffset = in.U32(10);
  // The pixel data must start after the header and masks and inside the data.
  if (header.pixelOffset < afterInfo || header.pixelOffset >= in.Size()) return DecodeStatus::Corrupt;
  return DecodeStatus::Ok;
}

// Decodes RLE8 or RLE4 data into one palette index per pixel, rows bottom-up.
DecodeStatus DecodeRle(const ByteReader& in, const BmpHeader& header, std::vector<std::uint8_t>& indices) {
  const bool four = header.compression == kCompressionRle4;
  // Zero-filled, so pixels skipped by end-of-line or move codes, or never reached, keep palette
  // index 0.
  indices.assign(std::size_t{header.width} * header.height, 0);
  std::size_t at = header.pixelOffset;
  std::uint32_t x = 0, y = 0;
  auto put = [&](std::uint8_t index) {
    // Pixels past the right or bottom edge are dropped while x still advances, so an overlong run
    // cannot write outside the buffer.
    if (x < header.width && y < header.height) indices[std::size_t{y} * header.width + x] = index;
    ++x;
  };
  while (in.Has(at, 2)) {
    const std::uint8_t count = in.U8(at), value = in.U8(at + 1);
    at += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) {
        // In RLE4 an encoded run alternates the high and low nibble: count 3 with value 0x12 gives
        // indices 1, 2, 1.
        put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return DecodeStatus::Ok;
    } else if (value == 2) {  // move right and up
      if (!in.Has(at, 2)) return DecodeStatus::Corrupt;
      x += in.U8(at);
      y += in.U8(at + 1);
      at += 2;
    } else {  // a literal run of `value` pixels, padded to a 16-bit boundary
      // Literal runs take one byte per pixel in RLE8 and two pixels per byte in RLE4 (5 pixels
      // read 3 bytes); the step past them is then rounded up to an even count, so 3 bytes advance
      // 4.
      const std::size_t bytes = four ? (value + 1u) / 2 : value;
      if (!in.Has(at, bytes)) return DecodeStatus::Corrupt;
      for (unsigned i = 0; i < value; ++i) {
        const std::uint8_t byte = in.U8(at + (four ? i / 2 : i));
        put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
      }
      at += (bytes + 1) & ~std::size_t{1};
    }
    // Once y has passed the last row nothing more can be placed, so decoding stops without needing
    // the end marker.
    if (y >= header.height) return DecodeStatus::Ok;
  }
  // Data that ends without its end marker keeps what was decoded.
  return DecodeStatus::Ok;
}

}  // namespace

DecodeStatus DecodeBmp(const std::uint8_t* data, std::size_t size, Image& out) {
  const ByteReader in(data, size);
  // At least the 14-byte file header and a 12-byte core header are needed; anything not starting
  // with 'BM' is left for other decoders.
  if (size < 26 || data[0] != 'B' || data[1] != 'M') return DecodeStatus::UnknownFormat;
  BmpHeader header;
  if (const DecodeStatus status = ReadHeader(in, header); status != DecodeStatus::Ok) return status;

  const bool runLength = header.compression == kCompressionRle8 || header.compression == kCompressionRle4;
  // File rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, so (72 + 31) / 32 * 4 gives
  // 12 bytes.
  const std::size_t stride = (std::size_t{header.width} * header.bitCount + 31) / 32 * 4;
  // Uncompressed data must hold every row up front; RLE reads check their own bounds.
  if (!runLength && !in.Has(header.pixelOffset, stride * header.height)) return DecodeStatus::Corrupt;

  Surface surface = MakeSurface(header.width, header.height);
  // Bottom-up files store the last picture row first, so file row 0 lands in surface row height -
  // 1.
  auto rowOf = [&](std::uint32_t fileRow) { return header.topDown ? fileRow : header.height - 1 - fileRow; };
  auto setPaletted = [&](std::uint32_t x, std::uint32_t fileRow, std::uint32_t index) {
    std::uint8_t* pixel = surface.PixelAt(x, rowOf(fileRow));
    pixel[3] = 255;
    // An index past the palette leaves the pixel black (the surface starts zeroed) but opaque;
    // entries are stored blue, green, red, so they copy straight across.
    if (index < header.paletteCount) {
      const std::uint8_t* entry = in.At(header.paletteOffset + std::size_t{index} * header.paletteEntryBytes);
      pixel[0] = entry[0], pixel[1] = entry[1], pixel[2] = entry[2];
    }
  };

  if (runLength) {
    // DecodeRle always fills rows bottom-up, so a top-down RLE file is rejected.
    if (header.topDown) return DecodeStatus::Corrupt;
    std::vector<std::uint8_t> indices;
    if (const DecodeStatus status = DecodeRle(in, header, indices); status != DecodeStatus::Ok) return status;
    for (std::uint32_t row = 0; row < header.height; ++row) {
      for (std::uint32_t x = 0; x < header.width; ++x) {
        setPaletted(x, row, indices[std::size_t{row} * header.width + x]);
      }
    }
  } else {
    const ChannelMask red(header.masks[0]), green(header.masks[1]), blue(header.masks[2]), alpha(header.masks[3]);
    for (std::uint32_t row = 0; row < header.height; ++row) {
      const std::uint8_t* line = in.At(header.pixelOffset + stride * row);
      for (std::uint32_t x = 0; x < header.width; ++x) {
        if (header.bitCount <= 8) {
          const std::size_t bit = std::size_t{x} * header.bitCount;
          // The leftmost pixel sits in the highest bits: at 4 bits, x = 1 has bit 4 and shift 8 -
          // 4 - 4 = 0, the low nibble; at 1 bit, x = 0 has shift 7.
          const unsigned shift = 8 - header.bitCount - static_cast<unsigned>(bit % 8);
          setPaletted(x, row, (line[bit / 8] >> shift) & ((1u << header.bitCount) - 1));
          continue;
        }
        const unsigned bytes = header.bitCount / 8;
        std::uint32_t value = 0;
        // Gathers 2, 3 or 4 bytes little-endian into one value for the masks.
        for (unsigned b = 0; b < bytes; ++b) value |= std::uint32_t{line[x * bytes + b]} << (8 * b);
        std::uint8_t* pixel = surface.PixelAt(x, rowOf(row));
        pixel[0] = blue.Extract(value, 0);
        pixel[1] = green.Extract(value, 0);
        pixel[2] = red.Extract(value, 0);
        pixel[3] = alpha.Extract(value, 255);
      }
    }
  }

  out.fileFormat = FileFormat::Bmp;
  // Any alpha mask reports A8R8G8B8; 16-bit reports R5G6B5 only for the 0x07E0 green mask; palette
  // depths and 32-bit without alpha fall to X8R8G8B8.
  if (header.masks[3] != 0) {
    out.sourceFormat = PixelFormat::A8R8G8B8;
  } else if (header.bitCount == 16) {
    out.sourceFormat = header.masks[1] == 0x07E0 ? PixelFormat::R5G6B5 : PixelFormat::X1R5G5B5;
  } else if (header.bitCount == 24) {
    out.sourceFormat = PixelFormat::R8G8B8;
  } else {
    out.sourceFormat = PixelFormat::X8R8G8B8;
  }
  // A bitmap always gives one face with one level.
  out.faceCount = 1;
  out.levelCount = 1;
  out.surfaces.push_back(std::move(surface));
  return DecodeStatus::Ok;
}

}  // namespace d3dx8
