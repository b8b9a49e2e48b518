// Truevision TGA: colour-mapped, true-colour and grey pictures, uncompressed or run-length
// encoded; 8, 15/16, 24 and 32 bits; the alpha channel is kept; either origin.
#include <utility>

#include "byte_reader.h"
#include "d3dx8/image.h"

namespace d3dx8 {
namespace {

// The fixed header in front of the optional ID field.
constexpr std::size_t kHeaderSize = 18;

struct TgaHeader {
  std::uint8_t idLength;
  std::uint8_t colourMapType;
  std::uint8_t imageType;
  std::uint16_t mapFirst;
  std::uint16_t mapLength;
  std::uint8_t mapEntryBits;
  std::uint16_t width;
  std::uint16_t height;
  std::uint8_t pixelBits;
  std::uint8_t descriptor;

  // The descriptor's low 4 bits give the alpha depth, bit 4 mirrors columns and bit 5 puts the
  // first row at the top.
  unsigned AlphaBits() const { return descriptor & 0x0F; }
  bool RightToLeft() const { return (descriptor & 0x10) != 0; }
  bool TopDown() const { return (descriptor & 0x20) != 0; }
  unsigned BaseType() const { return imageType & 0x07; }  // 1 mapped, 2 true colour, 3 grey
  bool Rle() const { return (imageType & 0x08) != 0; }
};

// One stored pixel value (1 to 4 bytes) to B G R A.
void ConvertColour(const std::uint8_t* bytes, unsigned bits, bool keepAlpha, std::uint8_t* pixel) {
  switch (bits) {
    case 15:
    case 16: {
      // Blue is in the low 5 bits and red in bits 10 to 14; bit 15 is used as alpha only for
      // 16-bit values with keepAlpha.
      const unsigned value = bytes[0] | bytes[1] << 8;
      pixel[0] = ExpandBits(value & 0x1F, 5);
      pixel[1] = ExpandBits((value >> 5) & 0x1F, 5);
      pixel[2] = ExpandBits((value >> 10) & 0x1F, 5);
      pixel[3] = (bits == 16 && keepAlpha) ? ((value & 0x8000) ? 255 : 0) : 255;
      break;
    }
    case 24:
      pixel[0] = bytes[0], pixel[1] = bytes[1], pixel[2] = bytes[2], pixel[3] = 255;
      break;
    case 32:
      pixel[0] = bytes[0], pixel[1] = bytes[1], pixel[2] = bytes[2];
      pixel[3] = keepAlpha ? bytes[3] : 255;
      break;
    default:  // 8-bit grey; the header check lets no other size through
      pixel[0] = pixel[1] = pixel[2] = bytes[0], pixel[3] = 255;
      break;
  }
}

bool ValidMapEntryBits(unsigned bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// A failed check makes DecodeTga answer UnknownFormat; with no signature, these checks are all
// that set a TGA file apart.
bool ValidHeader(const TgaHeader& h) {
  if (h.colourMapType > 1) return false;
  // A colour map, also one that a true-colour or grey picture carries unused, has entries of
  // a size that ConvertColour reads; any other size is no TGA file.
  if (h.colourMapType == 1 && !ValidMapEntryBits(h.mapEntryBits)) return false;
  const unsigned type = h.BaseType();
  // Only bits 0, 1 and 3 may be set, and the base type must be 1 to 3. That admits types 1 to 3
  // and their run-length forms 9 to 11.
  if ((h.imageType & ~0x0Bu) != 0 || type < 1 || type > 3) return false;
  if (h.width == 0 || h.height == 0) return false;
  // A colour-mapped picture needs a map and 8-bit indices; a grey picture needs 8-bit values.
  if (type == 1) {
    if (h.colourMapType != 1 || h.pixelBits != 8) return false;
  } else if (type == 2) {
    if (h.pixelBits != 15 && h.pixelBits != 16 && h.pixelBits != 24 && h.pixelBits != 32) return false;
  } else if (h.pixelBits != 8) {
    return false;
  }
  return true;
}

}  // namespace

DecodeStatus DecodeTga(const std::uint8_t* data, std::size_t size, Image& out) {
  const ByteReader in(data, size);
  if (size < kHeaderSize) return DecodeStatus::UnknownFormat;
  const TgaHeader h{in.U8(0), in.U8(1),   in.U8(2),   in.U16(3), in.U16(5),
                    in.U8(7), in.U16(12), in.U16(14), in.U8(16), in.U8(17)};
  if (!ValidHeader(h)) return DecodeStatus::UnknownFormat;
  if (h.width > kMaxImageDimension || h.height > kMaxImageDimension) return DecodeStatus::TooLarge;

  // A 32-bit file whose descriptor declares no alpha bits is decoded opaque.
  const bool keepAlpha = h.AlphaBits() > 0;
  // Skips the ID field.
  std::size_t at = kHeaderSize + h.idLength;
  // The colour map: converted once for a colour-mapped picture, passed over in the others.
  std::vector<std::uint8_t> map;
  if (h.colourMapType == 1) {
    // Whole bytes per entry: 15 or 16 bits take 2, 24 take 3, 32 take 4.
    const unsigned entryBytes = (h.mapEntryBits + 7u) / 8;
    const std::size_t mapBytes = std::size_t{h.mapLength} * entryBytes;
    if (!in.Has(at, mapBytes)) return DecodeStatus::Corrupt;
    if (h.BaseType() == 1) {
      map.resize(std::size_t{h.mapLength} * 4);
      for (unsigned i = 0; i < h.mapLength; ++i) {
        ConvertColour(in.At(at + std::size_t{i} * entryBytes), h.mapEntryBits, keepAlpha, &map[std::size_t{i} * 4]);
      }
    }
    at += mapBytes;
  }

  const unsigned pixelBytes = (h.pixelBits + 7u) / 8;
  const std::size_t pixelCount = std::size_t{h.width} * h.height;
  // Uncompressed data is checked in full here; run-length data is checked packet by packet below.
  if (!h.Rle() && !in.Has(at, pixelCount * pixelBytes)) return DecodeStatus::Corrupt;
  Surface surface = MakeSurface(h.width, h.height);
  // Turns a pixel's place in file order into surface coordinates. Without the top-down bit the
  // file's first row is the bottom one: at height 4 it lands in row 3.
  auto store = [&](std::size_t index, const std::uint8_t* bytes) {
    const std::uint32_t fileX = static_cast<std::uint32_t>(index % h.width);
    const std::uint32_t fileY = static_cast<std::uint32_t>(index / h.width);
    const std::uint32_t x = h.RightToLeft() ? h.width - 1 - fileX : fileX;
    const std::uint32_t y = h.TopDown() ? fileY : h.height - 1 - fileY;
    std::uint8_t* pixel = surface.PixelAt(x, y);
    if (h.BaseType() == 1) {
      const unsigned entry = bytes[0];
      // An index outside [mapFirst, mapFirst + mapLength) becomes opaque black.
      if (entry >= h.mapFirst && entry - h.mapFirst < h.mapLength) {
        const std::uint8_t* colour = &map[std::size_t{entry - h.mapFirst} * 4];
        pixel[0] = colour[0], pixel[1] = colour[1], pixel[2] = colour[2], pixel[3] = colour[3];
      } else {
        pixel[0] = pixel[1] = pixel[2] = 0, pixel[3] = 255;
      }
    } else {
      ConvertColour(bytes, h.pixelBits, keepAlpha, pixel);
    }
  };

  if (!h.Rle()) {
    for (std::size_t i = 0; i < pixelCount; ++i) store(i, in.At(at + i * pixelBytes));
  } else {
    std::size_t written = 0;
    while (written < pixelCount) {
      if (!in.Has(at, 1)) return DecodeStatus::Corrupt;
      const std::uint8_t packet = in.U8(at++);
      // The low 7 bits plus one give 1 to 128 pixels: 0x83 repeats one value 4 times.
      const std::size_t count = (packet & 0x7Fu) + 1;
      // A packet that would run past the last pixel makes the file corrupt.
      if (count > pixelCount - written) return DecodeStatus::Corrupt;
      if (packet & 0x80) {  // one value repeated
        if (!in.Has(at, pixelBytes)) return DecodeStatus::Corrupt;
        for (std::size_t i = 0; i < count; ++i) store(written++, in.At(at));
        at += pixelBytes;
      } else {  // count literal values
        if (!in.Has(at, count * pixelBytes)) return DecodeStatus::Corrupt;
        for (std::size_t i = 0; i < count; ++i) store(written++, in.At(at + i * pixelBytes));
        at += count * pixelBytes;
      }
    }
  }

  out.fileFormat = FileFormat::Tga;
  // A colour-mapped picture reports the format of its map entries; grey pictures report L8
  // whatever their bits.
  const unsigned bits = h.BaseType() == 1 ? h.mapEntryBits : h.pixelBits;
  if (h.BaseType() == 3) {
    out.sourceFormat = PixelFormat::L8;
  } else if (bits == 32) {
    out.sourceFormat = keepAlpha ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
  } else if (bits == 24) {
    out.sourceFormat = PixelFormat::R8G8B8;
  } else {
    // Reached by 15- and 16-bit values; only 16 bits with declared alpha get A1R5G5B5.
    out.sourceFormat = (bits == 16 && keepAlpha) ? PixelFormat::A1R5G5B5 : PixelFormat::X1R5G5B5;
  }
  out.faceCount = 1;
  out.levelCount = 1;
  out.surfaces.push_back(std::move(surface));
  return DecodeStatus::Ok;
}

}  // namespace d3dx8
