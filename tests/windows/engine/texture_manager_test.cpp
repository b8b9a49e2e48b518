/*
 * Exercises the texture table through a fixture that initialises it either on the real test device
 * or on TextureFailingDevice, a wrapper that records texture creation and refuses it on demand.
 * Tests load a small generated bitmap from memory or from a temp file. They check reuse by name
 * and folder, the smaller 16-bit retry after a failed creation, the single warning box, binding to
 * texture stages, releasing, and the limits on names and table size. Nothing is created until
 * InitWith has run, and ResetEngineGlobals gives a fresh table where one test runs several cases.
 */
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "forwarding_d3d8.h"

namespace {
// The tests compare these whole against the box text, so any change here must match the text the
// manager shows.
constexpr char kOutOfMemoryText[] = "Not enought video memory. There why some objects will be white color.";
constexpr char kNotLoadedText[] = "Some textures was not loaded. There why some objects will be white color.";

// A device whose texture creation the test controls: it records every request and fails those
// wider than a limit, or every one, with a chosen code.
class TextureFailingDevice : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;
  // Every request is logged before the decision, so tests see failed and successful attempts
  // alike. A width over widestAccepted, or any request while failAll is set, returns failure
  // without reaching the real device.
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DTexture8** texture) override {
    requests.push_back({width, height, format});
    if (width > widestAccepted || failAll) return failure;
    return inner_->CreateTexture(width, height, levels, usage, format, pool, texture);
  }
  // Reports the real caps except MaxTextureWidth, which is replaced when maxTextureWidth is
  // nonzero, so Init can be shown a small limit.
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* caps) override {
    const HRESULT result = inner_->GetDeviceCaps(caps);
    if (maxTextureWidth != 0) caps->MaxTextureWidth = maxTextureWidth;
    return result;
  }
  struct Request {
    UINT width, height;
    D3DFORMAT format;
  };
  std::vector<Request> requests;
  // The largest UINT, so by default no width is refused.
  UINT widestAccepted = 0xFFFFFFFF;
  bool failAll = false;
  // The default out-of-video-memory code is what leads to the out-of-memory warning text in the
  // warning test.
  HRESULT failure = D3DERR_OUTOFVIDEOMEMORY;
  // Zero leaves the device's own MaxTextureWidth untouched.
  DWORD maxTextureWidth = 0;
};

class TextureManagerTest : public EngineDeviceTest {
 protected:
  // Builds the wrapper over the real device and a 64 by 32 bitmap that every Load uses unless a
  // test replaces picture.
  void SetUp() override {
    EngineDeviceTest::SetUp();
    device->AddRef();
    failing = new TextureFailingDevice(device);
    picture = MakeBmp(64, 32, 0x336699);
  }
  void TearDown() override {
    EngineDeviceTest::TearDown();
    failing->Release();
  }
  // Uses a 32-bit X8R8G8B8 display format and the fixture window; passing failing routes every
  // texture creation through the wrapper.
  void InitWith(IDirect3DDevice8* target) { textureManager.Init(direct3D, target, D3DFMT_X8R8G8B8, window); }
  TextureHandle Load(const char* name, const char* folder = "Digits\\") {
    return textureManager.LoadFromMemory(picture.data(), static_cast<uint32_t>(picture.size()), name, folder);
  }

  TextureFailingDevice* failing = nullptr;
  std::vector<uint8_t> picture;
};

// Init stores the device and window and takes maxTextureWidth from the device caps. It chooses its
// 16-bit fallback by asking adapter 0's HAL device: A1R5G5B5 when that is allowed as a texture on
// an X8R8G8B8 display, otherwise R5G6B5. DXT5 is only checked when the hardware reports it, and
// compression stays off after Init either way.
TEST_F(TextureManagerTest, InitProbesTheDevice) {
  InitWith(device);
  EXPECT_EQ(textureManager.device, device);
  EXPECT_EQ(textureManager.window, window);
  D3DCAPS8 caps{};
  device->GetDeviceCaps(&caps);
  EXPECT_EQ(textureManager.maxTextureWidth, static_cast<int32_t>(caps.MaxTextureWidth));
  const bool acceptsA1R5G5B5 =
      SUCCEEDED(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5));
  EXPECT_EQ(textureManager.fallbackFormat, acceptsA1R5G5B5 ? D3DFMT_A1R5G5B5 : D3DFMT_R5G6B5);
  const bool acceptsDxt5 =
      SUCCEEDED(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5));
  if (acceptsDxt5) {
    EXPECT_EQ(textureManager.compressionSupported, 1);
    EXPECT_EQ(textureManager.compressedFormat, D3DFMT_DXT5);
  }
  EXPECT_EQ(textureManager.compressionEnabled, 0);
}

// Before Init, and after Init with a null device, Load returns index -1 and adds no entry, yet the
// handle still carries the requested name and folder.
TEST_F(TextureManagerTest, WithoutADeviceNothingIsMade) {
  const TextureHandle handle = Load("digit_0.JPG");
  EXPECT_EQ(handle.index, -1);
  EXPECT_STREQ(handle.name, "digit_0.JPG");
  EXPECT_STREQ(handle.folder, "Digits\\");
  EXPECT_EQ(textureManager.count, 0);
  textureManager.Init(direct3D, nullptr, D3DFMT_X8R8G8B8, window);
  EXPECT_EQ(textureManager.device, nullptr);
  EXPECT_EQ(Load("digit_0.JPG").index, -1);
}

// Entries match on name and folder together and case-sensitively: the same pair reuses slot 0,
// another folder gets slot 1 and the upper-case name gets slot 2.
TEST_F(TextureManagerTest, ReuseByNameAndFolder) {
  InitWith(device);
  const TextureHandle first = Load("digit_0.JPG");
  const TextureHandle again = Load("digit_0.JPG");
  const TextureHandle otherFolder = Load("digit_0.JPG", "Notif\\");
  const TextureHandle otherCase = Load("DIGIT_0.JPG");
  EXPECT_EQ(first.index, 0);
  EXPECT_EQ(again.index, 0);
  EXPECT_EQ(otherFolder.index, 1);
  EXPECT_EQ(otherCase.index, 2);
  EXPECT_EQ(textureManager.count, 3);
  const TextureEntry& entry = textureManager.entries[0];
  EXPECT_STREQ(entry.name, "digit_0.JPG");
  EXPECT_STREQ(entry.folder, "Digits\\");
  EXPECT_EQ(entry.loaded, 1);
  EXPECT_EQ(entry.fromMemory, 1);
  ASSERT_NE(entry.texture, nullptr);
  // The managed texture keeps the picture's own 64 by 32 size.
  const D3DSURFACE_DESC description = textureManager.GetLevelDesc(first);
  EXPECT_EQ(description.Width, 64u);
  EXPECT_EQ(description.Height, 32u);
  EXPECT_EQ(description.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(entry.texture->GetLevelCount(), 7u);  // 64 x 32 down to 1 x 1
}

// With widths over 256 refused, the first request for the 512 by 512 picture fails at full width.
// The last, successful request is 256 by 256 in fallbackFormat, and the stored texture has that
// width and format.
TEST_F(TextureManagerTest, SecondAttemptIsSmallerIn16Bits) {
  failing->widestAccepted = 256;
  picture = MakeBmp(512, 512, 0xFFFFFF);
  InitWith(failing);
  const TextureHandle handle = Load("help.JPG", "Notif\\");
  EXPECT_EQ(handle.index, 0);
  ASSERT_EQ(textureManager.entries[0].loaded, 1);
  ASSERT_GE(failing->requests.size(), 2u);
  EXPECT_EQ(failing->requests.front().width, 512u);
  EXPECT_EQ(failing->requests.back().width, 256u);
  EXPECT_EQ(failing->requests.back().height, 256u);
  EXPECT_EQ(failing->requests.back().format, textureManager.fallbackFormat);
  const D3DSURFACE_DESC description = textureManager.GetLevelDesc(handle);
  EXPECT_EQ(description.Width, 256u);
  EXPECT_EQ(description.Format, textureManager.fallbackFormat);
}

// The retry is also capped by the caps width: with MaxTextureWidth reported as 128 and only 128
// accepted, the last request is 128 wide and the load succeeds.
TEST_F(TextureManagerTest, SecondAttemptRespectsASmallMaximumWidth) {
  failing->widestAccepted = 128;
  failing->maxTextureWidth = 128;
  picture = MakeBmp(512, 512, 0xFFFFFF);
  InitWith(failing);
  EXPECT_EQ(textureManager.maxTextureWidth, 128);
  Load("big.bmp");
  ASSERT_FALSE(failing->requests.empty());
  EXPECT_EQ(failing->requests.back().width, 128u);
  EXPECT_EQ(textureManager.entries[0].loaded, 1);
}

// Two cases go through the same checks. A device that refuses every texture gives the
// out-of-memory text, while a working device fed 100 bytes that are no picture gives the
// not-loaded text. In both, each failed load still takes a slot and the second failure adds no
// box.
TEST_F(TextureManagerTest, WarningTextFollowsTheCauseAndIsShownOnce) {
  struct Case {
    bool deviceFails;
    const char* text;
  };
  for (const Case& c : {Case{true, kOutOfMemoryText}, Case{false, kNotLoadedText}}) {
    // Clears the table and warningShown, so the second case starts at slot 0 with no box shown
    // yet.
    ResetEngineGlobals();
    failing->failAll = c.deviceFails;
    failing->requests.clear();
    InitWith(failing);
    if (!c.deviceFails) picture.assign(100, 0x5A);  // no picture at all
    MessageBoxWatcher watcher;
    const TextureHandle first = Load("a.JPG");
    const TextureHandle second = Load("b.JPG");
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(textureManager.count, 2);
    EXPECT_EQ(textureManager.entries[0].texture, nullptr);
    EXPECT_EQ(textureManager.entries[0].loaded, 0);
    EXPECT_EQ(textureManager.warningShown, 1);
    ASSERT_EQ(watcher.boxes().size(), 1u);
    EXPECT_EQ(watcher.boxes()[0].caption, "Warning!");
    EXPECT_EQ(watcher.boxes()[0].text, c.text);
    if (c.deviceFails) {
      EXPECT_GE(failing->requests.size(), 4u);  // two attempts per picture
    }
    // The failed entry keeps its slot and binds no texture.
    device->SetTexture(0, nullptr);
    textureManager.Bind(0, first);
    IDirect3DBaseTexture8* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    // Loading it again makes nothing and shows nothing.
    EXPECT_EQ(Load("a.JPG").index, 0);
    EXPECT_EQ(watcher.boxes().size(), 1u);
  }
}

// GetTempPathA returns the folder with a trailing backslash, so name and folder join into the
// written path. The loaded entry is marked as not from memory.
TEST_F(TextureManagerTest, LoadFromFileNamesThePictureInItsWarning) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "halden_texture.bmp";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(picture.data(), 1, picture.size(), file);
  std::fclose(file);

  InitWith(device);
  MessageBoxWatcher watcher;
  const TextureHandle loaded = textureManager.LoadFromFile("halden_texture.bmp", folder);
  EXPECT_EQ(loaded.index, 0);
  EXPECT_EQ(textureManager.entries[0].loaded, 1);
  EXPECT_EQ(textureManager.entries[0].fromMemory, 0);
  // An empty name is refused with no slot and no box, so the missing file below gets index 1 and
  // the only warning, which names the file.
  EXPECT_EQ(textureManager.LoadFromFile("", folder).index, -1);
  const TextureHandle missing = textureManager.LoadFromFile("missing.bmp", folder);
  EXPECT_EQ(missing.index, 1);
  ASSERT_EQ(watcher.boxes().size(), 1u);
  EXPECT_EQ(watcher.boxes()[0].text, "Texture missing.bmp not loaded. There why some objects will be white color.");
  std::remove(path.c_str());
}

// Bind puts the entry's texture on a stage, and kNoTexture clears that stage. An index that is
// negative, equal to count (1 here) or far beyond, or a stage of 8 or -1, leaves the current
// binding alone.
TEST_F(TextureManagerTest, BindRules) {
  InitWith(device);
  const TextureHandle handle = Load("digit_1.JPG");
  IDirect3DTexture8* texture = textureManager.entries[0].texture;
  ASSERT_NE(texture, nullptr);
  // GetTexture adds a reference, so it is dropped at once; the pointer is only compared.
  auto boundAt = [](DWORD stage) {
    IDirect3DBaseTexture8* bound = nullptr;
    device->GetTexture(stage, &bound);
    if (bound != nullptr) bound->Release();
    return bound;
  };
  textureManager.Bind(1, handle);
  EXPECT_EQ(boundAt(1), texture);
  TextureHandle none = kNoTexture;
  textureManager.Bind(1, none);
  EXPECT_EQ(boundAt(1), nullptr);

  textureManager.Bind(0, handle);
  const int32_t badIndexes[] = {-2, 1, 1000};
  for (int32_t index : badIndexes) {
    TextureHandle bad = handle;
    bad.index = index;
    textureManager.Bind(0, bad);
    EXPECT_EQ(boundAt(0), texture) << "index " << index;
  }
  textureManager.Bind(8, handle);  // no such stage: nothing happens
  textureManager.Bind(-1, handle);
  EXPECT_EQ(boundAt(0), texture);
  // Leaves stage 0 empty for the tests that follow.
  device->SetTexture(0, nullptr);
}

// ReleaseAll drops every texture and clears loaded but keeps count, names and slots. A released
// handle therefore binds nothing, and loading the same name again finds its old slot.
TEST_F(TextureManagerTest, ReleaseAllKeepsTheTable) {
  InitWith(device);
  const TextureHandle first = Load("digit_2.JPG");
  Load("digit_3.JPG");
  textureManager.ReleaseAll();
  EXPECT_EQ(textureManager.count, 2);
  EXPECT_STREQ(textureManager.entries[1].name, "digit_3.JPG");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(textureManager.entries[i].texture, nullptr);
    EXPECT_EQ(textureManager.entries[i].loaded, 0);
  }
  textureManager.Bind(0, first);
  IDirect3DBaseTexture8* bound = nullptr;
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(Load("digit_2.JPG").index, 0);  // the name still names its entry
  textureManager.ReleaseAll();              // a second release finds nothing
}

// Empty names, and names or folders of 128 characters, are refused with -1 and no entry; 127
// characters is accepted and then reused. With count forced to kMaxTextures a new name is refused
// and count stays put; count then goes back to the one real entry.
TEST_F(TextureManagerTest, BadNamesAndAFullTableMakeNoEntry) {
  InitWith(device);
  const std::string longName(128, 'n');
  const std::string longestName(127, 'n');
  EXPECT_EQ(Load("").index, -1);
  EXPECT_EQ(Load(longName.c_str()).index, -1);
  EXPECT_EQ(Load("x.JPG", longName.c_str()).index, -1);
  EXPECT_EQ(textureManager.count, 0);
  EXPECT_EQ(Load(longestName.c_str()).index, 0);
  EXPECT_EQ(Load(longestName.c_str()).index, 0);
  textureManager.count = kMaxTextures;
  EXPECT_EQ(Load("one_more.JPG").index, -1);
  EXPECT_EQ(textureManager.count, kMaxTextures);
  textureManager.count = 1;
}
}  // namespace
