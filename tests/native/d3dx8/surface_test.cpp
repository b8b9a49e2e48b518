// Mip chains, resampling, colour key and writing surfaces in texture formats.
#include <gtest/gtest.h>

#include <cstdlib>

#include "image_test_support.h"

namespace {

using d3dx8::PixelFormat;
using d3dx8::Surface;
using d3dx8_test::Bgra;
using d3dx8_test::PixelOf;
using d3dx8_test::SolidSurface;

// Copies pixel i of the list into bytes 4i to 4i+3 of the surface's buffer, channel by channel in
// Bgra order. The list is expected to hold width × height entries, top row first, so that each one
// lands inside the buffer.
Surface FromPixels(std::uint32_t width, std::uint32_t height, const std::vector<Bgra>& pixels) {
  Surface surface = d3dx8::MakeSurface(width, height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    for (int k = 0; k < 4; ++k) surface.pixels[i * 4 + k] = pixels[i][k];
  }
  return surface;
}

// The level count is one more than the number of halvings that take the larger side to 1. For
// example, 5×3 goes 5, 2, 1, which is 3 levels, and 1024×768 needs ten halvings of 1024, which is
// 11 levels.
TEST(MipChain, FullCountReachesOneByOne) {
  const struct {
    std::uint32_t width, height, levels;
  } cases[] = {{1, 1, 1}, {2, 1, 2}, {256, 64, 9}, {5, 3, 3}, {1024, 768, 11}, {4096, 4096, 13}};
  // The streamed size names the failing case, because the loop would otherwise report every
  // failure the same way.
  for (const auto& c : cases) EXPECT_EQ(c.levels, d3dx8::FullMipCount(c.width, c.height)) << c.width << "x" << c.height;
}

TEST(MipChain, HalvingAveragesEachBlockOfFour) {
  // The four pixels differ in every channel, so the box result below also shows how each average
  // is rounded.
  const Surface source = FromPixels(2, 2, {{0, 0, 0, 0}, {100, 1, 2, 3}, {200, 1, 2, 3}, {255, 1, 2, 3}});
  const Surface box = d3dx8::HalveSurface(source, d3dx8::kFilterDefault);
  ASSERT_EQ(1u, box.width);
  // Channel 0 averages (0+100+200+255)/4 = 138.75, which gives 139. Channel 2 averages 6/4 = 1.5,
  // which gives 2, and channel 3 averages 9/4 = 2.25, which gives 2. The default filter therefore
  // rounds to the nearest value, with halves going up.
  EXPECT_EQ((Bgra{139, 1, 2, 2}), PixelOf(box, 0, 0));
  // The point filter takes the top-left pixel of each 2×2 block, here the all-zero pixel, instead
  // of averaging.
  const Surface point = d3dx8::HalveSurface(source, d3dx8::kFilterPoint);
  EXPECT_EQ((Bgra{0, 0, 0, 0}), PixelOf(point, 0, 0));
  // A one-pixel-high row halves only across.
  const Surface row = d3dx8::HalveSurface(FromPixels(2, 1, {{10, 10, 10, 10}, {20, 20, 20, 20}}), d3dx8::kFilterBox);
  ASSERT_EQ(1u, row.height);
  // (10+20)/2 = 15 in every channel; the height stays 1 instead of dropping to 0.
  EXPECT_EQ((Bgra{15, 15, 15, 15}), PixelOf(row, 0, 0));
}

TEST(MipChain, ResizeAveragesDownAndRepeatsUp) {
  const Surface wide = FromPixels(4, 1, {{0, 0, 0, 0}, {100, 0, 0, 0}, {50, 0, 0, 0}, {51, 0, 0, 0}});
  // Shrinking 4×1 to 2×1 averages pairs: (0+100)/2 = 50, and (50+51)/2 = 50.5, which rounds to 51.
  const Surface half = d3dx8::ResizeSurface(wide, 2, 1, d3dx8::kFilterDefault);
  EXPECT_EQ(50, PixelOf(half, 0, 0)[0]);
  EXPECT_EQ(51, PixelOf(half, 1, 0)[0]);
  // Growing a single pixel to 3×2 must repeat it everywhere, so the far corner (2,1) is checked.
  const Surface grown = d3dx8::ResizeSurface(FromPixels(1, 1, {{7, 8, 9, 10}}), 3, 2, d3dx8::kFilterDefault);
  ASSERT_EQ(3u, grown.width);
  ASSERT_EQ(2u, grown.height);
  EXPECT_EQ((Bgra{7, 8, 9, 10}), PixelOf(grown, 2, 1));
  // The point filter keeps the first pixel of each pair, 0 and 50, where averaging gave 50 and 51.
  const Surface picked = d3dx8::ResizeSurface(wide, 2, 1, d3dx8::kFilterPoint);
  EXPECT_EQ(0, PixelOf(picked, 0, 0)[0]);
  EXPECT_EQ(50, PixelOf(picked, 1, 0)[0]);
}

// One face with two stored levels: a 4×4 grey level and a 2×2 level of a different colour. Any
// level that shows the second colour must therefore come from the file's level 1 or have been made
// from it.
d3dx8::Image ImageWithFileLevels() {
  d3dx8::Image image;
  image.faceCount = 1;
  image.levelCount = 2;
  image.surfaces.push_back(SolidSurface(4, 4, {100, 100, 100, 255}));
  image.surfaces.push_back(SolidSurface(2, 2, {7, 7, 7, 255}));  // the file's own level 1
  return image;
}

TEST(MipChain, BuildLevelsUsesTheFilesLevelsAndMakesTheRest) {
  // The requested 4×4 matches the file's top level, so levels 0 and 1 are taken as stored, and
  // level 2, which the file lacks, is made from level 1.
  const auto levels =
      d3dx8::BuildLevels(ImageWithFileLevels(), 0, 4, 4, 3, d3dx8::kFilterDefault, d3dx8::kFilterDefault);
  ASSERT_EQ(3u, levels.size());
  EXPECT_EQ((Bgra{100, 100, 100, 255}), PixelOf(levels[0], 0, 0));
  EXPECT_EQ((Bgra{7, 7, 7, 255}), PixelOf(levels[1], 1, 1));
  EXPECT_EQ(1u, levels[2].width);
  EXPECT_EQ((Bgra{7, 7, 7, 255}), PixelOf(levels[2], 0, 0));  // halved from the file's level 1
}

TEST(MipChain, BuildLevelsAtAnotherSizeResamplesAndHalves) {
  // At 8×2 the size differs from the file's 4×4. Every level shows the top level's grey, so the
  // file's level 1 is not used: level 0 is resampled and each later level is halved from the one
  // before.
  const auto levels =
      d3dx8::BuildLevels(ImageWithFileLevels(), 0, 8, 2, 4, d3dx8::kFilterDefault, d3dx8::kFilterDefault);
  ASSERT_EQ(4u, levels.size());
  // The width halves 8, 4, 2, 1 while the height stays at 1 once it gets there.
  const std::uint32_t widths[] = {8, 4, 2, 1}, heights[] = {2, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(widths[i], levels[i].width);
    EXPECT_EQ(heights[i], levels[i].height);
    EXPECT_EQ((Bgra{100, 100, 100, 255}), PixelOf(levels[i], 0, 0)) << "level " << i;
  }
  // Face 1 does not exist in a one-face image, and the result is an empty list rather than a
  // failure code.
  EXPECT_TRUE(d3dx8::BuildLevels(ImageWithFileLevels(), 1, 4, 4, 1, 0, 0).empty());  // no such face
}

TEST(ColourKey, KeyedPixelsBecomeTransparentBlack) {
  // In Bgra order, only the first pixel equals the key 0xFFFF00FF in all four channels. The second
  // is one unit lower in red and the third one unit lower in alpha.
  Surface s = FromPixels(3, 1, {{255, 0, 255, 255}, {255, 0, 254, 255}, {255, 0, 255, 254}});
  d3dx8::ApplyColourKey(s, 0xFFFF00FF);
  EXPECT_EQ((Bgra{0, 0, 0, 0}), PixelOf(s, 0, 0));
  // A difference of a single unit in red or in alpha leaves the pixel untouched, so the key is
  // matched exactly, alpha included.
  EXPECT_EQ((Bgra{255, 0, 254, 255}), PixelOf(s, 1, 0));
  EXPECT_EQ((Bgra{255, 0, 255, 254}), PixelOf(s, 2, 0));
}

TEST(PixelEncoder, WritesEachPackedFormat) {
  struct Case {
    PixelFormat format;
    Bgra pixel;
    std::vector<std::uint8_t> bytes;
  };
  // The bytes are little-endian. Pure red in R5G6B5 is 31 << 11 = 0xF800, written as 00 F8. Blue
  // in X1R5G5B5 gets the unused top bit set, giving 0x801F. Blue 255 with alpha 136 in A4R4G4B4
  // gives 0x800F. In L8, pure red maps to 77 and white to 255.
  const Case cases[] = {
      {PixelFormat::A8R8G8B8, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {PixelFormat::X8R8G8B8, {1, 2, 3, 4}, {1, 2, 3, 255}},
      {PixelFormat::R8G8B8, {1, 2, 3, 4}, {1, 2, 3}},
      {PixelFormat::R5G6B5, {0, 0, 255, 255}, {0x00, 0xF8}},
      {PixelFormat::R5G6B5, {255, 255, 255, 0}, {0xFF, 0xFF}},
      {PixelFormat::X1R5G5B5, {255, 0, 0, 0}, {0x1F, 0x80}},
      {PixelFormat::A1R5G5B5, {0, 255, 0, 0}, {0xE0, 0x03}},
      {PixelFormat::A1R5G5B5, {0, 255, 0, 200}, {0xE0, 0x83}},
      {PixelFormat::A4R4G4B4, {255, 0, 0, 136}, {0x0F, 0x80}},
      {PixelFormat::X4R4G4B4, {0, 0, 255, 0}, {0x00, 0xFF}},
      {PixelFormat::A8, {1, 2, 3, 99}, {99}},
      {PixelFormat::L8, {0, 0, 255, 0}, {77}},
      {PixelFormat::L8, {255, 255, 255, 0}, {255}},
      {PixelFormat::A8L8, {255, 255, 255, 42}, {255, 42}},
  };
  for (const Case& c : cases) {
    const Surface s = FromPixels(1, 1, {c.pixel});
    // The buffer is filled with 0xCD so that bytes the encoder writes can be told apart; only the
    // first BytesPerPixel bytes are compared.
    std::vector<std::uint8_t> out(4, 0xCD);
    ASSERT_TRUE(d3dx8::EncodeSurface(s, c.format, out.data(), 4));
    EXPECT_EQ(c.bytes.size(), d3dx8::BytesPerPixel(c.format));
    EXPECT_EQ(c.bytes, std::vector<std::uint8_t>(out.begin(), out.begin() + c.bytes.size()))
        << "format " << static_cast<std::uint32_t>(c.format);
  }
}

TEST(PixelEncoder, HonoursTheRowPitchAndRefusesUnknownFormats) {
  // The top row is red and the bottom row blue. With 2-byte pixels, a pitch of 8 leaves 4 unused
  // bytes after each row.
  const Surface s = FromPixels(2, 2, {{0, 0, 255, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}});
  std::vector<std::uint8_t> out(16, 0xCD);
  ASSERT_TRUE(d3dx8::EncodeSurface(s, PixelFormat::R5G6B5, out.data(), 8));
  // out[1] is the high byte 0xF8 of the first red pixel, and out[8] is the low byte 0x1F of the
  // first blue pixel, which starts at the pitch offset and not at byte 4.
  EXPECT_EQ(0xF8, out[1]);
  EXPECT_EQ(0xCD, out[4]);  // padding between rows untouched
  EXPECT_EQ(0x1F, out[8]);
  EXPECT_FALSE(d3dx8::EncodeSurface(s, PixelFormat::Unknown, out.data(), 8));
  EXPECT_FALSE(d3dx8::EncodeSurface(s, static_cast<PixelFormat>(41), out.data(), 8));  // P8
}

// Encodes to a block format and decodes again.
Surface RoundTrip(const Surface& s, PixelFormat format) {
  // Partial blocks count as whole ones, so a 5×3 surface needs 2×1 blocks.
  const std::uint32_t blocksWide = (s.width + 3) / 4, blocksHigh = (s.height + 3) / 4;
  const std::uint32_t blockBytes = d3dx8::DxtBlockBytes(format);
  std::vector<std::uint8_t> blocks(std::size_t{blocksWide} * blocksHigh * blockBytes);
  EXPECT_EQ(blocks.size(), d3dx8::SurfaceBytes(format, s.width, s.height));
  // The pitch is one row of blocks, because block formats are laid out in rows of 4×4 blocks
  // rather than rows of pixels.
  EXPECT_TRUE(d3dx8::EncodeSurface(s, format, blocks.data(), blocksWide * blockBytes));
  Surface out = d3dx8::MakeSurface(s.width, s.height);
  // Holds one decoded block: 16 pixels of 4 bytes each.
  std::uint8_t pixels[64];
  for (std::uint32_t by = 0; by < blocksHigh; ++by) {
    for (std::uint32_t bx = 0; bx < blocksWide; ++bx) {
      d3dx8::DecodeDxtBlock(format, &blocks[(by * blocksWide + bx) * blockBytes], pixels);
      for (std::uint32_t i = 0; i < 16; ++i) {
        // Block pixel i is in raster order within its 4×4 block. Pixels that fall outside the
        // surface, in a partial block, are dropped.
        const std::uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        if (x < s.width && y < s.height) std::copy_n(pixels + i * 4, 4, out.PixelAt(x, y));
      }
    }
  }
  return out;
}

// Returns the largest absolute difference over channels firstChannel to lastChannel inclusive. The
// two surfaces are expected to be the same size, and the bytes are promoted to int before
// subtracting, so the difference cannot wrap.
int LargestDifference(const Surface& a, const Surface& b, int firstChannel, int lastChannel) {
  int largest = 0;
  for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
    for (int k = firstChannel; k <= lastChannel; ++k) {
      largest = std::max(largest, std::abs(a.pixels[i + k] - b.pixels[i + k]));
    }
  }
  return largest;
}

TEST(PixelEncoder, BlockFormatsRoundTripClosely) {
  // A colour ramp across and an alpha that falls both ways, over 8 x 8 pixels.
  Surface gradient = d3dx8::MakeSurface(8, 8);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      std::uint8_t* p = gradient.PixelAt(x, y);
      // Blue rises while red falls: the end points lie on a diagonal of the colour box.
      p[0] = static_cast<std::uint8_t>(x * 30), p[1] = static_cast<std::uint8_t>(x * 20);
      // Over x = 0..7, blue goes 0 to 210, green 0 to 140 and red 200 to 130. Alpha falls from 255
      // to 45 at (7,7).
      p[2] = static_cast<std::uint8_t>(200 - x * 10);
      p[3] = static_cast<std::uint8_t>(255 - (x + y) * 15);
    }
  }
  for (PixelFormat format : {PixelFormat::Dxt1, PixelFormat::Dxt3, PixelFormat::Dxt5}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(format));
    Surface opaque = gradient;
    // DXT1 keeps only one alpha bit, so its source is made fully opaque; otherwise the alpha ramp
    // could not be compared.
    if (format == PixelFormat::Dxt1) {
      for (std::size_t i = 3; i < opaque.pixels.size(); i += 4) opaque.pixels[i] = 255;
    }
    const Surface back = RoundTrip(opaque, format);
    EXPECT_LE(LargestDifference(opaque, back, 0, 2), 12);
    // Alpha must stay within 12 for DXT5 and within 9 for the other two formats.
    EXPECT_LE(LargestDifference(opaque, back, 3, 3), format == PixelFormat::Dxt5 ? 12 : 9);
  }
  // Colours on the 5:6:5 grid survive exactly.
  const Surface solid = SolidSurface(4, 4, {0, 0, 255, 255});
  // Pure red is an end value of the 5:6:5 grid, so all four channels must survive without error.
  EXPECT_EQ(0, LargestDifference(solid, RoundTrip(solid, PixelFormat::Dxt1), 0, 3));
}

TEST(PixelEncoder, Dxt1KeepsCutOutPixelsTransparent) {
  // A 5×3 surface covers two blocks, the second one only partly filled. The single cut-out pixel
  // has to keep alpha 0 without spoiling the opaque pixels around it, including the corner (4,2)
  // in the partial block.
  Surface s = SolidSurface(5, 3, {0, 255, 0, 255});
  s.PixelAt(1, 1)[3] = 0;
  const Surface back = RoundTrip(s, PixelFormat::Dxt1);
  EXPECT_EQ(0, PixelOf(back, 1, 1)[3]);
  EXPECT_EQ((Bgra{0, 255, 0, 255}), PixelOf(back, 4, 2));
  EXPECT_EQ((Bgra{0, 255, 0, 255}), PixelOf(back, 0, 0));
}

}  // namespace
