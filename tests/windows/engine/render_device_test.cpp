// Device creation from the settings: present parameters of every case from a Direct3D object
// whose answers the test overrides, real devices in the Wine virtual desktop, the gamma ramps
// and the reset.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "d3d8_extra.h"
#include "device_reset.h"
#include "engine_test_support.h"
#include "forwarding_d3d8.h"
#include "geometry_buffers.h"
#include "saver_application.h"
#include "texture_manager.h"

namespace {
// These are the adapter caps set in SetUp. With them, CreateRenderDevice asks for mixed vertex
// processing, as the first test checks.
constexpr DWORD kMixedCaps = 0x40;
constexpr DWORD kVertexShader11 = 0xFFFE0101;

// Records the gamma ramps a device is given.
class GammaRecordingDevice : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;
  // Each ramp is copied by value together with its flags before being forwarded, so the tests read
  // exactly what each call passed.
  void STDMETHODCALLTYPE SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override {
    flags_.push_back(flags);
    ramps_.push_back(*ramp);
    inner_->SetGammaRamp(flags, ramp);
  }
  std::vector<DWORD> flags_;
  std::vector<D3DGAMMARAMP> ramps_;
};

// The real Direct3D with some answers set by the test (unlike the host tests' ScriptedDirect3D,
// a fake of its own). CreateDevice records what it is asked for, refuses a copying swap chain
// with more than one back buffer or with multisampling as Direct3D 8 on Windows does, and hands
// out a real windowed device in its place.
class OverridingDirect3D : public ForwardingDirect3D {
 public:
  using ForwardingDirect3D::ForwardingDirect3D;
  // With displayModeFails set, the call fails without asking the real object. Otherwise the real
  // mode is read, and only its format is replaced when desktopFormat is set, so width and height
  // stay the real desktop's.
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    if (displayModeFails) return D3DERR_NOTAVAILABLE;
    const HRESULT result = inner_->GetAdapterDisplayMode(adapter, mode);
    if (desktopFormat != D3DFMT_UNKNOWN) mode->Format = desktopFormat;
    return result;
  }
  // The depth format asked about is recorded and the answer comes from depthMatches; the real
  // object is never asked.
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT depth) override {
    checkedDepth = depth;
    return depthMatches ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  // The windowed flag of the last check is recorded, so tests can tell whether multisampling was
  // checked for a windowed or a full-screen chain.
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL windowed,
                                                       D3DMULTISAMPLE_TYPE) override {
    multisampleCheckedWindowed = windowed;
    return multisampleAccepted ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE, HWND window, DWORD behaviour,
                                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** created) override {
    // Every call is recorded before anything can refuse it, so requests and behaviours count
    // attempts. The copy check comes before failuresLeft, so a refused copy does not use up a
    // planned failure.
    requests.push_back(*parameters);
    behaviours.push_back(behaviour);
    if (parameters->SwapEffect == D3DSWAPEFFECT_COPY &&
        (parameters->BackBufferCount > 1 || parameters->MultiSampleType != D3DMULTISAMPLE_NONE)) {
      return D3DERR_INVALIDCALL;
    }
    if (failuresLeft > 0) {
      --failuresLeft;
      return D3DERR_NOTAVAILABLE;
    }
    // Whatever was asked for, a real windowed device is handed out. The tests check the parameters
    // requested, not those of this device.
    IDirect3DDevice8* real = CreateWindowedTestDevice(inner_, window);
    if (real == nullptr) return D3DERR_NOTAVAILABLE;
    // lastDevice points at the newest wrapper but takes no reference of its own.
    lastDevice = new GammaRecordingDevice(real);
    *created = lastDevice;
    return D3D_OK;
  }

  bool displayModeFails = false;
  D3DFORMAT desktopFormat = D3DFMT_UNKNOWN;
  bool depthMatches = true;
  bool multisampleAccepted = true;
  // The number of CreateDevice calls still to fail with D3DERR_NOTAVAILABLE after passing the copy
  // check.
  int failuresLeft = 0;
  D3DFORMAT checkedDepth = D3DFMT_UNKNOWN;
  // -1 means no multisample check has been made; a check stores TRUE or FALSE.
  BOOL multisampleCheckedWindowed = -1;
  std::vector<D3DPRESENT_PARAMETERS> requests;
  std::vector<DWORD> behaviours;
  GammaRecordingDevice* lastDevice = nullptr;
};

class RenderDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineGlobals();
    // A 640 x 480 popup window, whose size the desktop-setting and windowed requests take.
    window = CreateTestWindow(640, 480, WS_POPUP | WS_VISIBLE);
    IDirect3D8* real = CreateDirect3DForTest();
    ASSERT_NE(real, nullptr);
    overriding = new OverridingDirect3D(real);
    app.enumeration.direct3D = overriding;
    app.mainWindow = window;
    app.forceWindowed = false;
    app.mode = SaverMode::Full;
    AdapterRecord& adapter = app.enumeration.adapters[0];
    adapter.caps.DevCaps = kMixedCaps;
    adapter.caps.VertexShaderVersion = kVertexShader11;
    // The adapter offers four-sample multisampling and D24X8 depth unless a test changes them or
    // the checks refuse them.
    adapter.multisampleType = D3DMULTISAMPLE_4_SAMPLES;
    adapter.depthFormat = D3DFMT_D24X8;
    adapter.modeCount = 2;
    adapter.modes[0] = {640, 480, D3DFMT_X8R8G8B8};
    adapter.modes[1] = {800, 600, D3DFMT_R5G6B5};
    // Mode 1, 800 x 600 in R5G6B5, is the stored mode the tests expect when desktop settings are
    // off.
    adapter.currentMode = 1;
    app.enumeration.adapterCount = 1;
  }
  void TearDown() override {
    ResetEngineGlobals();
    if (app.device != nullptr) app.device->Release();
    app.device = nullptr;
    // The application's pointer to overriding is cleared before overriding is released.
    app.enumeration.direct3D = nullptr;
    overriding->Release();
    DestroyWindow(window);
  }
  const D3DPRESENT_PARAMETERS& Requested(size_t i = 0) const { return overriding->requests.at(i); }
  // The real adapter's format is read here, bypassing desktopFormat, so requests are compared with
  // what the desktop really uses.
  D3DFORMAT DesktopFormat() const {
    D3DDISPLAYMODE mode{};
    overriding->inner()->GetAdapterDisplayMode(0, &mode);
    return mode.Format;
  }

  SaverApplication app;
  HWND window = nullptr;
  OverridingDirect3D* overriding = nullptr;
};

TEST_F(RenderDeviceTest, DesktopSettingsGiveTheWindowSizeInTheDesktopFormat) {
  app.settings.UseDesktopSettings = 1;
  app.settings.VSYNC = 0;
  ASSERT_EQ(app.CreateRenderDevice(window), 0);
  ASSERT_EQ(overriding->requests.size(), 1u);
  const D3DPRESENT_PARAMETERS& p = Requested();
  EXPECT_FALSE(p.Windowed);
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(p.FullScreen_PresentationInterval, 0u);
  EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(p.BackBufferFormat, DesktopFormat());
  // Desktop settings ask for three back buffers, which rules out a copying swap chain, so DISCARD
  // is used.
  EXPECT_EQ(p.BackBufferCount, 3u);
  EXPECT_EQ(p.BackBufferWidth, 640u);
  EXPECT_EQ(p.BackBufferHeight, 480u);
  EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
  EXPECT_TRUE(p.EnableAutoDepthStencil);
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24X8);
  EXPECT_EQ(p.hDeviceWindow, nullptr);
  EXPECT_EQ(p.Flags, 0u);
  EXPECT_EQ(overriding->behaviours[0], static_cast<DWORD>(D3DCREATE_MIXED_VERTEXPROCESSING));
  // The multisample check was made for a full-screen chain.
  EXPECT_FALSE(overriding->multisampleCheckedWindowed);
  // The managers are bound to the new device and the loading quad exists.
  EXPECT_EQ(textureManager.device, app.device);
  EXPECT_EQ(geometryBuffers.device, app.device);
  EXPECT_EQ(app.hudQuad, 0);
}

TEST_F(RenderDeviceTest, A24BitDesktopRunsIn16Bits) {
  app.settings.UseDesktopSettings = 1;
  // A 24-bit desktop format gives an R5G6B5 back buffer; the three back buffers stay.
  overriding->desktopFormat = D3DFMT_R8G8B8;
  ASSERT_EQ(app.CreateRenderDevice(window), 0);
  EXPECT_EQ(Requested().BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(Requested().BackBufferCount, 3u);
}

TEST_F(RenderDeviceTest, StoredModeWithVsync) {
  app.settings.UseDesktopSettings = 0;
  app.settings.VSYNC = 1;
  // Multisampling is turned off so that VSYNC may use COPY with the stored mode's single back
  // buffer.
  app.enumeration.adapters[0].multisampleType = D3DMULTISAMPLE_NONE;
  ASSERT_EQ(app.CreateRenderDevice(window), 0);
  const D3DPRESENT_PARAMETERS& p = Requested();
  EXPECT_FALSE(p.Windowed);
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_COPY);
  EXPECT_EQ(p.FullScreen_PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_ONE));
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(p.BackBufferCount, 1u);
  EXPECT_EQ(p.BackBufferWidth, 800u);
  EXPECT_EQ(p.BackBufferHeight, 600u);
}

// "VSYNC" sets the full-screen presentation interval; the swap chain copies only where Direct3D 8
// allows it (one back buffer, no multisampling) and discards elsewhere, in the safe-mode retry
// too. Multisampling refused by the check counts as none.
TEST_F(RenderDeviceTest, VsyncCopiesOnlyWhereDirect3DAllowsIt) {
  // Each case gives the mode, the two settings and the adapter's multisampling, whether the check
  // accepts it, and the swap effect, interval, buffer count and multisample type of the first
  // request.
  struct Case {
    const char* name;
    SaverMode mode;
    int32_t useDesktop, vsync;
    D3DMULTISAMPLE_TYPE multisample;
    bool multisampleAccepted;
    D3DSWAPEFFECT swap;
    UINT interval;
    UINT backBuffers;
    D3DMULTISAMPLE_TYPE requestedMultisample;
    // With a value, the first CreateDevice fails for another reason and the safe-mode retry
    // asks for this swap effect.
    std::optional<D3DSWAPEFFECT> retrySwap;
  };
  constexpr SaverMode kFull = SaverMode::Full;
  constexpr D3DMULTISAMPLE_TYPE kNone = D3DMULTISAMPLE_NONE;
  constexpr D3DMULTISAMPLE_TYPE k4 = D3DMULTISAMPLE_4_SAMPLES;
  constexpr D3DSWAPEFFECT kCopy = D3DSWAPEFFECT_COPY;
  constexpr D3DSWAPEFFECT kDiscard = D3DSWAPEFFECT_DISCARD;
  constexpr UINT kOne = D3DPRESENT_INTERVAL_ONE;
  constexpr std::nullopt_t kNoRetry = std::nullopt;
  // A desktop request always has three back buffers, so it always discards. A stored or
  // test-window request copies only without multisampling, which includes the refused case that
  // drops to none. A retry always drops multisampling, so its single-buffer requests copy. Test
  // windows always get interval 0.
  const Case cases[] = {
      {"desktop, vsync off", kFull, 1, 0, k4, true, kDiscard, 0, 3, k4, kNoRetry},
      {"desktop, vsync", kFull, 1, 1, kNone, true, kDiscard, kOne, 3, kNone, kNoRetry},
      {"desktop, vsync, antialiased", kFull, 1, 1, k4, true, kDiscard, kOne, 3, k4, kNoRetry},
      {"desktop, vsync, retry", kFull, 1, 1, k4, true, kDiscard, kOne, 3, k4, kDiscard},
      {"stored mode, vsync off", kFull, 0, 0, kNone, true, kDiscard, 0, 1, kNone, kNoRetry},
      {"stored mode, vsync", kFull, 0, 1, kNone, true, kCopy, kOne, 1, kNone, kNoRetry},
      {"stored mode, vsync, antialiased", kFull, 0, 1, k4, true, kDiscard, kOne, 1, k4, kNoRetry},
      {"stored mode, vsync, multisampling refused", kFull, 0, 1, k4, false, kCopy, kOne, 1, kNone, kNoRetry},
      {"stored mode, vsync, antialiased, retry", kFull, 0, 1, k4, true, kDiscard, kOne, 1, k4, kCopy},
      {"test window, vsync", SaverMode::Test, 1, 1, kNone, true, kCopy, 0, 1, kNone, kNoRetry},
      {"test window, vsync, antialiased", SaverMode::Test, 1, 1, k4, true, kDiscard, 0, 1, k4, kNoRetry},
      {"test window, vsync, antialiased, retry", SaverMode::Test, 1, 1, k4, true, kDiscard, 0, 1, k4, kCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Globals and the previous device are cleared so each case starts like a fresh fixture; the
    // caps, modes and window stay as SetUp made them.
    ResetEngineGlobals();
    if (app.device != nullptr) app.device->Release();
    app.device = nullptr;
    overriding->requests.clear();
    app.mode = c.mode;
    app.settings.UseDesktopSettings = c.useDesktop;
    app.settings.VSYNC = c.vsync;
    app.enumeration.adapters[0].multisampleType = c.multisample;
    overriding->multisampleAccepted = c.multisampleAccepted;
    overriding->failuresLeft = c.retrySwap ? 1 : 0;
    EXPECT_EQ(app.CreateRenderDevice(window), 0);
    // A wrong call count is reported with ADD_FAILURE, so one bad case does not stop the others.
    if (overriding->requests.size() != (c.retrySwap ? 2u : 1u)) {
      ADD_FAILURE() << overriding->requests.size() << " CreateDevice calls";
      continue;
    }
    const D3DPRESENT_PARAMETERS& p = Requested();
    EXPECT_EQ(p.SwapEffect, c.swap);
    EXPECT_EQ(p.FullScreen_PresentationInterval, c.interval);
    EXPECT_EQ(p.BackBufferCount, c.backBuffers);
    EXPECT_EQ(p.MultiSampleType, c.requestedMultisample);
    if (c.retrySwap) {
      const D3DPRESENT_PARAMETERS& retry = Requested(1);
      EXPECT_EQ(retry.SwapEffect, *c.retrySwap);
      EXPECT_EQ(retry.FullScreen_PresentationInterval, c.interval);
      EXPECT_EQ(retry.BackBufferCount, c.backBuffers);
      EXPECT_EQ(retry.MultiSampleType, kNone);
    }
    // A later reset uses the parameters of the device that was made.
    EXPECT_EQ(app.presentParameters.SwapEffect, overriding->requests.back().SwapEffect);
  }
}

TEST_F(RenderDeviceTest, ForcedWindowIs800By600) {
  app.forceWindowed = true;
  // The request is 800 x 600 even though the fixture's window was made 640 x 480.
  ASSERT_EQ(app.CreateRenderDevice(window), 0);
  const D3DPRESENT_PARAMETERS& p = Requested();
  EXPECT_TRUE(p.Windowed);
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(p.BackBufferCount, 0u);
  EXPECT_EQ(p.BackBufferWidth, 800u);  // a popup window's client area is the whole window
  EXPECT_EQ(p.BackBufferHeight, 600u);
  EXPECT_EQ(p.BackBufferFormat, DesktopFormat());
}

TEST_F(RenderDeviceTest, TestModeMakesAWindowedDeviceOfTheClientSize) {
  // Multisampling is off so that VSYNC can select COPY in the windowed case.
  app.enumeration.adapters[0].multisampleType = D3DMULTISAMPLE_NONE;
  struct Case {
    int32_t vsync;
    D3DSWAPEFFECT swap;
  };
  for (const Case& c : {Case{0, D3DSWAPEFFECT_DISCARD}, Case{1, D3DSWAPEFFECT_COPY}}) {
    ResetEngineGlobals();
    if (app.device != nullptr) app.device->Release();
    app.device = nullptr;
    overriding->requests.clear();
    app.mode = SaverMode::Test;
    app.settings.UseDesktopSettings = 1;
    app.settings.VSYNC = c.vsync;
    ASSERT_EQ(app.CreateRenderDevice(window), 0);
    const D3DPRESENT_PARAMETERS& p = Requested();
    EXPECT_TRUE(p.Windowed);
    EXPECT_EQ(p.SwapEffect, c.swap);
    EXPECT_EQ(p.FullScreen_PresentationInterval, 0u);
    // A test window gets one back buffer and interval 0 whatever VSYNC says; VSYNC only chooses
    // between COPY and DISCARD.
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.BackBufferWidth, 640u);
    EXPECT_EQ(p.BackBufferHeight, 480u);
    EXPECT_EQ(p.BackBufferFormat, DesktopFormat());
    EXPECT_TRUE(overriding->multisampleCheckedWindowed);
  }
}

TEST_F(RenderDeviceTest, UnfitDepthAndMultisampleAreReplaced) {
  app.settings.UseDesktopSettings = 1;
  overriding->depthMatches = false;
  overriding->multisampleAccepted = false;
  ASSERT_EQ(app.CreateRenderDevice(window), 0);
  // The adapter's D24X8 is checked first. Once refused, it is replaced by D16, and refused
  // multisampling becomes none.
  EXPECT_EQ(overriding->checkedDepth, D3DFMT_D24X8);
  EXPECT_EQ(Requested().AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(Requested().MultiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(RenderDeviceTest, VertexProcessingFollowsTheCaps) {
  struct Case {
    DWORD devCaps;
    DWORD shaderVersion;
    DWORD expected;
  };
  const Case cases[] = {
      {0x40, 0xFFFE0100, D3DCREATE_MIXED_VERTEXPROCESSING},
      {0x10000, 0xFFFE0101, D3DCREATE_SOFTWARE_VERTEXPROCESSING},  // hardware T&L alone does not count
      {0x40, 0xFFFE0000, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
  };
  // Each case sets DevCaps and the vertex shader version and checks the behaviour flag of the
  // single CreateDevice call.
  for (const Case& c : cases) {
    ResetEngineGlobals();
    if (app.device != nullptr) app.device->Release();
    app.device = nullptr;
    overriding->behaviours.clear();
    app.enumeration.adapters[0].caps.DevCaps = c.devCaps;
    app.enumeration.adapters[0].caps.VertexShaderVersion = c.shaderVersion;
    ASSERT_EQ(app.CreateRenderDevice(window), 0);
    EXPECT_EQ(overriding->behaviours.at(0), c.expected) << std::hex << c.devCaps << " " << c.shaderVersion;
  }
}

TEST_F(RenderDeviceTest, SafeModeRetryKeepsTheOtherFields) {
  app.settings.UseDesktopSettings = 1;
  app.settings.VSYNC = 1;
  // The first request fails with D3DERR_NOTAVAILABLE. The second, safe-mode request keeps the
  // size, buffer count and full-screen flag, but asks for R5G6B5, D16 depth, no multisampling and
  // software vertex processing.
  overriding->failuresLeft = 1;
  ASSERT_EQ(app.CreateRenderDevice(window), 0);
  ASSERT_EQ(overriding->requests.size(), 2u);
  const D3DPRESENT_PARAMETERS& retry = Requested(1);
  EXPECT_EQ(retry.BackBufferWidth, 640u);
  EXPECT_EQ(retry.BackBufferHeight, 480u);
  EXPECT_EQ(retry.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(retry.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(retry.MultiSampleType, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(retry.BackBufferCount, 3u);
  EXPECT_EQ(retry.SwapEffect, D3DSWAPEFFECT_DISCARD);  // three back buffers cannot be copied
  EXPECT_FALSE(retry.Windowed);
  EXPECT_EQ(overriding->behaviours[1], static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
  // The stored parameters are those of the device that was made, for a later reset.
  EXPECT_EQ(app.presentParameters.BackBufferWidth, 640u);
}

TEST_F(RenderDeviceTest, TestModeRetryStaysAWindowedDevice) {
  // Unlike the full-screen retry, which drops to R5G6B5, the windowed retry keeps the desktop
  // format and the client size.
  app.mode = SaverMode::Test;
  overriding->failuresLeft = 1;
  ASSERT_EQ(app.CreateRenderDevice(window), 0);
  const D3DPRESENT_PARAMETERS& retry = Requested(1);
  EXPECT_TRUE(retry.Windowed);
  EXPECT_EQ(retry.BackBufferWidth, 640u);
  EXPECT_EQ(retry.BackBufferFormat, DesktopFormat());
  EXPECT_EQ(retry.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(retry.MultiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(RenderDeviceTest, NoDeviceAtAllGives2) {
  // Both attempts fail, so 2 is returned, no device is kept and the texture manager stays unbound.
  overriding->failuresLeft = 2;
  EXPECT_EQ(app.CreateRenderDevice(window), 2);
  EXPECT_EQ(app.device, nullptr);
  EXPECT_EQ(overriding->requests.size(), 2u);
  EXPECT_EQ(textureManager.device, nullptr);
}

TEST_F(RenderDeviceTest, UnreadableDesktopMode) {
  // The desktop mode is needed for desktop settings and for any windowed device, so 1 is returned
  // before any CreateDevice call. Only the stored full-screen mode goes ahead without it.
  overriding->displayModeFails = true;
  app.settings.UseDesktopSettings = 1;
  EXPECT_EQ(app.CreateRenderDevice(window), 1);
  EXPECT_TRUE(overriding->requests.empty());
  app.mode = SaverMode::Test;
  app.settings.UseDesktopSettings = 0;
  EXPECT_EQ(app.CreateRenderDevice(window), 1);  // a windowed device needs the desktop format
  app.mode = SaverMode::Full;
  EXPECT_EQ(app.CreateRenderDevice(window), 0);  // the stored mode does not
  EXPECT_EQ(Requested().BackBufferWidth, 800u);
}

TEST_F(RenderDeviceTest, GammaRampFromTheSettingAndIdentityAtShutdown) {
  struct Case {
    uint8_t g;
    WORD first, last;
  };
  // At 100 the last entry is 255 x 256 = 65280, the same as the identity ramp restored at
  // shutdown. Both 101 and 200 expect 65355 at the top; only the expected ends are checked.
  for (const Case& c : {Case{100, 0, 65280}, Case{101, 585, 65355}, Case{200, 38325, 65355}, Case{10, 0, 19380}}) {
    ResetEngineGlobals();
    if (app.device != nullptr) app.device->Release();
    app.device = nullptr;
    app.settings.GmCntrl = c.g;
    ASSERT_EQ(app.CreateRenderDevice(window), 0);
    GammaRecordingDevice* device = overriding->lastDevice;
    ASSERT_EQ(device->ramps_.size(), 1u);
    EXPECT_EQ(device->flags_[0], static_cast<DWORD>(D3DSGR_CALIBRATE));
    const D3DGAMMARAMP& ramp = device->ramps_[0];
    EXPECT_EQ(ramp.red[0], c.first);
    EXPECT_EQ(ramp.green[255], c.last);
    EXPECT_EQ(ramp.blue[255], c.last);
  }
  // Shutdown puts back 256 i on every channel; it also releases the device and Direct3D.
  GammaRecordingDevice* device = overriding->lastDevice;
  // ShutdownSaver releases the device and the Direct3D object. These extra references keep both
  // alive so the ramps can be read here, and so TearDown's Release of overriding still has a
  // reference to drop.
  device->AddRef();
  overriding->AddRef();
  app.ShutdownSaver();
  EXPECT_EQ(app.device, nullptr);
  ASSERT_EQ(device->ramps_.size(), 2u);
  EXPECT_EQ(device->flags_[1], static_cast<DWORD>(D3DSGR_CALIBRATE));
  for (int i = 0; i < 256; ++i) {
    // The identity ramp: entry i is 256 x i, for example 255 gives 65280.
    ASSERT_EQ(device->ramps_[1].red[i], 256 * i);
    ASSERT_EQ(device->ramps_[1].blue[i], 256 * i);
  }
  device->Release();
}

// The real thing: full-screen devices in the Wine virtual desktop, from the real catalog, with
// the desktop settings or the stored mode ("UseDesktopSettings"), and "VSYNC" off and on.
class FullScreenDeviceTest : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

TEST_P(FullScreenDeviceTest, CreatesTheFullScreenDevice) {
  ResetEngineGlobals();
  const auto [useDesktop, vsync] = GetParam();
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // A topmost popup the size of the screen, made with the system Static class.
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "Static", "Full", WS_POPUP | WS_VISIBLE, 0, 0, screenWidth, screenHeight,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  {
    SaverApplication app;
    app.forceWindowed = false;
    app.mode = SaverMode::Full;
    app.mainWindow = window;
    app.settings.UseDesktopSettings = useDesktop;
    app.settings.VSYNC = vsync;
    ASSERT_EQ(app.enumeration.CreateDirect3D(), 0);
    // The non-desktop cases expect 800 x 600, and that mode is chosen here from the real catalog.
    app.enumeration.SelectDeviceSettings(800, 600, 32, 0);
    ASSERT_EQ(app.CreateRenderDevice(window), 0);
    ASSERT_NE(app.device, nullptr);
    const UINT expectedWidth = useDesktop ? static_cast<UINT>(screenWidth) : 800u;
    const UINT expectedHeight = useDesktop ? static_cast<UINT>(screenHeight) : 600u;
    D3DDISPLAYMODE mode{};
    app.device->GetDisplayMode(&mode);
    EXPECT_EQ(mode.Width, expectedWidth);
    EXPECT_EQ(mode.Height, expectedHeight);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(app.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC description{};
    back->GetDesc(&description);
    back->Release();
    EXPECT_EQ(description.Width, expectedWidth);
    EXPECT_EQ(description.Height, expectedHeight);
    EXPECT_FALSE(app.presentParameters.Windowed);
    EXPECT_EQ(app.presentParameters.FullScreen_PresentationInterval,
              vsync ? static_cast<UINT>(D3DPRESENT_INTERVAL_ONE) : static_cast<UINT>(D3DPRESENT_INTERVAL_DEFAULT));
    EXPECT_EQ(app.device->TestCooperativeLevel(), D3D_OK);
    // Globals are reset before the device is released.
    ResetEngineGlobals();
    app.ReleaseDevice();
  }
  DestroyWindow(window);
}

// Four cases: desktop settings on and off, each with VSYNC off and on.
INSTANTIATE_TEST_SUITE_P(DesktopAndStoredMode, FullScreenDeviceTest,
                         ::testing::Combine(::testing::Values(1, 0), ::testing::Values(0, 1)));

// A listener that keeps one default-pool vertex buffer, as the scene's map meshes do.
class DefaultPoolHolder : public DeviceResetListener {
 public:
  explicit DefaultPoolHolder(IDirect3DDevice8* device) { Make(device); }
  ~DefaultPoolHolder() {
    if (buffer != nullptr) buffer->Release();
  }
  // The buffer is released and the call counted, so a reset can go through while this listener is
  // registered.
  void OnDeviceLost() override {
    ++lostCalls;
    if (buffer != nullptr) buffer->Release();
    buffer = nullptr;
  }
  // The buffer is made again on the device after the reset.
  void OnDeviceReset(IDirect3DDevice8* device) override {
    ++resetCalls;
    Make(device);
  }
  void Make(IDirect3DDevice8* device) {
    // A 280-byte write-only vertex buffer in the default pool, which Direct3D 8 requires to be
    // gone before a reset.
    device->CreateVertexBuffer(280, D3DUSAGE_WRITEONLY, 0x144, D3DPOOL_DEFAULT, &buffer);
  }
  IDirect3DVertexBuffer8* buffer = nullptr;
  int lostCalls = 0;
  int resetCalls = 0;
};

// A device that reports itself lost and ready for a reset, for a given number of checks.
class LostDevice : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;
  // For the first notResetChecks calls the device answers D3DERR_DEVICENOTRESET; after that it
  // forwards to the real device.
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
    if (notResetChecks > 0) {
      --notResetChecks;
      return D3DERR_DEVICENOTRESET;
    }
    return inner_->TestCooperativeLevel();
  }
  int notResetChecks = 0;
};

class FrameCountingSaver : public SaverApplication {
 public:
  // Frames are counted but nothing is drawn, so the test can tell whether StepFrame reached the
  // draw.
  int32_t RenderFrame(IDirect3DDevice8*) override {
    ++frames;
    return 0;
  }
  int frames = 0;
};

TEST(DeviceResetTest, ResetRecreatesDefaultPoolResourcesOnARealDevice) {
  ResetEngineGlobals();
  HWND window = CreateTestWindow(320, 240);
  FrameCountingSaver app;
  app.forceWindowed = false;
  app.mode = SaverMode::Test;
  app.mainWindow = window;
  app.enumeration.direct3D = CreateDirect3DForTest();
  ASSERT_EQ(app.CreateRenderDevice(window), 0);
  ASSERT_NE(app.device, nullptr);

  DefaultPoolHolder holder(app.device);
  ASSERT_NE(holder.buffer, nullptr);
  // Direct3D 8 refuses the reset while the default-pool buffer exists ...
  EXPECT_TRUE(FAILED(app.device->Reset(&app.presentParameters)));
  // ... and accepts it once the holder has let go of it.
  ASSERT_TRUE(AddDeviceResetListener(&holder));
  // Adding the same listener a second time returns false.
  EXPECT_FALSE(AddDeviceResetListener(&holder));
  // The reset calls OnDeviceLost and OnDeviceReset once each, and the buffer is made again on the
  // reset device.
  EXPECT_EQ(app.ResetRenderDevice(), D3D_OK);
  EXPECT_EQ(holder.lostCalls, 1);
  EXPECT_EQ(holder.resetCalls, 1);
  EXPECT_NE(holder.buffer, nullptr);

  // A lost device seen by the frame step: the reset path runs, that pass draws nothing, and
  // the next pass draws again.
  LostDevice* lost = new LostDevice(app.device);
  lost->notResetChecks = 1;
  // LostDevice wraps the current device, so the next cooperative-level check reports a device
  // awaiting reset.
  app.device = lost;
  // The pass returns the lost-device code and draws no frame. The frame parity still flips, and
  // the listener sees a second loss and reset.
  EXPECT_EQ(app.StepFrame(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(app.frames, 0);
  EXPECT_EQ(app.frameParity, 1);
  EXPECT_EQ(holder.lostCalls, 2);
  EXPECT_EQ(holder.resetCalls, 2);
  EXPECT_EQ(app.StepFrame(), D3D_OK);
  EXPECT_EQ(app.frames, 1);

  // Re-adding succeeds only if removal took the listener out. It is then removed for good.
  RemoveDeviceResetListener(&holder);
  EXPECT_TRUE(AddDeviceResetListener(&holder));
  RemoveDeviceResetListener(&holder);
  ResetEngineGlobals();
  // The holder's buffer is released before the device itself.
  holder.OnDeviceLost();
  app.ReleaseDevice();
  DestroyWindow(window);
}
}  // namespace
