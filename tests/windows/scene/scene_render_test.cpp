// The whole scene on a real device, checked by reading back the frame: the car at the centre in
// the colour the registry gives, its reflection below the floor, the flares at the lamps, the
// fade overlay. The map and effect archives are this program's "MediaData" resources, packed
// from the small scene in media/; the car file is packed beside the program.
#include <d3dx8.h>

#include <gtest/gtest.h>

#include <car_list.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine_test_support.h"
#include "geometry_buffers.h"
#include "scene_app.h"
#include "scene_registry.h"
#include "texture_manager.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Rgb {
  int r, g, b;
};
// The pixel at a point of the frame; a point outside it fails the test.
uint32_t PixelAt(const Frame& frame, POINT at) {
  EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x < static_cast<LONG>(frame.width) && at.y < static_cast<LONG>(frame.height))
      << at.x << ", " << at.y;
  if (at.x < 0 || at.y < 0 || at.x >= static_cast<LONG>(frame.width) || at.y >= static_cast<LONG>(frame.height)) {
    return 0;
  }
  return frame.At(static_cast<UINT>(at.x), static_cast<UINT>(at.y));
}

Rgb Split(uint32_t pixel) {
  return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
          static_cast<int>(pixel & 0xFF)};
}

class SceneRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window = CreateTestWindow(kWidth, kHeight);
    direct3D = CreateDirect3DForTest();
  }
  static void TearDownTestSuite() {
    if (direct3D != nullptr) direct3D->Release();
    DestroyWindow(window);
  }

  void SetUp() override {
    ASSERT_NE(direct3D, nullptr);
    D3DDISPLAYMODE desktop{};
    direct3D->GetAdapterDisplayMode(0, &desktop);
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_COPY;  // the back buffer keeps the frame after Present
    p.BackBufferFormat = desktop.Format;
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferCount = 1;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device),
              D3D_OK);
    ResetEngineGlobals();
    textureManager.Init(direct3D, device, p.BackBufferFormat, window);
    geometryBuffers.SetDevice(device, window);
    ClearSceneRegistry();
    InstallCar(kBuiltInCars[0].name, HALDEN_TEST_CAR_FILE);
  }

  void TearDown() override {
    if (app != nullptr) RemoveDeviceResetListener(&app->mapModel);
    ResetEngineGlobals();
    // The scene's models and textures are never released, as in the saver; the device goes.
    app.reset();
    if (device != nullptr) device->Release();
    device = nullptr;
    ClearSceneRegistry();
  }

  // A loaded scene with the body colour `colour`, the camera circling at its defaults, no
  // overlay and no fade.
  void LoadScene(uint32_t colour) {
    SetDword(HKEY_LOCAL_MACHINE, CarKey(kBuiltInCars[0].name), "Color", colour);
    SetDword(HKEY_LOCAL_MACHINE, CarKey(kBuiltInCars[0].name), "Transp", 255);
    app = std::make_unique<SceneApp>();
    app->SetDefaults();
    app->ReadSceneSettings();
    app->settings.ShowTime = 0;
    app->settings.ShowFPS = 0;
    app->settings.ShowHelp = 0;
    app->clockAnimating = false;
    app->helpAnimating = false;
    app->device = device;
    // Circling high and far enough to see the floor between the camera and the car.
    app->sceneSettings.CamType = kCameraClockwise;
    app->sceneSettings.CamHeight = 32;
    app->sceneSettings.CamDistance = 75;
    app->SetFixedRenderStates(device);
    ASSERT_EQ(app->LoadScene(device), 0);
    ASSERT_NE(app->carShader, 0u);
    ASSERT_NE(app->cubeTexture, nullptr);
    sceneCamera = CameraState{};
    app->fadeState = 0;
  }

  Frame Render() {
    app->UpdateFrame(device, 0.0f);
    app->RenderFrame(device);
    return ReadBackBuffer(device);
  }

  // Where a world point lands on the screen.
  POINT Project(const D3DXVECTOR3& point) const {
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &app->view, &app->projection);
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, &viewProjection);
    return {static_cast<LONG>((clip.x + 1.0f) / 2.0f * kWidth), static_cast<LONG>((1.0f - clip.y) / 2.0f * kHeight)};
  }

  static HWND window;
  static IDirect3D8* direct3D;
  IDirect3DDevice8* device = nullptr;
  std::unique_ptr<SceneApp> app;
};

HWND SceneRenderTest::window = nullptr;
IDirect3D8* SceneRenderTest::direct3D = nullptr;

TEST_F(SceneRenderTest, TheCarStandsAtTheCentreInItsBodyColour) {
  LoadScene(0x00FF0000);
  const Frame red = Render();
  ASSERT_FALSE(red.pixels.empty());
  const POINT centre = Project(D3DXVECTOR3(0.0f, 0.4f, 0.0f));
  EXPECT_NEAR(centre.x, kWidth / 2, 2);
  const Rgb redBody = Split(PixelAt(red, centre));
  EXPECT_GT(redBody.r, 80);
  EXPECT_GT(redBody.r, 3 * (redBody.b + 1));
  TearDown();
  SetUp();
  LoadScene(0x000000FF);
  const Frame blue = Render();
  const Rgb blueBody = Split(PixelAt(blue, centre));
  EXPECT_GT(blueBody.b, 80);
  EXPECT_GT(blueBody.b, 3 * (blueBody.r + 1));
}

// The device states a frame and the loading picture can touch, as the device holds them.
struct DeviceStates {
  DWORD render[256] = {};
  DWORD stage[8][29] = {};
  IDirect3DBaseTexture8* textures[8] = {};
  DWORD vertexShader = 0;
  IDirect3DVertexBuffer8* stream = nullptr;
  UINT stride = 0;
  D3DMATRIX view{}, projection{}, world{};
  float constants[17][4] = {};
  bool operator==(const DeviceStates& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};

DeviceStates ReadDeviceStates(IDirect3DDevice8* device) {
  DeviceStates states;
  for (DWORD state = 0; state < 256; ++state)
    device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &states.render[state]);
  for (DWORD stage = 0; stage < 8; ++stage) {
    for (DWORD type = 1; type < 29; ++type) {
      // Direct3D 8 has no texture stage state 12 (the older interfaces' combined address
      // mode): asking for it reads outside the device's table (Wine's 64-bit Direct3D 8 faults).
      if (type == 12) continue;
      device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &states.stage[stage][type]);
    }
    device->GetTexture(stage, &states.textures[stage]);
    if (states.textures[stage] != nullptr) states.textures[stage]->Release();
  }
  device->GetVertexShader(&states.vertexShader);
  device->GetStreamSource(0, &states.stream, &states.stride);
  if (states.stream != nullptr) states.stream->Release();
  device->GetTransform(D3DTS_VIEW, &states.view);
  device->GetTransform(D3DTS_PROJECTION, &states.projection);
  device->GetTransform(D3DTS_WORLD, &states.world);
  device->GetVertexShaderConstant(0, states.constants, 17);
  return states;
}

// Before the loading picture fades, the scene's passes are drawn once into the back buffer so
// that the first frame need not wait for the device to prepare them. That drawing must never be
// seen: the device's states are as before, and the loading picture's frame is the same as
// without it.
TEST_F(SceneRenderTest, ThePreparationFrameIsNeverSeen) {
  LoadScene(0x00FF0000);
  app->UpdateFrame(device, 0.0f);
  app->DrawLoadingScreen(device, 0);
  const Frame picture = ReadBackBuffer(device);
  ASSERT_FALSE(picture.pixels.empty());

  const DeviceStates before = ReadDeviceStates(device);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  app->DrawPreparationFrame(device);
  const Frame prepared = ReadBackBuffer(device);
  ASSERT_FALSE(prepared.pixels.empty());
  const Rgb body = Split(PixelAt(prepared, Project(D3DXVECTOR3(0.0f, 0.4f, 0.0f))));
  // The car was drawn (under the fade overlay, which the preparation draws too).
  EXPECT_GT(body.r, 20);
  EXPECT_GT(body.r, 3 * (body.b + 1));
  EXPECT_TRUE(ReadDeviceStates(device) == before);

  app->DrawLoadingScreen(device, 0);
  const Frame again = ReadBackBuffer(device);
  ASSERT_EQ(again.pixels.size(), picture.pixels.size());
  size_t differing = 0;
  for (size_t i = 0; i < again.pixels.size(); ++i)
    differing += (again.pixels[i] & 0xFFFFFF) != (picture.pixels[i] & 0xFFFFFF);
  EXPECT_EQ(differing, 0u);
}

TEST_F(SceneRenderTest, TheReflectionLiesBelowTheFloorLine) {
  LoadScene(0x00FF0000);
  const Frame frame = Render();
  ASSERT_FALSE(frame.pixels.empty());
  // A point on the car's near side, and its mirror point below the floor.
  const POINT body = Project(D3DXVECTOR3(-1.0f, 0.4f, 0.0f));
  const POINT mirrored = Project(D3DXVECTOR3(-1.0f, -0.4f, 0.0f));
  const POINT floorFar = Project(D3DXVECTOR3(6.0f, 0.0f, 4.0f));
  ASSERT_GT(mirrored.y, body.y);
  const Rgb reflection = Split(PixelAt(frame, mirrored));
  const Rgb bareFloor = Split(PixelAt(frame, floorFar));
  EXPECT_GT(reflection.r, reflection.b + 20);  // red shows through the glazed floor
  EXPECT_LT(std::abs(bareFloor.r - bareFloor.b), 20);
  EXPECT_GT(reflection.r, bareFloor.r);
}

TEST_F(SceneRenderTest, FlaresShineAtTheProjectedLamps) {
  LoadScene(0x00FF0000);
  Render();
  // The lamps hang above the frame of the saver's own camera; look at the far wall's lamps
  // from their height instead, with a wide lens.
  const D3DXVECTOR3 eye(0.0f, 2.6f, 0.0f);
  const D3DXVECTOR3 target(0.0f, 2.6f, -10.0f);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&app->view, &eye, &target, &up);
  D3DXMatrixPerspectiveFovLH(&app->projection, 1.2f, 4.0f / 3.0f, 0.1f, 50.0f);
  D3DXMatrixRotationY(&app->billboard, 0.0f);  // the quads' drawn side towards +z
  device->SetTransform(D3DTS_PROJECTION, &app->projection);
  app->RenderFrame(device);
  const Frame frame = ReadBackBuffer(device);
  ASSERT_FALSE(frame.pixels.empty());
  int checked = 0;
  for (const D3DXVECTOR3& lamp : kLampPositions) {
    D3DXVECTOR3 inView;
    D3DXVec3TransformCoord(&inView, &lamp, &app->view);
    if (inView.z <= 1.0f) continue;  // behind the camera
    const POINT at = Project(lamp);
    if (at.x < 20 || at.x >= kWidth - 20 || at.y < 20 || at.y >= kHeight - 80) continue;
    const double centre = frame.MeanBrightness(at.x - 2, at.y - 2, at.x + 3, at.y + 3);
    const double aside = frame.MeanBrightness(at.x - 2, at.y + 60, at.x + 3, at.y + 65);
    EXPECT_GT(centre, aside + 10.0) << lamp.x << " " << lamp.z;
    const Rgb colour = Split(PixelAt(frame, at));
    EXPECT_GT(colour.r, colour.b) << lamp.x << " " << lamp.z;  // the flare's warm tint
    ++checked;
  }
  EXPECT_GE(checked, 2);
}

TEST_F(SceneRenderTest, TheFadeOverlayDarkensTheFrame) {
  LoadScene(0x00FFFFFF);
  const Frame clear = Render();
  const double bright = clear.MeanBrightness(0, 0, kWidth, kHeight);
  ASSERT_GT(bright, 10.0);
  app->fadeState = -1;
  sceneCamera.fadeAccumulator = 200.0f;
  app->UpdateFade(device, 0.0f);
  EXPECT_EQ(app->fadeLevel, 200);
  app->RenderFrame(device);
  const Frame faded = ReadBackBuffer(device);
  const double dark = faded.MeanBrightness(0, 0, kWidth, kHeight);
  EXPECT_LT(dark, bright * 0.35);
  EXPECT_GT(dark, bright * 0.1);
}

TEST_F(SceneRenderTest, TheSceneSurvivesADeviceReset) {
  LoadScene(0x00FF0000);
  const Frame before = Render();
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = TRUE;
  p.SwapEffect = D3DSWAPEFFECT_COPY;
  D3DDISPLAYMODE desktop{};
  direct3D->GetAdapterDisplayMode(0, &desktop);
  p.BackBufferFormat = desktop.Format;
  p.BackBufferWidth = kWidth;
  p.BackBufferHeight = kHeight;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  ASSERT_EQ(ResetDeviceWithListeners(device, &p), D3D_OK);
  app->SetFixedRenderStates(device);
  const Frame after = Render();
  ASSERT_FALSE(after.pixels.empty());
  const POINT floorFar = Project(D3DXVECTOR3(6.0f, 0.0f, 4.0f));
  // The map (default-pool buffers) is drawn again: the floor is not black.
  EXPECT_GT(Split(PixelAt(after, floorFar)).g, 20);
  EXPECT_NEAR(Split(PixelAt(after, floorFar)).g, Split(PixelAt(before, floorFar)).g, 12);
}

}  // namespace
