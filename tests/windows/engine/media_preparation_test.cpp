// Archives and pictures prepared on worker threads while the loading goes on: every entry and
// every texture comes out as it does without the preparation, whichever thread gets to it
// first, from archives in memory and in files; a file that is missing changes nothing.
#include "media_preparation.h"

#include <d3dx8.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "d3dx8/prepared_images.h"
#include "engine_test_support.h"
#include "rar20_packer.h"

namespace {

constexpr char kPassword[] = "prep0123";

struct Archive {
  std::vector<PackEntry> entries;
  std::vector<uint8_t> bytes;
};

// A solid archive of three pictures of their own colours and one other entry.
Archive MakeArchive(uint32_t seed) {
  Archive archive;
  const char* names[] = {"Pics\\first.bmp", "Pics\\second.BMP", "model.c3d", "Pics\\third.bmp"};
  for (uint32_t i = 0; i < 4; ++i) {
    PackEntry entry;
    entry.name = names[i];
    entry.data = i == 2 ? std::vector<uint8_t>(3000, static_cast<uint8_t>(seed))
                        : MakeBmp(64 + 16 * static_cast<int>(i), 32, 0x102030u * (seed + i + 1));
    archive.entries.push_back(entry);
  }
  PackOptions options;
  options.solid = true;
  options.password = kPassword;
  archive.bytes = PackArchive(archive.entries, options);
  return archive;
}

std::vector<uint8_t> ExtractBytes(std::vector<uint8_t>& archiveBytes, const std::string& name) {
  MemoryArchive view{archiveBytes.data(), static_cast<uint32_t>(archiveBytes.size()), 0};
  unsigned char* data = nullptr;
  uint32_t size = 0;
  std::vector<uint8_t> bytes;
  if (ExtractArchiveEntry(&data, &size, name.c_str(), &view, kPassword) == 1) bytes.assign(data, data + size);
  std::free(data);
  return bytes;
}

// Every level of a texture made from the picture, as 32-bit pixels one level after another.
std::vector<uint32_t> TexturePixels(IDirect3DDevice8* device, const std::vector<uint8_t>& picture) {
  IDirect3DTexture8* texture = nullptr;
  std::vector<uint32_t> pixels;
  if (FAILED(D3DXCreateTextureFromFileInMemory(device, picture.data(), static_cast<UINT>(picture.size()), &texture))) {
    return pixels;
  }
  for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
    D3DSURFACE_DESC description{};
    texture->GetLevelDesc(level, &description);
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) continue;
    for (UINT y = 0; y < description.Height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
      pixels.insert(pixels.end(), row, row + description.Width);
    }
    texture->UnlockRect(level);
  }
  texture->Release();
  return pixels;
}

class MediaPreparationTest : public EngineDeviceTest {
 protected:
  void SetUp() override {
    EngineDeviceTest::SetUp();
    ForgetPreparedArchives();
    inMemory = MakeArchive(1);
    inFile = MakeArchive(2);
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    path = std::string(folder) + "halden-preparation-test.car";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(inFile.bytes.data(), 1, inFile.bytes.size(), file);
    std::fclose(file);
  }
  void TearDown() override {
    mediaPreparation.Finish();
    DeleteFileA(path.c_str());
    EngineDeviceTest::TearDown();
  }

  Archive inMemory, inFile;
  std::string path;
};

TEST_F(MediaPreparationTest, EntriesAndTexturesComeOutAsWithout) {
  // What the archives give without any preparation.
  std::vector<std::vector<uint8_t>> entries;
  std::vector<std::vector<uint32_t>> textures;
  for (Archive* archive : {&inMemory, &inFile}) {
    for (const PackEntry& entry : archive->entries) {
      entries.push_back(ExtractBytes(archive->bytes, entry.name));
      ASSERT_EQ(entries.back(), entry.data) << entry.name;
      if (entry.name.find("Pics") == 0) textures.push_back(TexturePixels(device, entry.data));
    }
  }
  ForgetPreparedArchives();

  // The same, asked for while the workers run.
  mediaPreparation.AddArchive(MemoryArchive{inMemory.bytes.data(), static_cast<uint32_t>(inMemory.bytes.size()), 0},
                              kPassword);
  mediaPreparation.AddArchiveFile(path.c_str(), kPassword);
  mediaPreparation.Start();
  size_t entry = 0, texture = 0;
  for (Archive* archive : {&inMemory, &inFile}) {
    for (const PackEntry& packed : archive->entries) {
      EXPECT_EQ(ExtractBytes(archive->bytes, packed.name), entries[entry++]) << packed.name;
      if (packed.name.find("Pics") == 0) {
        EXPECT_EQ(TexturePixels(device, packed.data), textures[texture++]);
      }
    }
  }
  mediaPreparation.Finish();
}

TEST_F(MediaPreparationTest, TheWorkersDecodeEveryArchiveAndPicture) {
  mediaPreparation.AddArchiveFile(path.c_str(), kPassword);
  mediaPreparation.AddArchive(MemoryArchive{inMemory.bytes.data(), static_cast<uint32_t>(inMemory.bytes.size()), 0},
                              kPassword);
  mediaPreparation.Start();
  mediaPreparation.Wait();
  // Both archives are kept whole, and every picture waits decoded for its texture.
  for (Archive* archive : {&inMemory, &inFile}) {
    MemoryArchive view{archive->bytes.data(), static_cast<uint32_t>(archive->bytes.size()), 0};
    EXPECT_EQ(PrepareArchiveEntries(&view, kPassword), 4);
    for (const PackEntry& entry : archive->entries) {
      d3dx8::Image image;
      d3dx8::DecodeStatus status = d3dx8::DecodeStatus::Corrupt;
      EXPECT_EQ(d3dx8::TakePreparedImage(entry.data.data(), entry.data.size(), image, status),
                entry.name.find("Pics") == 0)
          << entry.name;
    }
  }
  // Finish forgets what was not used.
  const PackEntry& unused = inMemory.entries[3];
  ASSERT_EQ(unused.name, "Pics\\third.bmp");
  mediaPreparation.Finish();
  d3dx8::Image image;
  d3dx8::DecodeStatus status;
  EXPECT_FALSE(d3dx8::TakePreparedImage(unused.data.data(), unused.data.size(), image, status));
}

TEST_F(MediaPreparationTest, StoppedWorkersEndWithoutFinishingTheirWork) {
  // An archive whose decoding takes its worker a good while, and a small one after it.
  std::vector<PackEntry> entries(8);
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].name = "Big\\part" + std::to_string(i) + ".bin";
    for (int line = 0; entries[i].data.size() < (1u << 20); ++line) {
      const std::string text = "part " + std::to_string(i) + " line " + std::to_string(line) + "\n";
      entries[i].data.insert(entries[i].data.end(), text.begin(), text.end());
    }
  }
  PackOptions options;
  options.solid = true;
  options.password = kPassword;
  std::vector<uint8_t> big = PackArchive(entries, options);
  mediaPreparation.AddArchive(MemoryArchive{big.data(), static_cast<uint32_t>(big.size()), 0}, kPassword);
  mediaPreparation.AddArchive(MemoryArchive{inMemory.bytes.data(), static_cast<uint32_t>(inMemory.bytes.size()), 0},
                              kPassword);
  mediaPreparation.Start();
  mediaPreparation.Stop();
  mediaPreparation.Wait();
  // The big archive is not kept whole: a preparation of our own has to walk it.
  int checks = 0;
  MemoryArchive view{big.data(), static_cast<uint32_t>(big.size()), 0};
  EXPECT_EQ(PrepareArchiveEntries(
                &view, kPassword,
                [](void* count, uint32_t) {
                  ++*static_cast<int*>(count);
                  return true;
                },
                &checks),
            8);
  EXPECT_GT(checks, 0) << "the stopped worker decoded its archive to the end";
  // The later archive is not begun: none of its pictures is decoded.
  for (const PackEntry& entry : inMemory.entries) {
    d3dx8::Image image;
    d3dx8::DecodeStatus status;
    EXPECT_FALSE(d3dx8::TakePreparedImage(entry.data.data(), entry.data.size(), image, status)) << entry.name;
  }
  mediaPreparation.Finish();
}

TEST_F(MediaPreparationTest, AMissingFileOrAnOverlongPathChangesNothing) {
  // A file too long to hold is refused by its worker, which does not end the process.
  const std::string tooLong = MakeTempFile("halden-preparation-too-long.car", 0x80000000ull + 16);
  ASSERT_FALSE(tooLong.empty()) << "cannot make the test file";
  mediaPreparation.AddArchiveFile(tooLong.c_str(), kPassword);
  mediaPreparation.AddArchiveFile("C:\\no such folder\\no such car.car", kPassword);
  mediaPreparation.AddArchiveFile(std::string(400, 'x').c_str(), kPassword);
  mediaPreparation.AddArchive(MemoryArchive{}, kPassword);
  mediaPreparation.AddArchive(MemoryArchive{inMemory.bytes.data(), static_cast<uint32_t>(inMemory.bytes.size()), 0},
                              "wrong password");
  mediaPreparation.Start();
  mediaPreparation.Finish();
  mediaPreparation.Finish();  // twice, and with nothing started, is harmless
  DeleteFileA(tooLong.c_str());
  EXPECT_EQ(ExtractBytes(inMemory.bytes, "model.c3d"), inMemory.entries[2].data);
}

}  // namespace
