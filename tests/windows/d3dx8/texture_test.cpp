// Textures made by our D3DX on the real device: format, size, levels and pixels read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "com_ptr.h"
#include "device_fixture.h"
#include "fixtures/picture_fixtures.h"

namespace {

using d3dx8_fixtures::Bytes;
using d3dx8_test::PixelAt;
using d3dx8_test::TestDevice;

// Fixture that takes the shared device. SetUp's ASSERT stops each test when none could be made.
class D3dxTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = TestDevice::Get();
    ASSERT_NE(nullptr, device_) << TestDevice::Failure();
  }

  // Creates with the texture manager's arguments, or with a given size and format.
  HRESULT Create(const Bytes& file, IDirect3DTexture8** texture, UINT size = 0, D3DFORMAT format = D3DFMT_UNKNOWN,
                 D3DXIMAGE_INFO* info = nullptr, D3DPOOL pool = D3DPOOL_MANAGED, UINT levels = 0) {
    // One size serves as both width and height, with 0 meaning the file's own. Levels 0 asks for a
    // full chain, with default filters and no colour key.
    return D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), static_cast<UINT>(file.size()), size, size, levels,
                                               0, format, pool, D3DX_DEFAULT, D3DX_DEFAULT, 0, info, nullptr, texture);
  }

  IDirect3DDevice8* device_ = nullptr;
};

// Reads the size, format and pool of one mip level.
D3DSURFACE_DESC Describe(IDirect3DTexture8* texture, UINT level = 0) {
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(level, &desc);
  return desc;
}

// The picture of the help and glyph textures: a 4 x 2 PNG with alpha.
Bytes FourByTwoPng() {
  // RGBA bytes, four pixels per row: red, green, blue, then white at alpha 128. Both rows are
  // alike.
  const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128,
                               255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  return d3dx8_fixtures::MakePng(4, 2, rgba, true);
}

TEST_F(D3dxTexture, PngKeepsItsSizeAlphaFormatAndGetsAFullChain) {
  ComPtr<IDirect3DTexture8> texture;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(S_OK, Create(FourByTwoPng(), &texture, 0, D3DFMT_UNKNOWN, &info));
  EXPECT_EQ(4u, info.Width);
  EXPECT_EQ(2u, info.Height);
  EXPECT_EQ(D3DFMT_A8R8G8B8, info.Format);
  EXPECT_EQ(D3DXIFF_PNG, info.ImageFileFormat);
  EXPECT_EQ(D3DRTYPE_TEXTURE, info.ResourceType);
  const D3DSURFACE_DESC desc = Describe(texture.get());
  EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
  EXPECT_EQ(D3DPOOL_MANAGED, desc.Pool);
  EXPECT_EQ(4u, desc.Width);
  EXPECT_EQ(2u, desc.Height);
  // A 4 x 2 picture gives three levels: 4 x 2, 2 x 1 and 1 x 1.
  ASSERT_EQ(3u, texture->GetLevelCount());
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
  // Read as a DWORD, A8R8G8B8 puts alpha in the top byte, so opaque red is 0xFFFF0000.
  EXPECT_EQ(0xFFFF0000u, PixelAt(locked, 0, 0));
  EXPECT_EQ(0xFF00FF00u, PixelAt(locked, 1, 1));
  EXPECT_EQ(0xFF0000FFu, PixelAt(locked, 2, 0));
  EXPECT_EQ(0x80FFFFFFu, PixelAt(locked, 3, 1));
  texture->UnlockRect(0);
  // Level 1 (2 x 1): each pixel the mean of a 2 x 2 block.
  ASSERT_EQ(S_OK, texture->LockRect(1, &locked, nullptr, D3DLOCK_READONLY));
  // The left block holds two red and two green pixels. Red and green each come to (255 + 0 + 255 +
  // 0) / 4 = 127.5, giving 0x80; blue is 0 and alpha 0xFF.
  EXPECT_EQ(0xFF808000u, PixelAt(locked, 0, 0));
  // The right block holds blue and half-alpha white twice each. Red and green come to 127.5
  // (0x80), blue to 0xFF, and alpha to (255 + 128 + 255 + 128) / 4 = 191.5 (0xC0).
  EXPECT_EQ(0xC08080FFu, PixelAt(locked, 1, 0));
  texture->UnlockRect(1);
  EXPECT_EQ(1u, Describe(texture.get(), 2).Width);
}

TEST_F(D3dxTexture, JpegTgaAndBmpGetTheirFormats) {
  // A 16 x 16 all-green JPEG at quality 95. It has no alpha, so it gets X8R8G8B8; it is lossy, so
  // each channel may be off by 8.
  std::vector<std::uint8_t> rgb(16 * 16 * 3, 0);
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i + 1] = 255;  // green
  const std::uint8_t bgra[] = {0, 0, 255, 200, 0, 0, 255, 100, 0, 0, 255, 50, 0, 0, 255, 0};
  const Bytes bmp = {'B', 'M', 62, 0, 0, 0, 0, 0,  0, 0, 54, 0, 0,   0, 40, 0, 0,   0, 2, 0, 0,
                     0,   1,   0,  0, 0, 1, 0, 24, 0, 0, 0,  0, 0,   8, 0,  0, 0,   0, 0, 0, 0,
                     0,   0,   0,  0, 0, 0, 0, 0,  0, 0, 0,  0, 255, 0, 0,  0, 255, 0, 0, 0};
  // Level counts follow the size: 16 gives 5 (16 down to 1), and 2 x 2 and 2 x 1 give 2 each. The
  // TGA's first pixel bytes B 0, G 0, R 255, A 200 make 0xC8FF0000.
  const struct {
    const char* name;
    Bytes file;
    D3DFORMAT format;
    UINT width, height, levels;
    DWORD topLeft;
    DWORD tolerance;
  } cases[] = {
      {"jpeg", d3dx8_fixtures::MakeJpeg(16, 16, rgb.data(), false, 95), D3DFMT_X8R8G8B8, 16, 16, 5, 0xFF00FF00, 8},
      {"tga", d3dx8_fixtures::MakeTga32(2, 2, bgra), D3DFMT_A8R8G8B8, 2, 2, 2, 0xC8FF0000, 0},
      {"bmp", bmp, D3DFMT_X8R8G8B8, 2, 1, 2, 0xFF0000FF, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IDirect3DTexture8> texture;
    ASSERT_EQ(S_OK, Create(c.file, &texture));
    const D3DSURFACE_DESC desc = Describe(texture.get());
    EXPECT_EQ(c.format, desc.Format);
    EXPECT_EQ(c.width, desc.Width);
    EXPECT_EQ(c.height, desc.Height);
    EXPECT_EQ(c.levels, texture->GetLevelCount());
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    const DWORD pixel = PixelAt(locked, 0, 0);
    texture->UnlockRect(0);
    // Compared byte by byte, so the tolerance applies to each channel on its own.
    for (int shift = 0; shift < 32; shift += 8) {
      const int expected = (c.topLeft >> shift) & 0xFF, actual = (pixel >> shift) & 0xFF;
      EXPECT_NEAR(expected, actual, static_cast<int>(c.tolerance)) << std::hex << pixel;
    }
  }
}

// Size 128 stretches the 4 x 2 picture to 128 x 128, giving 8 levels (128 down to 1).
TEST_F(D3dxTexture, FallbackSizeAndSixteenBitFormatsAreHonoured) {
  for (const D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_A1R5G5B5}) {
    SCOPED_TRACE(format);
    ComPtr<IDirect3DTexture8> texture;
    ASSERT_EQ(S_OK, Create(FourByTwoPng(), &texture, 128, format));
    const D3DSURFACE_DESC desc = Describe(texture.get());
    EXPECT_EQ(format, desc.Format);
    EXPECT_EQ(128u, desc.Width);
    EXPECT_EQ(128u, desc.Height);
    EXPECT_EQ(8u, texture->GetLevelCount());
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    const WORD topLeft = static_cast<const WORD*>(locked.pBits)[0];
    texture->UnlockRect(0);
    // Opaque red in R5G6B5 is the top five bits, 0xF800. In A1R5G5B5 it is the alpha bit 0x8000
    // plus red 0x7C00, which makes 0xFC00.
    EXPECT_EQ(format == D3DFMT_R5G6B5 ? 0xF800 : 0xFC00, topLeft);  // red
  }
}

// Levels 1 gives a single level, while the default pool still gets the full three-level chain.
TEST_F(D3dxTexture, OneLevelDefaultPoolAndColourKey) {
  ComPtr<IDirect3DTexture8> single;
  ASSERT_EQ(S_OK, Create(FourByTwoPng(), &single, 0, D3DFMT_UNKNOWN, nullptr, D3DPOOL_MANAGED, 1));
  EXPECT_EQ(1u, single->GetLevelCount());

  ComPtr<IDirect3DTexture8> inVideoMemory;
  ASSERT_EQ(S_OK, Create(FourByTwoPng(), &inVideoMemory, 0, D3DFMT_UNKNOWN, nullptr, D3DPOOL_DEFAULT));
  EXPECT_EQ(D3DPOOL_DEFAULT, Describe(inVideoMemory.get()).Pool);
  EXPECT_EQ(3u, inVideoMemory->GetLevelCount());

  const Bytes file = FourByTwoPng();
  ComPtr<IDirect3DTexture8> keyed;
  // Colour key 0xFFFF0000 with no filtering: red texels become fully transparent black, and the
  // others are unchanged.
  ASSERT_EQ(S_OK, D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), static_cast<UINT>(file.size()), 0, 0, 1, 0,
                                                      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                      D3DX_FILTER_NONE, 0xFFFF0000, nullptr, nullptr, &keyed));
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(S_OK, keyed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
  EXPECT_EQ(0x00000000u, PixelAt(locked, 0, 0));  // the red key
  EXPECT_EQ(0xFF00FF00u, PixelAt(locked, 1, 0));
  keyed->UnlockRect(0);
}

TEST_F(D3dxTexture, DxtFileKeepsItsBlocksWhenTheDeviceTakesThem) {
  d3dx8_fixtures::DdsLayout layout;
  layout.width = layout.height = 8;
  layout.fourCc = d3dx8_fixtures::FourCc('D', 'X', 'T', '1');
  Bytes file = d3dx8_fixtures::MakeDdsHeader(layout);
  const std::uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};  // red to blue
  // An 8 x 8 DXT1 picture is 2 x 2 blocks of 8 bytes, so four copies of the block follow the
  // header.
  for (int i = 0; i < 4; ++i) file.insert(file.end(), block, block + 8);
  ComPtr<IDirect3DTexture8> texture;
  ASSERT_EQ(S_OK, Create(file, &texture));
  const D3DSURFACE_DESC desc = Describe(texture.get());
  EXPECT_EQ(8u, desc.Width);
  // The file holds only the top level, yet a full chain of 4 (8, 4, 2, 1) is expected.
  EXPECT_EQ(4u, texture->GetLevelCount());
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
  // The device either keeps DXT1, so the blocks are compared as stored, or the texture is A8R8G8B8
  // and its pixels are checked instead.
  if (desc.Format == D3DFMT_DXT1) {
    EXPECT_EQ(0, std::memcmp(locked.pBits, block, 8));
    // For a compressed level, Pitch is the bytes in one row of blocks, so this offset reaches the
    // first block of the second row.
    EXPECT_EQ(0, std::memcmp(static_cast<const std::uint8_t*>(locked.pBits) + locked.Pitch, block, 8));
  } else {
    EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
    EXPECT_EQ(0xFFFF0000u, PixelAt(locked, 0, 0));
    EXPECT_EQ(0xFF0000FFu, PixelAt(locked, 1, 0));
  }
  texture->UnlockRect(0);
}

TEST_F(D3dxTexture, CubeFacesLandInOrder) {
  d3dx8_fixtures::DdsLayout layout;
  layout.width = layout.height = 2;
  layout.cube = true;
  Bytes file = d3dx8_fixtures::MakeDdsHeader(layout);
  for (std::uint8_t face = 0; face < 6; ++face) {
    // Each face is four pixels with bytes B = face * 40, G 0, R 0, A 255. Face 5 gives 200, which
    // still fits in a byte.
    for (int i = 0; i < 4; ++i) file.insert(file.end(), {static_cast<std::uint8_t>(face * 40), 0, 0, 255});
  }
  ComPtr<IDirect3DCubeTexture8> cube;
  ASSERT_EQ(S_OK, D3DXCreateCubeTextureFromFileInMemory(device_, file.data(), static_cast<UINT>(file.size()), &cube));
  D3DSURFACE_DESC desc{};
  cube->GetLevelDesc(0, &desc);
  EXPECT_EQ(2u, desc.Width);
  EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
  EXPECT_EQ(2u, cube->GetLevelCount());
  for (UINT face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(S_OK, cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, D3DLOCK_READONLY));
    // Each face must read back its own face * 40 in the blue byte, proving the six faces landed in
    // order.
    EXPECT_EQ(0xFF000000u | face * 40, PixelAt(locked, 1, 1)) << "face " << face;
    cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
  }
  // A flat picture covers every face.
  ComPtr<IDirect3DCubeTexture8> flat;
  const Bytes png = FourByTwoPng();
  ASSERT_EQ(S_OK, D3DXCreateCubeTextureFromFileInMemory(device_, png.data(), static_cast<UINT>(png.size()), &flat));
  flat->GetLevelDesc(0, &desc);
  // The 4 x 2 picture yields 4 x 4 faces, the larger of its two sides.
  EXPECT_EQ(4u, desc.Width);
  EXPECT_EQ(4u, desc.Height);
}

TEST_F(D3dxTexture, FailuresGiveCodesAndNoTexture) {
  Bytes damaged = FourByTwoPng();
  // Cutting the PNG to 30 bytes leaves it unreadable.
  damaged.resize(30);
  // texture is preset to a non-null value, showing that each failing call sets it to null.
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
  EXPECT_EQ(D3DXERR_INVALIDDATA, Create(damaged, &texture));
  EXPECT_EQ(nullptr, texture);
  // A palette format is refused as an invalid call.
  EXPECT_EQ(D3DERR_INVALIDCALL, Create(FourByTwoPng(), &texture, 0, D3DFMT_P8));
  EXPECT_EQ(nullptr, texture);
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileInMemory(nullptr, damaged.data(), 30, &texture));
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileInMemory(device_, nullptr, 0, &texture));
  IDirect3DCubeTexture8* cube = nullptr;
  EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateCubeTextureFromFileInMemory(device_, damaged.data(), 30, &cube));
  EXPECT_EQ(nullptr, cube);
}

TEST_F(D3dxTexture, FromFileOnDisk) {
  char folder[MAX_PATH];
  // GetTempPathA's result ends in a backslash, so the file name is appended directly.
  ASSERT_NE(0u, GetTempPathA(MAX_PATH, folder));
  const std::string path = std::string(folder) + "d3dx8_test_flare.tga";
  const std::uint8_t bgra[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
  const Bytes file = d3dx8_fixtures::MakeTga32(2, 2, bgra);
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, out);
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);

  ComPtr<IDirect3DTexture8> texture;
  ASSERT_EQ(S_OK, D3DXCreateTextureFromFileA(device_, path.c_str(), &texture));
  EXPECT_EQ(D3DFMT_A8R8G8B8, Describe(texture.get()).Format);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
  // Bytes 10, 20, 30, 40 taken as B, G, R, A make 0x281E140A. The last pixel's 130, 140, 150, 160
  // make 0xA0968C82 at (1, 1).
  EXPECT_EQ(0x281E140Au, PixelAt(locked, 0, 0));
  EXPECT_EQ(0xA0968C82u, PixelAt(locked, 1, 1));
  texture->UnlockRect(0);

  ComPtr<IDirect3DTexture8> larger;
  D3DXIMAGE_INFO info{};
  // Asks for 8 x 8 with one level, while info still reports the file's own 2-wide TGA.
  ASSERT_EQ(S_OK, D3DXCreateTextureFromFileExA(device_, path.c_str(), 8, 8, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                               D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &larger));
  EXPECT_EQ(8u, Describe(larger.get()).Width);
  EXPECT_EQ(D3DXIFF_TGA, info.ImageFileFormat);
  EXPECT_EQ(2u, info.Width);
  // With the file deleted, the next load must fail with D3DERR_NOTFOUND and leave the pointer
  // null.
  DeleteFileA(path.c_str());

  IDirect3DTexture8* missing = nullptr;
  EXPECT_EQ(D3DERR_NOTFOUND, D3DXCreateTextureFromFileA(device_, path.c_str(), &missing));
  EXPECT_EQ(nullptr, missing);
}

}  // namespace
