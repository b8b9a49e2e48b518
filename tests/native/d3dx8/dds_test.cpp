// DDS decoding: uncompressed and DXT formats, mip levels and cube faces.
#include <gtest/gtest.h>

#include "fixtures/picture_fixtures.h"
#include "image_test_support.h"

namespace {

using d3dx8::DecodeStatus;
using d3dx8::FileFormat;
using d3dx8::PixelFormat;
using d3dx8_fixtures::Append16;
using d3dx8_fixtures::Append32;
using d3dx8_fixtures::Bytes;
using d3dx8_fixtures::DdsLayout;
using d3dx8_fixtures::FourCc;
using d3dx8_test::Bgra;
using d3dx8_test::PixelOf;

// Appends the four bytes of colour once per pixel, in the order given, which is the byte order
// PixelOf hands back for uncompressed 32-bit data.
void AppendSolid(Bytes& file, std::uint32_t pixels, Bgra colour) {
  for (std::uint32_t i = 0; i < pixels; ++i) file.insert(file.end(), colour.begin(), colour.end());
}

// Levels follow one another in the file: 16 pixels at 4 x 4, then 4 at 2 x 2, then 1 at 1 x 1.
// Each level is solid in its own colour, so a level read from the wrong offset shows.
TEST(DdsDecoder, UncompressedPictureWithItsMipLevels) {
  DdsLayout layout;
  layout.width = layout.height = 4;
  layout.mipCount = 3;
  // Only size and mip count are set; with the rest of the layout at its defaults the decoder
  // reports A8R8G8B8, as checked below.
  Bytes file = d3dx8_fixtures::MakeDdsHeader(layout);
  AppendSolid(file, 16, {10, 20, 30, 40});
  AppendSolid(file, 4, {50, 60, 70, 80});
  AppendSolid(file, 1, {90, 100, 110, 120});
  d3dx8::Image image;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(file, image));
  EXPECT_EQ(FileFormat::Dds, image.fileFormat);
  EXPECT_EQ(PixelFormat::A8R8G8B8, image.sourceFormat);
  EXPECT_FALSE(image.cube);
  ASSERT_EQ(3u, image.levelCount);
  ASSERT_EQ(3u, image.surfaces.size());
  EXPECT_EQ(2u, image.At(0, 1).width);
  EXPECT_EQ(1u, image.At(0, 2).height);
  EXPECT_EQ((Bgra{10, 20, 30, 40}), PixelOf(image.At(0, 0), 3, 3));
  EXPECT_EQ((Bgra{50, 60, 70, 80}), PixelOf(image.At(0, 1), 1, 1));
  EXPECT_EQ((Bgra{90, 100, 110, 120}), PixelOf(image.At(0, 2), 0, 0));
  // Uncompressed data leaves the compressed blocks empty; only DXT data fills them.
  EXPECT_TRUE(image.compressed.empty());
}

TEST(DdsDecoder, SixteenBitMasksAndMipCountBeyondTheChain) {
  DdsLayout layout;
  layout.width = 2;
  layout.height = 1;
  layout.mipCount = 9;  // more than a 2 x 1 chain has: two levels are read
  layout.bitCount = 16;
  // The masks describe 5-6-5 red, green and blue with no alpha bits, so each pixel is two bytes
  // and alpha comes out as 255.
  layout.masks[0] = 0xF800, layout.masks[1] = 0x07E0, layout.masks[2] = 0x001F, layout.masks[3] = 0;
  Bytes file = d3dx8_fixtures::MakeDdsHeader(layout);
  // Level 0 is 2 x 1 and level 1 is 1 x 1, three 16-bit pixels in all: pure red, pure blue, then
  // pure green for the second level.
  Append16(file, 0xF800);
  Append16(file, 0x001F);
  Append16(file, 0x07E0);
  d3dx8::Image image;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(file, image));
  EXPECT_EQ(PixelFormat::R5G6B5, image.sourceFormat);
  ASSERT_EQ(2u, image.levelCount);
  // Red 0xF800 widens to 255 in the third byte, the red slot of Bgra, and blue 0x001F to 255 in
  // the first.
  EXPECT_EQ((Bgra{0, 0, 255, 255}), PixelOf(image.At(0, 0), 0, 0));
  EXPECT_EQ((Bgra{255, 0, 0, 255}), PixelOf(image.At(0, 0), 1, 0));
  EXPECT_EQ((Bgra{0, 255, 0, 255}), PixelOf(image.At(0, 1), 0, 0));
}

// One 4 x 4 block: colours c0 and c1 and the sixteen 2-bit indices (pixel 0 in the low bits).
Bytes ColourBlock(std::uint16_t c0, std::uint16_t c1, std::uint32_t indices) {
  // Eight bytes per DXT colour block: c0, c1, then the 32-bit index word.
  Bytes block;
  Append16(block, c0);
  Append16(block, c1);
  Append32(block, indices);
  return block;
}

// A DDS header with only size and four-character code set, the blocks appended as given; no mip
// count is set and the tests read level 0 only.
Bytes DxtFile(std::uint32_t fourCc, std::uint32_t width, std::uint32_t height, const Bytes& blocks) {
  DdsLayout layout;
  layout.width = width;
  layout.height = height;
  layout.fourCc = fourCc;
  Bytes file = d3dx8_fixtures::MakeDdsHeader(layout);
  file.insert(file.end(), blocks.begin(), blocks.end());
  return file;
}

TEST(DdsDecoder, Dxt1FourColourAndTransparentModes) {
  // Red over blue (c0 > c1): indices 0, 1, 2, 3 in the first row.
  const Bytes opaque = ColourBlock(0xF800, 0x001F, 0xE4);
  d3dx8::Image image;
  // The indices 0xE4 are binary 11 10 01 00: pixels 0 to 3 of the first row take indices 0, 1, 2,
  // 3, and every other pixel takes index 0, which is c0.
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(DxtFile(FourCc('D', 'X', 'T', '1'), 4, 4, opaque), image));
  EXPECT_EQ(PixelFormat::Dxt1, image.sourceFormat);
  const d3dx8::Surface& s = image.At(0, 0);
  EXPECT_EQ((Bgra{0, 0, 255, 255}), PixelOf(s, 0, 0));
  EXPECT_EQ((Bgra{255, 0, 0, 255}), PixelOf(s, 1, 0));
  // Index 2 is two thirds c0 and one third c1: red 2 x 255 / 3 = 170 and blue 255 / 3 = 85. Index
  // 3 is the reverse.
  EXPECT_EQ((Bgra{85, 0, 170, 255}), PixelOf(s, 2, 0));
  EXPECT_EQ((Bgra{170, 0, 85, 255}), PixelOf(s, 3, 0));
  EXPECT_EQ((Bgra{0, 0, 255, 255}), PixelOf(s, 3, 3));
  // The block is also kept unchanged, one entry for the one level.
  ASSERT_EQ(1u, image.compressed.size());
  EXPECT_EQ(opaque, image.compressed[0]);

  // Blue first (c0 <= c1): index 2 is the mean, index 3 transparent black.
  const Bytes punched = ColourBlock(0x001F, 0xF800, 0xE4);
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(DxtFile(FourCc('D', 'X', 'T', '1'), 4, 4, punched), image));
  // The mean of 255 and 0 comes out as 127, rounded down, in red and blue alike; index 3 clears
  // alpha as well.
  EXPECT_EQ((Bgra{127, 0, 127, 255}), PixelOf(image.At(0, 0), 2, 0));
  EXPECT_EQ((Bgra{0, 0, 0, 0}), PixelOf(image.At(0, 0), 3, 0));
}

TEST(DdsDecoder, Dxt3ExplicitAlpha) {
  // The first eight bytes hold 4-bit alphas with pixel 0 in the low nibble: 0x0F gives pixels 0
  // and 1 the values 15 and 0, and 0x08 gives pixel 2 the value 8.
  Bytes block = {0x0F, 0x08, 0, 0, 0, 0, 0, 0};  // alpha 15, 0, 8 for pixels 0..2
  // White over black with all indices 0 makes every pixel white, so only alpha differs.
  const Bytes colour = ColourBlock(0xFFFF, 0x0000, 0);
  block.insert(block.end(), colour.begin(), colour.end());
  d3dx8::Image image;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(DxtFile(FourCc('D', 'X', 'T', '3'), 4, 4, block), image));
  EXPECT_EQ(PixelFormat::Dxt3, image.sourceFormat);
  EXPECT_EQ((Bgra{255, 255, 255, 255}), PixelOf(image.At(0, 0), 0, 0));
  EXPECT_EQ(0, PixelOf(image.At(0, 0), 1, 0)[3]);
  // A 4-bit alpha widens by a factor of 17: 15 becomes 255 and 8 becomes 136.
  EXPECT_EQ(136, PixelOf(image.At(0, 0), 2, 0)[3]);
}

TEST(DdsDecoder, Dxt5InterpolatedAlphaInBothModes) {
  struct Case {
    std::uint8_t a0, a1;
    std::uint64_t codes;  // 3 bits per pixel, pixels 0..3
    std::uint8_t expected[4];
  };
  // With a0 > a1, codes 2 to 7 blend: code 2 is (6 x 200 + 100) / 7 = 185 and code 7 is (200 + 6 x
  // 100) / 7 = 114, both rounded down. With a0 <= a1, codes 2 to 5 blend, 6 is 0 and 7 is 255;
  // code 2 is (4 x 50 + 150) / 5 = 70. Code 1 is a1 in both modes.
  const Case cases[] = {
      {200, 100, 0 | 1 << 3 | 2 << 6 | 7 << 9, {200, 100, 185, 114}},  // eight values
      {50, 150, 6 | 7 << 3 | 2 << 6 | 1 << 9, {0, 255, 70, 150}},      // six values, 0 and 255
  };
  for (const Case& c : cases) {
    Bytes block = {c.a0, c.a1};
    // The 48 code bits follow the two endpoint bytes as six bytes, lowest byte first.
    for (int i = 0; i < 6; ++i) block.push_back(static_cast<std::uint8_t>(c.codes >> (8 * i)));
    // Pure green over black with indices 0 makes every pixel green, checked together with its
    // alpha below.
    const Bytes colour = ColourBlock(0x07E0, 0x0000, 0);
    block.insert(block.end(), colour.begin(), colour.end());
    d3dx8::Image image;
    ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(DxtFile(FourCc('D', 'X', 'T', '5'), 4, 4, block), image));
    for (std::uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(c.expected[x], PixelOf(image.At(0, 0), x, 0)[3]) << "a0 " << int{c.a0} << " pixel " << x;
    }
    EXPECT_EQ((Bgra{0, 255, 0, c.expected[0]}), PixelOf(image.At(0, 0), 0, 0));
  }
}

// The blocks cover ceil(5 / 4) = 2 by ceil(3 / 4) = 1, and the surface keeps width 5, not the 8
// the blocks span.
TEST(DdsDecoder, DxtPictureSmallerThanABlockUsesWholeBlocks) {
  // 5 x 3 needs 2 x 1 blocks: the left one red, the right one blue.
  Bytes blocks = ColourBlock(0xF800, 0xF800, 0);
  const Bytes blue = ColourBlock(0x001F, 0x001F, 0);
  blocks.insert(blocks.end(), blue.begin(), blue.end());
  d3dx8::Image image;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(DxtFile(FourCc('D', 'X', 'T', '1'), 5, 3, blocks), image));
  ASSERT_EQ(5u, image.Width());
  // Pixel (3, 2) is in the last column of the left block and (4, 0) in the first column of the
  // right one, so a wrong block stride shows here.
  EXPECT_EQ((Bgra{0, 0, 255, 255}), PixelOf(image.At(0, 0), 3, 2));
  EXPECT_EQ((Bgra{255, 0, 0, 255}), PixelOf(image.At(0, 0), 4, 0));
}

// The data runs face after face, each face with all its levels: 4 pixels of level 0, then 1 of
// level 1. At takes the face first, then the level.
TEST(DdsDecoder, CubeMapFacesComeInFileOrderWithTheirLevels) {
  DdsLayout layout;
  layout.width = layout.height = 2;
  layout.mipCount = 2;
  layout.cube = true;
  Bytes file = d3dx8_fixtures::MakeDdsHeader(layout);
  for (std::uint8_t face = 0; face < 6; ++face) {
    // The colour carries the face number, and the second byte also marks the level, so a face or
    // level read out of place differs.
    AppendSolid(file, 4, {face, static_cast<std::uint8_t>(face * 10), 0, 255});
    AppendSolid(file, 1, {face, 99, 0, 255});
  }
  d3dx8::Image image;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(file, image));
  EXPECT_TRUE(image.cube);
  ASSERT_EQ(6u, image.faceCount);
  ASSERT_EQ(2u, image.levelCount);
  for (std::uint8_t face = 0; face < 6; ++face) {
    EXPECT_EQ((Bgra{face, static_cast<std::uint8_t>(face * 10), 0, 255}), PixelOf(image.At(face, 0), 1, 1));
    EXPECT_EQ((Bgra{face, 99, 0, 255}), PixelOf(image.At(face, 1), 0, 0));
  }
}

TEST(DdsDecoder, RejectsDamagedOrUnsupportedFiles) {
  DdsLayout cube;
  cube.width = cube.height = 1;
  cube.cube = true;
  // Copies of a 1 x 1 cube that each break one rule.
  DdsLayout partialCube = cube;
  partialCube.cubeFaces = 0x7C00;  // -Z missing
  DdsLayout flatCube = cube;
  flatCube.width = 2;
  DdsLayout ati2;
  ati2.width = ati2.height = 4;
  ati2.fourCc = FourCc('A', 'T', 'I', '2');
  DdsLayout plain;
  plain.width = plain.height = 2;
  Bytes wrongHeaderSize = d3dx8_fixtures::MakeDdsHeader(plain);
  // Offset 4 holds the header's own size, shown as 124 in the last case; 100 must be refused as
  // Corrupt even with the pixel data in place.
  wrongHeaderSize[4] = 100;
  AppendSolid(wrongHeaderSize, 4, {0, 0, 0, 0});
  // A 2 x 1 cube: six faces of 2 pixels make the 12 appended pixels, so only the shape is wrong.
  Bytes wideCube = d3dx8_fixtures::MakeDdsHeader(flatCube);
  AppendSolid(wideCube, 12, {0, 0, 0, 0});
  struct Bad {
    const char* name;
    Bytes file;
    DecodeStatus status;
  };
  // One DXT5 block is 16 bytes, so 15 is a byte short. The ATI2 header has no data after it, yet
  // Unsupported is expected, so the format must be refused before the length is checked.
  const Bad cases[] = {
      {"pixels cut short",
       [&] {
         Bytes f = d3dx8_fixtures::MakeDdsHeader(plain);
         // A 2 x 2 picture needs four pixels; three leave it 4 bytes short.
         AppendSolid(f, 3, {});
         return f;
       }(),
       DecodeStatus::Corrupt},
      {"blocks cut short", DxtFile(FourCc('D', 'X', 'T', '5'), 4, 4, Bytes(15, 0)), DecodeStatus::Corrupt},
      {"cube with five faces",
       [&] {
         Bytes f = d3dx8_fixtures::MakeDdsHeader(partialCube);
         // Six pixels are enough data for six faces, so the missing face flag alone must cause the
         // refusal.
         AppendSolid(f, 6, {});
         return f;
       }(),
       DecodeStatus::Unsupported},
      {"cube that is not square", wideCube, DecodeStatus::Unsupported},
      {"unknown block format", d3dx8_fixtures::MakeDdsHeader(ati2), DecodeStatus::Unsupported},
      {"wrong header size", wrongHeaderSize, DecodeStatus::Corrupt},
      // Palette-indexed surfaces are not read: no palette path can read past the data.
      {"8-bit palette indexed",
       [&] {
         DdsLayout paletted = plain;
         paletted.bitCount = 8;
         Bytes f = d3dx8_fixtures::MakeDdsHeader(paletted);
         f[80] = 0x20;  // the pixel format's flags: palette-indexed, 8 bits
         // 256 four-byte entries and four bytes more, so the length alone cannot cause the
         // refusal.
         f.insert(f.end(), 256 * 4 + 4, 0);
         return f;
       }(),
       DecodeStatus::Unsupported},
      {"header cut short", Bytes{'D', 'D', 'S', ' ', 124, 0, 0, 0}, DecodeStatus::Corrupt},
  };
  for (const Bad& c : cases) {
    d3dx8::Image image;
    EXPECT_EQ(c.status, d3dx8_test::Decode(c.file, image)) << c.name;
    // Every failing case must leave no surfaces behind, whatever stage finds the fault.
    EXPECT_TRUE(image.surfaces.empty()) << c.name;
  }
}

}  // namespace
