/*
 * Builds one Direct3D 8 device that every test shares and hands it out through TestDevice. On
 * first use, Shared() constructs a Holder that opens a small window, loads d3d8.dll, calls
 * Direct3DCreate8, creates a windowed HAL device and reads its caps. A failing step stores its
 * reason in failure and returns, leaving the later pointers null, so Get() yields nullptr and
 * Failure() gives the reason. The holder lasts until the process exits; its destructor releases
 * the device, then the Direct3D object, and destroys the window.
 */
#include "device_fixture.h"

namespace d3dx8_test {
namespace {

using CreateFunction = IDirect3D8*(WINAPI*)(UINT);

struct Holder {
  HMODULE library = nullptr;
  IDirect3D8* direct3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  HWND window = nullptr;
  D3DCAPS8 caps{};
  const char* failure = nullptr;

  Holder() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "D3dx8TestWindow";
    RegisterClassA(&windowClass);
    window = CreateWindowA("D3dx8TestWindow", "d3dx8 test", WS_OVERLAPPEDWINDOW, 0, 0, 160, 120, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
    if (window == nullptr) {
      failure = "CreateWindow failed";
      return;
    }
    library = LoadLibraryA("d3d8.dll");
    const FARPROC entry = library ? GetProcAddress(library, "Direct3DCreate8") : nullptr;
    // A missing library or export leaves create null, which ends in the same failure as a null
    // Direct3DCreate8 result.
    const auto create = entry ? reinterpret_cast<CreateFunction>(reinterpret_cast<void (*)()>(entry)) : nullptr;
    direct3d = create ? create(D3D_SDK_VERSION) : nullptr;
    if (direct3d == nullptr) {
      failure = "d3d8.dll or Direct3DCreate8 not available";
      return;
    }
    D3DDISPLAYMODE mode{};
    if (FAILED(direct3d->GetAdapterDisplayMode(0, &mode))) {
      failure = "GetAdapterDisplayMode failed";
      return;
    }
    D3DPRESENT_PARAMETERS present{};
    present.Windowed = TRUE;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // The back buffer takes the desktop's current format, which a windowed device needs. 64 x 64
    // with a 16-bit depth buffer is all the tests draw into.
    present.BackBufferFormat = mode.Format;
    present.BackBufferWidth = 64;
    present.BackBufferHeight = 64;
    present.EnableAutoDepthStencil = TRUE;
    present.AutoDepthStencilFormat = D3DFMT_D16;
    if (FAILED(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present,
                                      &device))) {
      failure = "CreateDevice failed";
      // Cleared so that Get() reports no device after a failed CreateDevice.
      device = nullptr;
      return;
    }
    device->GetDeviceCaps(&caps);
  }

  ~Holder() {
    if (device) device->Release();
    if (direct3d) direct3d->Release();
    if (window) DestroyWindow(window);
    // d3d8.dll stays loaded until the process ends.
  }
};

Holder& Shared() {
  // A function-local static, built once by whichever getter runs first and destroyed at process
  // exit.
  static Holder holder;
  return holder;
}

}  // namespace

IDirect3DDevice8* TestDevice::Get() { return Shared().device; }
// Never returns null, so it can be streamed into a test message even when the device was made.
const char* TestDevice::Failure() { return Shared().failure ? Shared().failure : ""; }
const D3DCAPS8& TestDevice::Caps() { return Shared().caps; }

}  // namespace d3dx8_test
