// The render device: present parameters from the settings and the device catalog, device
// creation with one safe-mode retry, the gamma ramp, the base fixed render states and the
// reset after a lost device.
#include <cmath>

#include "d3d8_extra.h"
#include "device_reset.h"
#include "gamma_ramp.h"
#include "geometry_buffers.h"
#include "saver_application.h"
#include "texture_manager.h"
#include "vector_helpers.h"

namespace {
constexpr DWORD kTransformAndLightVertexSystemMemory = D3DDEVCAPS_TLVERTEXSYSTEMMEMORY;  // 0x40
// A device whose caps.VertexShaderVersion is at least this value counts toward mixed vertex
// processing below.
constexpr DWORD kVertexShader10 = 0xFFFE0100;
// The forced window's outer size; its back buffer takes the smaller client area inside it.
constexpr UINT kForcedWindowWidth = 800;
constexpr UINT kForcedWindowHeight = 600;
// The back-buffer size of the safe-mode retry, used for every device except the windowed Test
// device.
constexpr UINT kSafeModeWidth = 640;
constexpr UINT kSafeModeHeight = 480;

// Back buffers follow the client area, not the outer window, so the caption and borders are left
// out.
SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

// The catalog's current adapter and mode, or empty records when the catalog holds none.
const AdapterRecord& CurrentAdapter(const DeviceEnumeration& enumeration) {
  static const AdapterRecord kNoAdapter{};
  // An out-of-range index gives an all-zero record, so the modes, depth format, multisample type
  // and caps are all zero.
  if (enumeration.currentAdapter >= static_cast<uint32_t>(kMaxAdapters)) return kNoAdapter;
  return enumeration.adapters[enumeration.currentAdapter];
}

ModeRecord CurrentMode(const AdapterRecord& adapter) {
  if (adapter.currentMode >= static_cast<uint32_t>(kMaxAdapterModes)) return {};
  return adapter.modes[adapter.currentMode];
}

// Direct3D 8 takes D3DSWAPEFFECT_COPY only for a single back buffer without multisampling. Where
// the copy is wanted but not allowed, the device discards; "VSYNC" then still holds through the
// presentation interval.
D3DSWAPEFFECT SwapEffectFor(bool copyWanted, const D3DPRESENT_PARAMETERS& p) {
  // A back-buffer count of 0 is taken as 1. With "VSYNC" and three back buffers, the result is
  // DISCARD.
  const bool copyAllowed = p.BackBufferCount <= 1 && p.MultiSampleType == D3DMULTISAMPLE_NONE;
  return copyWanted && copyAllowed ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
}
}  // namespace

int32_t SaverApplication::CreateRenderDevice(HWND window) {
  IDirect3D8* direct3D = enumeration.direct3D;
  // A missing Direct3D object gives the same code as a failed creation.
  if (direct3D == nullptr) return 2;

  // Test mode runs in a window: a windowed device sized to it, in the desktop format.
  const bool testWindowed = !forceWindowed && mode == Test;
  const bool useDesktop = settings.UseDesktopSettings != 0;
  const bool vsync = settings.VSYNC != 0;
  // The forced window always discards; every other device copies with "VSYNC" where it may.
  const bool copyWanted = vsync && !forceWindowed;

  D3DDISPLAYMODE desktop{};
  // A failed desktop query matters only when the desktop format is used; a full-screen device from
  // the catalog goes on without it.
  if (FAILED(direct3D->GetAdapterDisplayMode(0, &desktop)) && (useDesktop || forceWindowed || testWindowed)) {
    // Every windowed device and the desktop-sized full-screen device need the desktop format.
    log.WriteLine("Cant get Desktop DisplayMode!");
    return 1;
  }

  const AdapterRecord& adapter = CurrentAdapter(enumeration);
  const ModeRecord currentMode = CurrentMode(adapter);
  D3DPRESENT_PARAMETERS& p = presentParameters;
  p = {};
  if (forceWindowed) {
    // The window is resized before its client area is read, so the back buffer matches the 800x600
    // window's interior.
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, kForcedWindowWidth, kForcedWindowHeight, SWP_SHOWWINDOW);
    const SIZE client = ClientSize(window);
    p.Windowed = TRUE;
    p.FullScreen_PresentationInterval = 0;
    p.BackBufferFormat = desktop.Format;
    p.BackBufferCount = 0;
    p.BackBufferWidth = static_cast<UINT>(client.cx);
    p.BackBufferHeight = static_cast<UINT>(client.cy);
  } else if (testWindowed) {
    const SIZE client = ClientSize(window);
    p.Windowed = TRUE;
    p.FullScreen_PresentationInterval = 0;
    p.BackBufferFormat = desktop.Format;
    p.BackBufferCount = 1;
    p.BackBufferWidth = static_cast<UINT>(client.cx);
    p.BackBufferHeight = static_cast<UINT>(client.cy);
  } else {
    p.Windowed = FALSE;
    // "VSYNC" waits for one retrace; otherwise the default interval is used.
    p.FullScreen_PresentationInterval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;
    p.FullScreen_RefreshRateInHz = 0;
    if (useDesktop) {
      // The desktop-sized device follows mainWindow's client area, not the window passed in.
      const SIZE client = ClientSize(mainWindow);
      // An R8G8B8 desktop is swapped for R5G6B5; the other formats are kept as they are.
      p.BackBufferFormat = desktop.Format == D3DFMT_R8G8B8 ? D3DFMT_R5G6B5 : desktop.Format;
      p.BackBufferCount = 3;
      p.BackBufferWidth = static_cast<UINT>(client.cx);
      p.BackBufferHeight = static_cast<UINT>(client.cy);
    } else {
      p.BackBufferFormat = currentMode.format;
      p.BackBufferCount = 1;
      p.BackBufferWidth = currentMode.width;
      p.BackBufferHeight = currentMode.height;
    }
  }
  // The depth format and multisample type come from the adapter record and are checked against the
  // back-buffer format next.
  p.MultiSampleType = adapter.multisampleType;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = adapter.depthFormat;

  // The back-buffer format is passed as the adapter format as well; a mismatch falls back to D16.
  if (FAILED(direct3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, p.BackBufferFormat, p.BackBufferFormat,
                                              p.AutoDepthStencilFormat))) {
    p.AutoDepthStencilFormat = D3DFMT_D16;
  }
  // The windowed test device is checked as the windowed device it is.
  if (FAILED(direct3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, p.BackBufferFormat, testWindowed ? TRUE : FALSE,
                                                  p.MultiSampleType))) {
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
  }
  p.SwapEffect = SwapEffectFor(copyWanted, p);

  // Mixed processing needs both the system-memory vertex cap bit and a vertex-shader version of at
  // least kVertexShader10; otherwise all vertex processing is software.
  const bool mixedProcessing = (adapter.caps.DevCaps & kTransformAndLightVertexSystemMemory) != 0 &&
                               adapter.caps.VertexShaderVersion >= kVertexShader10;
  const DWORD behaviour = mixedProcessing ? D3DCREATE_MIXED_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;

  // device is cleared before and after each failed attempt, so no stale pointer is kept.
  device = nullptr;
  if (FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, behaviour, &p, &device))) {
    device = nullptr;
    log.WriteLine("Cant create HAL D3D_Device, try use safe mode.");
    // The retry drops multisampling, uses D16 depth and always uses software vertex processing.
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    // A windowed back buffer must keep the desktop's format and the window's size.
    if (!testWindowed) {
      p.BackBufferFormat = D3DFMT_R5G6B5;
      p.BackBufferWidth = kSafeModeWidth;
      p.BackBufferHeight = kSafeModeHeight;
    }
    // The swap effect is chosen again because multisampling changed: "VSYNC" with 4x multisampling
    // discarded at first, but the retry without it may copy.
    p.SwapEffect = SwapEffectFor(copyWanted, p);
    if (FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device))) {
      device = nullptr;
      log.WriteLine("Cant create any HAL D3D_Device!");
      return 2;
    }
  }

  // The texture manager and geometry buffers take whichever device was created, the first try or
  // the retry.
  textureManager.Init(direct3D, device, p.BackBufferFormat, window);
  geometryBuffers.SetDevice(device, window);

  D3DGAMMARAMP ramp;
  uint16_t entries[kGammaRampSize];
  BuildGammaRamp(settings.GmCntrl, entries);
  // All three channels get the same curve built from GmCntrl, set with calibration.
  for (int i = 0; i < kGammaRampSize; ++i) {
    ramp.red[i] = entries[i];
    ramp.green[i] = entries[i];
    ramp.blue[i] = entries[i];
  }
  device->SetGammaRamp(D3DSGR_CALIBRATE, &ramp);

  log.WriteLine("Create D3D_Device Complete");
  SetFixedRenderStates(device);
  log.WriteLine("Init D3D_Device Complete");
  // The loading screen is drawn once with 0 before the device is reported ready.
  DrawLoadingScreen(device, 0);
  return 0;
}

// The result of the listener-aware reset is passed on to the caller.
HRESULT SaverApplication::ResetRenderDevice() { return ResetDeviceWithListeners(device, &presentParameters); }

int32_t SaverApplication::SetFixedRenderStates(IDirect3DDevice8* target) {
  // Source times its alpha plus the destination gives additive blending; when alpha testing is on,
  // pixels with alpha below 32 are dropped.
  target->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  target->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  target->SetRenderState(D3DRS_ALPHAREF, 32);
  target->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // Stage 0 multiplies the texture by the diffuse colour, with linear filtering and wrapped
  // coordinates.
  target->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  target->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  target->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  target->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  target->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  target->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  target->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  target->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  target->SetRenderState(D3DRS_ZENABLE, TRUE);
  target->SetRenderState(D3DRS_LIGHTING, FALSE);

  // A white material with no emission, so lit geometry keeps its texture's colours.
  D3DMATERIAL8 material{};
  material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Emissive = {0.0f, 0.0f, 0.0f, 0.0f};
  material.Power = 50.0f;
  target->SetMaterial(&material);

  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  target->SetTransform(D3DTS_WORLD, &identity);

  // Field of view 27 (taken in radians), near plane 0, far plane 150.
  constexpr float kFarPlane = 150.0f;
  constexpr float kNearPlane = 0.0f;
  D3DMATRIX projection = identity;
  // tan(13.5) is about 1.35, so both scale factors come to about 0.74.
  const float scale = 1.0f / std::tan(27.0f / 2.0f);
  projection._11 = scale;
  projection._22 = scale;
  // With a near plane of 0, this is 150/150 = 1; _34 = 1 copies the view z into w.
  projection._33 = kFarPlane / (kFarPlane - kNearPlane);
  projection._34 = 1.0f;
  projection._43 = 0.0f;
  target->SetTransform(D3DTS_PROJECTION, &projection);
  return 0;
}

int32_t SaverApplication::UpdateFrame(IDirect3DDevice8* target, float) {
  // The camera sits at z = -1, looks at the origin, and has y as its up direction; the time
  // argument is not used.
  const D3DXVECTOR3 eye(0.0f, 0.0f, -1.0f);
  const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  BuildViewMatrix(&view, &eye, &at, &up);
  target->SetTransform(D3DTS_VIEW, &view);
  return 0;
}
