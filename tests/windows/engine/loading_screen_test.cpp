// The loading screen without its picture (this program embeds no media archive): the flat
// grey quad, one frame without fading, the fade's levels and timing.
#include <gtest/gtest.h>

#include <vector>

#include "app_timer.h"
#include "engine_test_support.h"
#include "frame_capture_device.h"
#include "geometry_buffers.h"
#include "saver_application.h"
#include "screen_vertex.h"
#include "texture_manager.h"

namespace {
class LoadingScreenTest : public EngineDeviceTest {
 protected:
  void SetUp() override {
    EngineDeviceTest::SetUp();
    device->AddRef();
    recorder = new FrameCaptureDevice(device);
    geometryBuffers.SetDevice(recorder, window);
    textureManager.Init(direct3D, recorder, D3DFMT_X8R8G8B8, window);
    app.device = recorder;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  }
  void TearDown() override {
    app.device = nullptr;
    EngineDeviceTest::TearDown();
    recorder->Release();
  }
  SaverApplication app;
  FrameCaptureDevice* recorder = nullptr;
};

TEST_F(LoadingScreenTest, WithoutFadeOneFullBrightFrame) {
  const int32_t parity = app.frameParity;
  EXPECT_EQ(app.DrawLoadingScreen(recorder, 0), 0);
  ASSERT_EQ(recorder->levels.size(), 1u);
  EXPECT_GT(recorder->levels[0], 250.0);  // untextured white at level 255
  EXPECT_EQ(recorder->texturedDraws, 0);
  EXPECT_EQ(app.frameParity, 1 - parity);
  EXPECT_EQ(app.hudQuad, 0);

  // The quad keeps depth 0.99 and rhw 0.5 for every later rewrite.
  const auto* v = static_cast<const ScreenVertex*>(geometryBuffers.Lock(app.hudQuad));
  ASSERT_NE(v, nullptr);
  const float expectedUv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].z, 0.99f);
    EXPECT_EQ(v[i].rhw, 0.5f);
    EXPECT_EQ(v[i].u, expectedUv[i][0]);
    EXPECT_EQ(v[i].v, expectedUv[i][1]);
  }
  geometryBuffers.Unlock(app.hudQuad);
  DWORD zEnable = 0;
  device->GetRenderState(D3DRS_ZENABLE, &zEnable);
  EXPECT_EQ(zEnable, static_cast<DWORD>(TRUE));
}

TEST_F(LoadingScreenTest, FadeFallsAt240PerSecondAndNeverReachesBlack) {
  app.DrawLoadingScreen(recorder, 0);
  recorder->levels.clear();
  recorder->times.clear();
  const int32_t parity = app.frameParity;
  EXPECT_EQ(app.DrawLoadingScreen(recorder, 1), 0);
  EXPECT_EQ(app.hudQuad, 1);  // a new slot on every call

  const std::vector<double>& levels = recorder->levels;
  ASSERT_GE(levels.size(), 10u);
  EXPECT_LE(levels.size(), 60u);  // at most one frame per 20 ms
  for (size_t i = 1; i < levels.size(); ++i) EXPECT_LE(levels[i], levels[i - 1] + 0.5) << "frame " << i;
  EXPECT_GE(levels.back(), 2.5);   // the last frame is never fully black
  EXPECT_LT(levels.back(), 20.0);  // but nearly
  const float duration = recorder->times.back() - recorder->times.front();
  EXPECT_GT(duration, 0.8f);
  EXPECT_LT(duration, 1.6f);
  // Levels follow the clock: 240 per second.
  const size_t middle = levels.size() / 2;
  const double expected = levels.front() - 240.0 * (recorder->times[middle] - recorder->times.front());
  EXPECT_NEAR(levels[middle], expected, 25.0);
  EXPECT_EQ(app.frameParity, (levels.size() % 2 == 0) ? parity : 1 - parity);
}
}  // namespace
