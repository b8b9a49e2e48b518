// The three embedded archives as the saver reads them: entry names, archive properties, and
// pictures the saver's decoders accept.
#include <gtest/gtest.h>

#include <build_values.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "content_test_support.h"

namespace {

bool UpperCase(const std::string& name) {
  for (char c : name)
    if (std::islower(static_cast<unsigned char>(c))) return false;
  return true;
}

struct ArchiveCase {
  const char* file;
  const char* password;
  std::vector<std::string> directories;  // directory entries the archive begins with
};

const ArchiveCase kArchives[] = {
    {"MediaData452.rar", build_values::kPassword452, {"NOTIF", "DIGITS"}},
    {"MediaData453.rar", build_values::kPassword453, {"TEXTURE"}},
    {"MediaData473.rar", build_values::kPassword473, {}},
};

}  // namespace

TEST(EmbeddedArchives, SolidEncryptedUpperCaseWithLeadingDirectories) {
  for (const ArchiveCase& c : kArchives) {
    SCOPED_TRACE(c.file);
    ArchiveFile archive(ContentPath(c.file));
    ASSERT_TRUE(archive.loaded());
    const std::vector<ArchiveFile::Entry> entries = archive.List();
    ASSERT_GT(entries.size(), c.directories.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      const ArchiveFile::Entry& e = entries[i];
      SCOPED_TRACE(e.name);
      EXPECT_TRUE(UpperCase(e.name));
      if (i < c.directories.size()) {
        EXPECT_EQ(e.name, c.directories[i]);
        EXPECT_EQ(e.packedSize, 0u);
        EXPECT_EQ(e.unpackedSize, 0u);
        continue;
      }
      EXPECT_GT(e.unpackedSize, 0u);
      EXPECT_EQ(e.version, 20);
      EXPECT_NE(e.method, 0x30) << "stored, not packed";
      // Encrypted: without the password nothing comes out, with it the entry does.
      std::vector<std::uint8_t> bytes;
      EXPECT_FALSE(archive.Extract(e.name, nullptr, bytes));
      EXPECT_FALSE(archive.Extract(e.name, "wrongpassword", bytes));
      EXPECT_TRUE(archive.Extract(e.name, c.password, bytes));
    }
  }
  // The archive header carries the solid flag (main header flags at offset 10).
  for (const ArchiveCase& c : kArchives) {
    std::ifstream in(ContentPath(c.file), std::ios::binary);
    char header[20] = {};
    in.read(header, sizeof header);
    EXPECT_EQ(std::string(header, 7), std::string("Rar!\x1a\x07\x00", 7)) << c.file;
    EXPECT_NE(header[10] & 0x08, 0) << c.file << " is not solid";
  }
}

TEST(EmbeddedArchives, LoadingPictureGlyphsAndHelpAsTheEngineAsksForThem) {
  ArchiveFile archive(ContentPath("MediaData452.rar"));
  const char* glyphs[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "t", "q", "A", "M", "P"};
  std::vector<std::uint8_t> bytes;
  d3dx8::Image image;
  std::vector<float> brightness;
  for (const char* glyph : glyphs) {
    const std::string name = std::string("Digits\\digit_") + glyph + ".JPG";
    SCOPED_TRACE(name);
    ASSERT_TRUE(archive.Extract(name, build_values::kPassword452, bytes));
    ASSERT_TRUE(DecodePicture(bytes, image));
    EXPECT_EQ(image.Width(), image.Height()) << "the overlay's glyph cell is square on a 4:3 screen";
    // Bright glyph on black: the border is black, the glyph lights a fair part of the cell.
    const d3dx8::Surface& s = image.At(0, 0);
    EXPECT_LT(s.PixelAt(0, 0)[1], 16);
    EXPECT_LT(s.PixelAt(s.width - 1, s.height - 1)[1], 16);
    std::uint64_t sum = 0;
    for (std::uint32_t y = 0; y < s.height; ++y)
      for (std::uint32_t x = 0; x < s.width; ++x) sum += s.PixelAt(x, y)[1];
    brightness.push_back(static_cast<float>(sum) / (s.width * s.height * 255.0f));
  }
  for (size_t i = 0; i < brightness.size(); ++i) {
    EXPECT_GT(brightness[i], 0.02f) << glyphs[i];
    EXPECT_LT(brightness[i], 0.6f) << glyphs[i];
  }
  EXPECT_LT(brightness[11], brightness[8]) << "the minus sign is lighter than an 8";

  ASSERT_TRUE(archive.Extract("Notif\\Loader.jpg", build_values::kPassword452, bytes));
  ASSERT_TRUE(DecodePicture(bytes, image));
  EXPECT_EQ(image.Width() * 3, image.Height() * 4) << "full-screen picture in 4:3";

  ASSERT_TRUE(archive.Extract("Notif\\help.JPG", build_values::kPassword452, bytes));
  ASSERT_TRUE(DecodePicture(bytes, image));
  // Drawn at 0.3 x 0.2 of a 4:3 screen: twice as wide as high, and fine enough for it.
  EXPECT_EQ(image.Width(), 2 * image.Height());
  EXPECT_GE(image.Height(), 128u);
}

TEST(EmbeddedArchives, SceneTexturesDecodeWithWhatTheSceneNeeds) {
  ArchiveFile archive(ContentPath("MediaData453.rar"));
  std::vector<std::uint8_t> bytes;
  d3dx8::Image image;
  for (const char* sprite : {"Texture\\smoke.png", "Texture\\flare.tga"}) {
    SCOPED_TRACE(sprite);
    ASSERT_TRUE(archive.Extract(sprite, build_values::kPassword453, bytes));
    ASSERT_TRUE(DecodePicture(bytes, image));
    const d3dx8::Surface& s = image.At(0, 0);
    // A soft sprite: clear at the border, dense in the middle.
    EXPECT_EQ(s.PixelAt(0, 0)[3], 0);
    EXPECT_EQ(s.PixelAt(s.width - 1, s.height / 2)[3], 0);
    EXPECT_GT(s.PixelAt(s.width / 2, s.height / 2)[3], 128);
  }
  ASSERT_TRUE(archive.Extract("Texture\\map.dds", build_values::kPassword453, bytes));
  ASSERT_TRUE(DecodePicture(bytes, image));
  EXPECT_TRUE(image.cube);
  EXPECT_EQ(image.faceCount, 6u);
  EXPECT_EQ(image.levelCount, d3dx8::FullMipCount(image.Width(), image.Height()));
  // The room around the car: the floor below (face -Y) is darker than the lit walls.
  auto mean = [&](std::uint32_t face) {
    const d3dx8::Surface& s = image.At(face, image.levelCount - 1);
    return s.PixelAt(0, 0)[0] + s.PixelAt(0, 0)[1] + s.PixelAt(0, 0)[2];
  };
  EXPECT_GT(mean(0), 60);
  EXPECT_GT(mean(4), 60);
  EXPECT_LT(mean(3), mean(0));
}
