// LoadMediaResource over this test program's own "MediaData" resource, made by our packer at
// build time, and extraction from the view it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "media_resource.h"

namespace {

constexpr unsigned kTestResource = 452;
constexpr char kPassword[] = "resource26";

std::string ExtractText(MemoryArchive& view, const char* name, const char* password) {
  unsigned char* data = nullptr;
  uint32_t size = 0;
  if (ExtractArchiveEntry(&data, &size, name, &view, password) != 1) return "<failed>";
  std::string text(reinterpret_cast<const char*>(data), size);
  std::free(data);
  return text;
}

TEST(MediaResource, ViewOverTheEmbeddedArchive) {
  MemoryArchive view{nullptr, 1, 2};
  LoadMediaResource(&view, kTestResource);
  ASSERT_NE(view.data, nullptr);
  EXPECT_GT(view.size, 20u);
  EXPECT_EQ(view.offset, 0u);
  EXPECT_EQ(0, std::memcmp(view.data, "Rar!\x1a\x07\x00", 7));
}

TEST(MediaResource, EntriesExtractFromTheView) {
  MemoryArchive view;
  LoadMediaResource(&view, kTestResource);
  EXPECT_EQ(ExtractText(view, "Notif\\Loader.txt", kPassword), "loading picture stand-in\n");
  EXPECT_EQ(ExtractText(view, "notif/help.txt", kPassword), "help picture stand-in\n");
  EXPECT_EQ(ExtractText(view, "Notif\\Loader.txt", "resource27"), "<failed>");
  EXPECT_EQ(ExtractText(view, "Notif\\Missing.txt", kPassword), "<failed>");
}

TEST(MediaResource, OnlyTheLowSixteenBitsOfTheIdCount) {
  MemoryArchive view;
  LoadMediaResource(&view, 0x10000u | kTestResource);
  EXPECT_NE(view.data, nullptr);
}

TEST(MediaResource, MissingResourceGivesAnEmptyView) {
  MemoryArchive view{reinterpret_cast<const unsigned char*>("x"), 5, 3};
  LoadMediaResource(&view, 453);
  EXPECT_EQ(view.data, nullptr);
  EXPECT_EQ(view.size, 0u);
  EXPECT_EQ(view.offset, 0u);
  unsigned char* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(ExtractArchiveEntry(&data, &size, "Notif\\Loader.txt", &view, kPassword), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
}

// A header may claim an unpacked size of up to 4 GiB, and the reader allocates it before it
// sees any data. A 32-bit program never has that much memory: the extraction fails, with no
// buffer handed out, and the next one from the intact archive works.
TEST(MediaResource, AnEntryLargerThanTheMemoryFailsCleanly) {
  MemoryArchive view;
  LoadMediaResource(&view, kTestResource);
  ASSERT_NE(view.data, nullptr);
  std::vector<unsigned char> copy(view.data, view.data + view.size);
  const std::string name = "NOTIF\\LOADER.TXT";
  const auto found = std::search(copy.begin(), copy.end(), name.begin(), name.end());
  ASSERT_NE(found, copy.end());
  constexpr std::size_t kNameOffset = 32, kUnpackedSizeOffset = 11;
  const std::size_t header = static_cast<std::size_t>(found - copy.begin()) - kNameOffset;
  const std::string text = "loading picture stand-in\n";
  ASSERT_EQ(copy[header + kUnpackedSizeOffset], text.size());  // the field as the packer wrote it
  for (int i = 0; i < 4; ++i) copy[header + kUnpackedSizeOffset + i] = i == 0 ? 0xF0 : 0xFF;

  MemoryArchive damaged{copy.data(), static_cast<uint32_t>(copy.size()), 0};
  unsigned char* data = nullptr;
  uint32_t size = 5;
  EXPECT_EQ(ExtractArchiveEntry(&data, &size, "Notif\\Loader.txt", &damaged, kPassword), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(ExtractText(view, "Notif\\Loader.txt", kPassword), text);
}

}  // namespace
