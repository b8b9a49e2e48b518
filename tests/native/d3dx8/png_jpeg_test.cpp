// PNG and JPEG decoding through libpng and libjpeg, from files the tests write themselves.
#include <gtest/gtest.h>

#include "fixtures/picture_fixtures.h"
#include "image_test_support.h"

namespace {

using d3dx8::DecodeStatus;
using d3dx8::FileFormat;
using d3dx8::PixelFormat;
using d3dx8_test::Bgra;
using d3dx8_test::PixelOf;

TEST(PngDecoder, KeepsColourAndAlphaOfEveryPixel) {
  // Six RGBA pixels, 3 x 2, with alphas such as 255, 128, 0 and 40, so alpha must survive exactly
  // and not only at the extremes.
  const std::uint8_t rgba[] = {255, 0,  0,  255, 0,   255, 0,  128, 0, 0, 0, 0,
                               10,  20, 30, 40,  200, 100, 50, 255, 1, 2, 3, 4};
  const auto file = d3dx8_fixtures::MakePng(3, 2, rgba, true);
  ASSERT_FALSE(file.empty());
  d3dx8::Image image;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(file, image));
  EXPECT_EQ(FileFormat::Png, image.fileFormat);
  EXPECT_EQ(PixelFormat::A8R8G8B8, image.sourceFormat);
  ASSERT_EQ(1u, image.surfaces.size());
  EXPECT_EQ(3u, image.Width());
  EXPECT_EQ(2u, image.Height());
  // The surface holds blue, green, red, alpha, so red 255 from the file lands in the third byte.
  EXPECT_EQ((Bgra{0, 0, 255, 255}), PixelOf(image.surfaces[0], 0, 0));
  EXPECT_EQ((Bgra{0, 255, 0, 128}), PixelOf(image.surfaces[0], 1, 0));
  EXPECT_EQ((Bgra{0, 0, 0, 0}), PixelOf(image.surfaces[0], 2, 0));
  EXPECT_EQ((Bgra{30, 20, 10, 40}), PixelOf(image.surfaces[0], 0, 1));
  EXPECT_EQ((Bgra{50, 100, 200, 255}), PixelOf(image.surfaces[0], 1, 1));
}

TEST(PngDecoder, OpaquePictureGetsFullAlphaAndAnOpaqueFormat) {
  // With the fixture's alpha flag false, the zero alpha bytes given here do not show: each pixel
  // comes back with alpha 255.
  const std::uint8_t rgba[] = {9, 8, 7, 0, 1, 2, 3, 0};
  d3dx8::Image image;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(d3dx8_fixtures::MakePng(2, 1, rgba, false), image));
  EXPECT_EQ(PixelFormat::X8R8G8B8, image.sourceFormat);
  EXPECT_EQ((Bgra{7, 8, 9, 255}), PixelOf(image.surfaces[0], 0, 0));
  EXPECT_EQ((Bgra{3, 2, 1, 255}), PixelOf(image.surfaces[0], 1, 0));
}

TEST(PngDecoder, RejectsDamagedFiles) {
  const std::uint8_t rgba[16 * 16 * 4] = {};
  auto file = d3dx8_fixtures::MakePng(16, 16, rgba, true);
  d3dx8::Image image;
  auto truncated = file;
  // The cut keeps the signature, so detection still takes the data for PNG and the failure must
  // come out as Corrupt.
  truncated.resize(40);  // signature and part of the header chunk
  EXPECT_EQ(DecodeStatus::Corrupt, d3dx8_test::Decode(truncated, image));
  auto badCrc = file;
  // Offset 29 lies past 8 signature bytes, 4 bytes of length, 4 of type and 13 of header data: it
  // is the first byte of the header chunk's checksum.
  badCrc[29] ^= 0xFF;  // the header chunk's checksum
  EXPECT_EQ(DecodeStatus::Corrupt, d3dx8_test::Decode(badCrc, image));
  // The image is left without surfaces after the failed decodings.
  EXPECT_TRUE(image.surfaces.empty());
}

TEST(JpegDecoder, DecodesColourHalvesClosely) {
  std::vector<std::uint8_t> rgb(16 * 16 * 3);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* p = &rgb[(y * 16 + x) * 3];
      // The left half is pure red and the right half pure blue, with green 0 throughout.
      p[0] = x < 8 ? 255 : 0;
      p[2] = x < 8 ? 0 : 255;
    }
  }
  d3dx8::Image image;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(d3dx8_fixtures::MakeJpeg(16, 16, rgb.data(), false, 100), image));
  EXPECT_EQ(FileFormat::Jpg, image.fileFormat);
  EXPECT_EQ(PixelFormat::X8R8G8B8, image.sourceFormat);
  ASSERT_EQ(16u, image.Width());
  // Sampled a few pixels away from the edge at x = 8, where lossy coding blurs most; 12 allows for
  // the rest.
  const Bgra left = PixelOf(image.surfaces[0], 2, 8), right = PixelOf(image.surfaces[0], 13, 8);
  EXPECT_NEAR(0, left[0], 12);
  EXPECT_NEAR(255, left[2], 12);
  EXPECT_NEAR(255, right[0], 12);
  EXPECT_NEAR(0, right[2], 12);
  EXPECT_EQ(255, left[3]);
}

// A one-channel grey file comes back as three equal colour bytes and full alpha.
TEST(JpegDecoder, GreyPictureBecomesGreyColour) {
  const std::vector<std::uint8_t> grey(8 * 8, 128);
  d3dx8::Image image;
  ASSERT_EQ(DecodeStatus::Ok, d3dx8_test::Decode(d3dx8_fixtures::MakeJpeg(8, 8, grey.data(), true, 95), image));
  const Bgra p = PixelOf(image.surfaces[0], 4, 4);
  EXPECT_NEAR(128, p[0], 2);
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[1], p[2]);
  EXPECT_EQ(255, p[3]);
}

TEST(JpegDecoder, RejectsAFileCutInItsHeaders) {
  const std::vector<std::uint8_t> grey(8 * 8, 128);
  auto file = d3dx8_fixtures::MakeJpeg(8, 8, grey.data(), true, 95);
  // Twenty bytes keep only the start of the headers.
  file.resize(20);
  d3dx8::Image image;
  EXPECT_EQ(DecodeStatus::Corrupt, d3dx8_test::Decode(file, image));
}

TEST(ImageDetection, UnknownOrEmptyDataIsNotAPicture) {
  d3dx8::Image image;
  // No data at all and 20 bytes of text both fail detection.
  EXPECT_EQ(DecodeStatus::UnknownFormat, d3dx8::DecodeImage(nullptr, 0, image));
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l',
                                          'd', '!', '!', '!', '!', '!', '!', '!', '!', '!'};
  EXPECT_EQ(DecodeStatus::UnknownFormat, d3dx8_test::Decode(text, image));
}

}  // namespace
