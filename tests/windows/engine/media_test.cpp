// The loading picture, the glyphs and the help picture from an embedded media archive 452.
// Built twice: with every glyph, and with "digit_5.JPG" left out of the archive.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_test_support.h"
#include "frame_capture_device.h"
#include "geometry_buffers.h"
#include "saver_application.h"
#include "texture_manager.h"

namespace {
// The texture manager and geometry buffers are bound to the fixture's device before each test, and
// app.device is cleared before the base teardown releases that device.
class MediaTest : public EngineDeviceTest {
 protected:
  void SetUp() override {
    EngineDeviceTest::SetUp();
    geometryBuffers.SetDevice(device, window);
    textureManager.Init(direct3D, device, D3DFMT_X8R8G8B8, window);
    app.device = device;
  }
  void TearDown() override {
    app.device = nullptr;
    EngineDeviceTest::TearDown();
  }
  SaverApplication app;
};

TEST_F(MediaTest, GlyphsAndHelpPictureEnterTheTextureManager) {
  const char* names[kDigitTextureCount] = {"digit_0.JPG", "digit_1.JPG", "digit_2.JPG", "digit_3.JPG", "digit_4.JPG",
                                           "digit_5.JPG", "digit_6.JPG", "digit_7.JPG", "digit_8.JPG", "digit_9.JPG",
                                           "digit_t.JPG", "digit_q.JPG", "digit_A.JPG", "digit_M.JPG", "digit_P.JPG"};
  // Fifteen glyph pictures must be added from Digits in glyph-code order, then help.JPG from
  // Notif. expectedIndex counts texture-manager entries, so when digit_5 is left out every later
  // entry sits one index lower, and the count is 15 instead of 16.
  EXPECT_EQ(app.LoadDigitTextures(device), 0);
  int32_t expectedIndex = 0;
  for (int i = 0; i < kDigitTextureCount; ++i) {
#ifdef HALDEN_WITHOUT_DIGIT_5
    if (i == 5) {
      // The left-out picture leaves its slot at index -1 and takes no texture-manager entry.
      EXPECT_EQ(app.digitTextures[i].index, -1);
      continue;
    }
#endif
    ASSERT_EQ(app.digitTextures[i].index, expectedIndex) << names[i];
    const TextureEntry& entry = textureManager.entries[expectedIndex];
    EXPECT_STREQ(entry.name, names[i]);
    EXPECT_STREQ(entry.folder, "Digits\\");
    EXPECT_EQ(entry.loaded, 1) << names[i];
    ++expectedIndex;
  }
  ASSERT_EQ(app.helpTexture.index, expectedIndex);
  EXPECT_STREQ(textureManager.entries[expectedIndex].name, "help.JPG");
  EXPECT_STREQ(textureManager.entries[expectedIndex].folder, "Notif\\");
  EXPECT_EQ(textureManager.GetLevelDesc(app.helpTexture).Width, 64u);
  EXPECT_EQ(textureManager.count, expectedIndex + 1);
}

TEST_F(MediaTest, LoadingPictureCoversTheScreen) {
  device->AddRef();
  FrameCaptureDevice* capture = new FrameCaptureDevice(device);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // The loading screen must make exactly one textured draw, the picture.
  EXPECT_EQ(app.DrawLoadingScreen(capture, 0), 0);
  EXPECT_EQ(capture->texturedDraws, 1);
  // The frame is copied out before the capture device is released, so the checks do not depend on
  // the capture device's lifetime.
  const Frame frame = capture->lastFrame;
  capture->Release();
  ASSERT_EQ(frame.width, 640u);
  // The picture is a flat (192, 48, 32), stretched over the whole screen.
  for (const UINT x : {5u, 320u, 634u}) {
    for (const UINT y : {5u, 240u, 474u}) {
      const uint32_t p = frame.At(x, y);
      EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 192, 8) << x << "," << y;
      EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 48, 8) << x << "," << y;
      EXPECT_NEAR(static_cast<int>(p & 0xFF), 32, 8) << x << "," << y;
    }
  }
}
}  // namespace
