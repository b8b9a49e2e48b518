// The picture writers of the content generators, read back through the saver's own decoders.
#include <gtest/gtest.h>

#include <d3dx8/image.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "image.h"

using namespace media;

namespace {

// Reads the whole file through stream-buffer iterators; a path that cannot be opened gives an
// empty vector instead of an exception.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 4 x 2 picture with distinct pixels, half transparent in its right half.
Image Pattern() {
  Image image(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) image.at(x, y) = {x / 3.0f, y * 1.0f, 0.5f, x >= 2 ? 0.5f : 1.0f};
  return image;
}

// TempDir ends with a path separator, so the name is appended directly.
std::string TempPath(const char* name) { return ::testing::TempDir() + name; }

}  // namespace

TEST(PictureWriters, LosslessFormatsKeepEveryPixel) {
  // Each writer is wrapped in a captureless lambda, so all three fit one function-pointer type.
  // Alpha tells whether the format keeps transparency; BMP24 does not, so every pixel there is
  // expected opaque.
  struct Case {
    const char* file;
    bool (*write)(const Image&, const std::string&);
    bool alpha;
  };
  const Case cases[] = {
      {"p.png", [](const Image& i, const std::string& p) { return WritePng(i, p, true); }, true},
      {"p.tga", [](const Image& i, const std::string& p) { return WriteTga(i, p); }, true},
      {"p.bmp", [](const Image& i, const std::string& p) { return WriteBmp24(i, p); }, false},
  };
  const Image pattern = Pattern();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = TempPath(c.file);
    ASSERT_TRUE(c.write(pattern, path));
    const std::vector<std::uint8_t> bytes = ReadAll(path);
    d3dx8::Image decoded;
    ASSERT_EQ(d3dx8::DecodeImage(bytes.data(), bytes.size(), decoded), d3dx8::DecodeStatus::Ok);
    ASSERT_EQ(decoded.Width(), 4u);
    ASSERT_EQ(decoded.Height(), 2u);
    for (std::uint32_t y = 0; y < 2; ++y)
      for (std::uint32_t x = 0; x < 4; ++x) {
        // Decoded pixels are BGRA: index 2 is red, 1 green and 3 alpha. At(0, 0) is face 0, top
        // level.
        const std::uint8_t* bgra = decoded.At(0, 0).PixelAt(x, y);
        // The tolerance of 1 absorbs rounding; for x = 1, red is 255 / 3 = 85.
        EXPECT_NEAR(bgra[2], x * 85, 1);
        EXPECT_NEAR(bgra[1], y * 255, 1);
        EXPECT_NEAR(bgra[3], c.alpha && x >= 2 ? 128 : 255, 1);
      }
    // This runs only if no ASSERT stopped the case first.
    std::remove(path.c_str());
  }
}

TEST(PictureWriters, CubeMapHasSixFacesInOrderWithFullMipChains) {
  Image faces[6];
  // Face f has red f / 5, which is f * 51 in 8 bits, so a swapped face order shows up as a wrong
  // value.
  for (int f = 0; f < 6; ++f) faces[f] = Image(8, 8, {f / 5.0f, 0, 0, 1});
  const std::string path = TempPath("cube.dds");
  ASSERT_TRUE(WriteDdsCube(faces, path));
  const std::vector<std::uint8_t> bytes = ReadAll(path);
  d3dx8::Image decoded;
  ASSERT_EQ(d3dx8::DecodeImage(bytes.data(), bytes.size(), decoded), d3dx8::DecodeStatus::Ok);
  EXPECT_TRUE(decoded.cube);
  ASSERT_EQ(decoded.faceCount, 6u);
  EXPECT_EQ(decoded.levelCount, 4u);  // 8, 4, 2, 1
  for (std::uint32_t f = 0; f < 6; ++f) {
    EXPECT_EQ(decoded.At(f, 3).width, 1u);
    EXPECT_NEAR(decoded.At(f, 0).PixelAt(3, 3)[2], f * 51, 1) << "face " << f;
    // A uniform face averages to the same colour, so even the 1 x 1 level keeps f * 51.
    EXPECT_NEAR(decoded.At(f, 3).PixelAt(0, 0)[2], f * 51, 1) << "smallest level of face " << f;
  }
  std::remove(path.c_str());
}

TEST(PictureWriters, IconHoldsEverySizeWithItsMask) {
  std::vector<Image> sizes = {Image(16, 16, {1, 0, 0, 1}), Image(32, 32, {0, 0, 0, 0})};
  const std::string path = TempPath("i.ico");
  ASSERT_TRUE(WriteIco(sizes, path));
  const std::vector<std::uint8_t> b = ReadAll(path);
  // Six bytes of header and two 16-byte directory entries.
  ASSERT_GE(b.size(), 6u + 32u);
  EXPECT_EQ(b[2], 1);  // icon
  EXPECT_EQ(b[4], 2);  // two entries
  EXPECT_EQ(b[6], 16);
  EXPECT_EQ(b[6 + 16], 32);
  // Little-endian; the top byte is widened to 32 bits before the shift of 24.
  auto u32 = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24; };
  // The second entry starts at 6 + 16; its byte size is at +8 and its data offset at +12.
  const std::uint32_t size32 = u32(6 + 16 + 8), offset32 = u32(6 + 16 + 12);
  // The 32 x 32 image must end exactly at the end of the file.
  ASSERT_EQ(offset32 + size32, b.size());
  // 40-byte header, 32 x 32 BGRA, then an AND mask of 4-byte rows: all set for a clear picture.
  EXPECT_EQ(size32, 40u + 32 * 32 * 4 + 32 * 4);
  EXPECT_EQ(b[offset32 + 40 + 32 * 32 * 4], 0xFF);
  std::remove(path.c_str());
}
