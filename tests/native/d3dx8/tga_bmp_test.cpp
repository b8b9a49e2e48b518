// TGA and BMP decoding from hand-written files.
#include <gtest/gtest.h>

#include "fixtures/picture_fixtures.h"
#include "image_test_support.h"

namespace {

using d3dx8::DecodeStatus;
using d3dx8::PixelFormat;
using d3dx8_fixtures::Append16;
using d3dx8_fixtures::Append32;
using d3dx8_fixtures::Bytes;
using d3dx8_test::Bgra;
using d3dx8_test::PixelOf;

// Writes the 18-byte TGA header: id length 0, colour-map type 1 only when mapLength is non-zero,
// image type, map start, map length, map entry bits, a zero x and y origin as one 32-bit value,
// width, height, bits per pixel and the descriptor. In the descriptor, 0x20 marks rows stored top
// first, 0x10 marks pixels stored right to left, and the low four bits give the alpha bit count.
Bytes TgaHeader(std::uint8_t type, std::uint16_t width, std::uint16_t height, std::uint8_t bits,
                std::uint8_t descriptor, std::uint16_t mapLength = 0, std::uint8_t mapBits = 0) {
  Bytes out = {0, static_cast<std::uint8_t>(mapLength ? 1 : 0), type};
  Append16(out, 0);
  Append16(out, mapLength);
  out.push_back(mapBits);
  Append32(out, 0);  // origin
  Append16(out, width);
  Append16(out, height);
  out.push_back(bits);
  out.push_back(descriptor);
  return out;
}

// Takes a by value, so the caller's buffers are left unchanged and the joined copy is returned.
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One decoding case: the file, the source format the decoder must report, and the expected size
// and pixels.
struct PictureCase {
  const char* name;
  Bytes file;
  PixelFormat format;
  std::uint32_t width, height;
  std::vector<Bgra> pixels;  // row by row, top row first
};

// Pixel i is checked at (i % width, i / width) on the first surface of the decoded image.
void ExpectPicture(const PictureCase& c) {
  SCOPED_TRACE(c.name);
  d3dx8::Image image;
  // ASSERT returns only from this helper, so a case that fails to decode skips its pixel checks
  // while the other cases still run.
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(c.file, image));
  EXPECT_EQ(c.format, image.sourceFormat);
  ASSERT_EQ(c.width, image.Width());
  // The size is asserted before the pixel loop, so a wrong size stops the case before any pixel is
  // looked up.
  ASSERT_EQ(c.height, image.Height());
  for (std::uint32_t i = 0; i < c.pixels.size(); ++i) {
    EXPECT_EQ(c.pixels[i], PixelOf(image.surfaces[0], i % c.width, i / c.width)) << "pixel " << i;
  }
}

TEST(TgaDecoder, ReadsEveryKindOfPixelAndOrigin) {
  // The two pixels of the 2×1 picture MakeTga32 builds; they are expected back unchanged, alpha
  // included.
  const std::uint8_t topDownAlpha[] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Pixel bytes come in B, G, R (and A) order, matching Bgra directly. With descriptor 0 the first
  // stored row is the bottom one. In run-length data, 0x81 repeats the next pixel twice, 0x00
  // introduces one raw pixel, and 0x83 fills four pixels across both rows. In the colour-map case,
  // index 7 lies past the two-entry map and comes out as opaque black. The 16-bit value 0xFC00 is
  // red with its alpha bit set, and 0x001F is blue with alpha 0.
  const PictureCase cases[] = {
      {"24-bit, bottom row first",
       Join(TgaHeader(2, 2, 2, 24, 0), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
       PixelFormat::R8G8B8,
       2,
       2,
       {{7, 8, 9, 255}, {10, 11, 12, 255}, {1, 2, 3, 255}, {4, 5, 6, 255}}},
      {"32-bit with alpha, top row first",
       d3dx8_fixtures::MakeTga32(2, 1, topDownAlpha),
       PixelFormat::A8R8G8B8,
       2,
       1,
       {{1, 2, 3, 4}, {5, 6, 7, 8}}},
      {"32-bit without alpha bits",
       Join(TgaHeader(2, 1, 1, 32, 0x20), {1, 2, 3, 4}),
       PixelFormat::X8R8G8B8,
       1,
       1,
       {{1, 2, 3, 255}}},
      {"right to left",
       Join(TgaHeader(2, 2, 1, 24, 0x30), {1, 1, 1, 2, 2, 2}),
       PixelFormat::R8G8B8,
       2,
       1,
       {{2, 2, 2, 255}, {1, 1, 1, 255}}},
      {"run-length 32-bit",
       Join(TgaHeader(10, 3, 1, 32, 0x28), {0x81, 1, 2, 3, 200, 0x00, 9, 8, 7, 6}),
       PixelFormat::A8R8G8B8,
       3,
       1,
       {{1, 2, 3, 200}, {1, 2, 3, 200}, {9, 8, 7, 6}}},
      {"run across rows",
       Join(TgaHeader(10, 2, 2, 24, 0x20), {0x83, 5, 6, 7}),
       PixelFormat::R8G8B8,
       2,
       2,
       {{5, 6, 7, 255}, {5, 6, 7, 255}, {5, 6, 7, 255}, {5, 6, 7, 255}}},
      {"colour map",
       Join(TgaHeader(1, 3, 1, 8, 0x20, 2, 24), {0, 0, 255, 0, 255, 0, 1, 0, 7}),
       PixelFormat::R8G8B8,
       3,
       1,
       {{0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}}},
      {"grey",
       Join(TgaHeader(3, 2, 1, 8, 0x20), {50, 200}),
       PixelFormat::L8,
       2,
       1,
       {{50, 50, 50, 255}, {200, 200, 200, 255}}},
      {"run-length grey",
       Join(TgaHeader(11, 2, 1, 8, 0x20), {0x81, 77}),
       PixelFormat::L8,
       2,
       1,
       {{77, 77, 77, 255}, {77, 77, 77, 255}}},
      {"16-bit with one alpha bit",
       Join(TgaHeader(2, 2, 1, 16, 0x21), {0x00, 0xFC, 0x1F, 0x00}),
       PixelFormat::A1R5G5B5,
       2,
       1,
       {{0, 0, 255, 255}, {255, 0, 0, 0}}},
      {"true colour passes over an unused 16-bit colour map",
       Join(TgaHeader(2, 1, 1, 24, 0x20, 2, 16), {0xFF, 0x7F, 0xFF, 0x7F, 1, 2, 3}),
       PixelFormat::R8G8B8,
       1,
       1,
       {{1, 2, 3, 255}}},
      {"16-bit colour map",
       Join(TgaHeader(1, 2, 1, 8, 0x20, 2, 16), {0x1F, 0x00, 0xE0, 0x03, 1, 0}),
       PixelFormat::X1R5G5B5,
       2,
       1,
       {{0, 255, 0, 255}, {255, 0, 0, 255}}},
  };
  // Each case is decoded and checked on its own; ExpectPicture's trace names the case that fails.
  for (const PictureCase& c : cases) ExpectPicture(c);
}

TEST(TgaDecoder, RejectsDamagedFiles) {
  struct Bad {
    const char* name;
    Bytes file;
    DecodeStatus status;
  };
  // Corrupt marks data that ends too early. Examples are a run of six pixels (0x85) in a two-pixel
  // picture, a raw pixel with two of its three bytes, and a four-entry colour map given only three
  // bytes even when the picture does not use the map. UnknownFormat marks header values the
  // decoder does not accept, such as 12-bit or 8-bit map entries, image type 5, zero width or 17
  // bits per pixel. TooLarge marks a width of 5000.
  const Bad cases[] = {
      {"pixels cut short", Join(TgaHeader(2, 2, 2, 24, 0), {1, 2, 3}), DecodeStatus::Corrupt},
      {"run past the picture", Join(TgaHeader(10, 2, 1, 24, 0), {0x85, 1, 2, 3}), DecodeStatus::Corrupt},
      {"packets cut short", Join(TgaHeader(10, 2, 1, 24, 0), {0x00, 1, 2}), DecodeStatus::Corrupt},
      {"colour map cut short", Join(TgaHeader(1, 1, 1, 8, 0, 4, 24), {0, 0, 255}), DecodeStatus::Corrupt},
      {"unused colour map cut short", Join(TgaHeader(2, 1, 1, 24, 0, 4, 24), {0, 0, 255}), DecodeStatus::Corrupt},
      {"colour map entries of 12 bits", Join(TgaHeader(1, 1, 1, 8, 0, 1, 12), {0, 0, 0}), DecodeStatus::UnknownFormat},
      // Found by the picture fuzzer: a true-colour file with a colour map of 0-bit entries read
      // one byte past its end.
      {"true colour, colour map of 0-bit entries",
       {0x01, 0x01, 0x02, 0x00, 0x18, 0x00, 0x01, 0x00, 0x00, 0x0f, 0x08, 0x02, 0x00, 0x08, 0x02, 0x00, 0x18, 0x00,
        0x00},
       DecodeStatus::UnknownFormat},
      {"run-length grey, colour map of 0-bit entries",
       {0x00, 0x01, 0x0b, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x02, 0x00, 0xff, 0x0f, 0x00, 0x02, 0x00, 0x08, 0x00},
       DecodeStatus::UnknownFormat},
      {"unknown image type", TgaHeader(5, 1, 1, 24, 0), DecodeStatus::UnknownFormat},
      {"zero width", TgaHeader(2, 0, 1, 24, 0), DecodeStatus::UnknownFormat},
      {"odd pixel size", TgaHeader(2, 1, 1, 17, 0), DecodeStatus::UnknownFormat},
      {"too large", TgaHeader(2, 5000, 1, 24, 0), DecodeStatus::TooLarge},
      // Colour maps of entries without a known size beside true-colour pictures: their
      // conversion read past the file (found by the picture fuzzer).
      {"map of 0-bit entries, 19 bytes",
       {0x01, 0x01, 0x02, 0x00, 0x18, 0x00, 0x01, 0x00, 0x00, 0x0F, 0x08, 0x02, 0x00, 0x08, 0x02, 0x00, 0x18, 0x00,
        0x00},
       DecodeStatus::UnknownFormat},
      {"map of 0-bit entries, 18 bytes",
       {0x00, 0x01, 0x02, 0x00, 0x00, 0x13, 0x2B, 0x00, 0x00, 0xF9, 0xFF, 0xFF, 0xFF, 0x02, 0x08, 0x00, 0x20, 0x00},
       DecodeStatus::UnknownFormat},
      {"map of 8-bit entries", Join(TgaHeader(2, 1, 1, 24, 0, 2, 8), {1, 2, 0, 0, 255}), DecodeStatus::UnknownFormat},
  };
  for (const Bad& c : cases) {
    d3dx8::Image image;
    // Each case decodes into a fresh Image, so nothing left over from an earlier case affects the
    // result.
    EXPECT_EQ(c.status, d3dx8_test::Decode(c.file, image)) << c.name;
  }
}

// A bitmap with a 40-byte info header; `extra` (masks, palette) lies between header and pixels.
Bytes Bmp(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression, std::uint32_t colours,
          const Bytes& extra, const Bytes& pixels) {
  // The file size is the 14-byte file header plus the 40-byte info header (54 bytes), plus the
  // extra bytes and the pixels.
  Bytes out = {'B', 'M'};
  Append32(out, static_cast<std::uint32_t>(54 + extra.size() + pixels.size()));
  Append32(out, 0);
  // The pixel offset skips the headers and the extra bytes, so the palette or masks must be
  // exactly the bytes between them.
  Append32(out, static_cast<std::uint32_t>(54 + extra.size()));
  Append32(out, 40);
  Append32(out, static_cast<std::uint32_t>(width));
  // A negative height makes the rows run top down; a positive height makes them run bottom up.
  Append32(out, static_cast<std::uint32_t>(height));
  Append16(out, 1);
  Append16(out, bits);
  // 0 means no compression, 1 RLE8, 2 RLE4, 3 bit-field masks and 4 an embedded JPEG.
  Append32(out, compression);
  Append32(out, static_cast<std::uint32_t>(pixels.size()));
  Append32(out, 2835);
  Append32(out, 2835);
  // A colour count of 0 means the full palette for the bit depth, for example 256 entries for 8
  // bits.
  Append32(out, colours);
  Append32(out, 0);
  return Join(Join(out, extra), pixels);
}

// A bitmap with the 12-byte core header, two pixels wide and one high: its palette entries
// have 3 bytes.
Bytes CoreBmp(std::uint16_t bits, const Bytes& palette, const Bytes& pixels) {
  Bytes out = {'B', 'M'};
  // Uses 14 + 12 = 26 bytes of headers, and the width, height, planes and bit count are 16-bit
  // fields in this header.
  Append32(out, static_cast<std::uint32_t>(26 + palette.size() + pixels.size()));
  Append32(out, 0);
  Append32(out, static_cast<std::uint32_t>(26 + palette.size()));
  Append32(out, 12);
  Append16(out, 2);
  Append16(out, 1);
  Append16(out, 1);
  Append16(out, bits);
  return Join(Join(out, palette), pixels);
}

// The palette maps index 0 to red and index 1 to blue. The expected pixels are in Bgra order, so
// {255,0,0,255} is blue.
TEST(BmpDecoder, ReadsEveryPixelLayout) {
  const Bytes redBlue = {0, 0, 255, 0, 255, 0, 0, 0};  // palette: red, blue
  // Red, green and blue masks 0xF800, 0x07E0 and 0x001F, each as a little-endian 32-bit value.
  const Bytes masks565 = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
  // Rows are padded to a multiple of 4 bytes. Index 5 lies past the palette and gives opaque
  // black. Bits and nibbles are read high first, so 0xA0 gives 1,0,1. In RLE8 the rows are bottom
  // up: "4,1" fills the bottom row with blue, "0,0" ends the line, "0,3" is a literal run of 0,1,0
  // padded to an even length, and "0,1" ends the bitmap. In RLE4, "3,0x10" alternates nibbles 1
  // and 0 over three pixels.
  const PictureCase cases[] = {
      {"24-bit, bottom-up, padded rows",
       Bmp(2, 2, 24, 0, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}),
       PixelFormat::R8G8B8,
       2,
       2,
       {{7, 8, 9, 255}, {10, 11, 12, 255}, {1, 2, 3, 255}, {4, 5, 6, 255}}},
      {"32-bit, top-down",
       Bmp(1, -2, 32, 0, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}),
       PixelFormat::X8R8G8B8,
       1,
       2,
       {{1, 2, 3, 255}, {4, 5, 6, 255}}},
      {"8-bit palette",
       Bmp(4, 1, 8, 0, 2, redBlue, {1, 0, 1, 5}),
       PixelFormat::X8R8G8B8,
       4,
       1,
       {{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}}},
      {"1-bit palette",
       Bmp(3, 1, 1, 0, 2, redBlue, {0xA0, 0, 0, 0}),
       PixelFormat::X8R8G8B8,
       3,
       1,
       {{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}}},
      {"4-bit palette",
       Bmp(3, 1, 4, 0, 2, redBlue, {0x10, 0x10, 0, 0}),
       PixelFormat::X8R8G8B8,
       3,
       1,
       {{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}}},
      {"RLE8",
       Bmp(4, 2, 8, 1, 2, redBlue, {4, 1, 0, 0, 0, 3, 0, 1, 0, 0, 1, 1, 0, 1}),
       PixelFormat::X8R8G8B8,
       4,
       2,
       {{0, 0, 255, 255},
        {255, 0, 0, 255},
        {0, 0, 255, 255},
        {255, 0, 0, 255},
        {255, 0, 0, 255},
        {255, 0, 0, 255},
        {255, 0, 0, 255},
        {255, 0, 0, 255}}},
      {"RLE4",
       Bmp(3, 1, 4, 2, 2, redBlue, {3, 0x10, 0, 1}),
       PixelFormat::X8R8G8B8,
       3,
       1,
       {{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}}},
      {"16-bit 565 bit fields",
       Bmp(2, 1, 16, 3, 0, masks565, {0x00, 0xF8, 0x1F, 0x00}),
       PixelFormat::R5G6B5,
       2,
       1,
       {{0, 0, 255, 255}, {255, 0, 0, 255}}},
      {"16-bit default 555",
       Bmp(1, 1, 16, 0, 0, {}, {0xE0, 0x03, 0, 0}),
       PixelFormat::X1R5G5B5,
       1,
       1,
       {{0, 255, 0, 255}}},
      {"core header, palette of 3-byte entries",
       CoreBmp(1, {0, 0, 255, 255, 0, 0}, {0x40, 0, 0, 0}),
       PixelFormat::X8R8G8B8,
       2,
       1,
       {{0, 0, 255, 255}, {255, 0, 0, 255}}},
  };
  // Each layout goes through the same checks as the TGA cases.
  for (const PictureCase& c : cases) ExpectPicture(c);
}

TEST(BmpDecoder, RejectsDamagedFiles) {
  struct Bad {
    const char* name;
    Bytes file;
    DecodeStatus status;
  };
  Bytes offsetPastEnd = Bmp(1, 1, 24, 0, 0, {}, {1, 2, 3, 0});
  // Bytes 10 to 13 hold the pixel offset. A low byte of 0xFF points past the end of the 58-byte
  // file.
  offsetPastEnd[10] = 0xFF;
  // A zero width is Corrupt here, where the TGA decoder reports UnknownFormat. RLE8 is refused on
  // a 4-bit bitmap. A literal run of 4 is given one index byte. A count of 200 colours needs 800
  // palette bytes. A count of 0 on 8 bits needs 1024 bytes and gets 200. A core palette has one
  // 3-byte entry and a spare byte for two colours. The last file stops inside the 40-byte info
  // header it declares.
  const Bad cases[] = {
      {"pixels cut short", Bmp(2, 2, 24, 0, 0, {}, {1, 2, 3}), DecodeStatus::Corrupt},
      {"pixel offset past the end", offsetPastEnd, DecodeStatus::Corrupt},
      {"zero width", Bmp(0, 1, 24, 0, 0, {}, {0, 0, 0, 0}), DecodeStatus::Corrupt},
      {"7 bits per pixel", Bmp(1, 1, 7, 0, 0, {}, {0, 0, 0, 0}), DecodeStatus::Unsupported},
      {"embedded JPEG", Bmp(1, 1, 24, 4, 0, {}, {0, 0, 0, 0}), DecodeStatus::Unsupported},
      {"RLE8 on a 4-bit bitmap", Bmp(1, 1, 4, 1, 2, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1}), DecodeStatus::Corrupt},
      {"RLE literal run cut short", Bmp(4, 1, 8, 1, 2, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 4, 1}), DecodeStatus::Corrupt},
      {"palette cut short", Bmp(1, 1, 8, 0, 200, {}, {0, 0, 0, 0}), DecodeStatus::Corrupt},
      {"full palette of an 8-bit bitmap cut short", Bmp(1, 1, 8, 0, 0, Bytes(200, 0), {0, 0, 0, 0}),
       DecodeStatus::Corrupt},
      {"core header palette cut short", CoreBmp(1, {0, 0, 255, 255}, {}), DecodeStatus::Corrupt},
      {"too wide", Bmp(100000, 1, 24, 0, 0, {}, {0, 0, 0, 0}), DecodeStatus::TooLarge},
      {"header cut short", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
       DecodeStatus::Corrupt},
  };
  for (const Bad& c : cases) {
    d3dx8::Image image;
    EXPECT_EQ(c.status, d3dx8_test::Decode(c.file, image)) << c.name;
  }
}

}  // namespace
