// The load-time baseline of the scene benchmark: the least a Direct3D 8 program does before
// its first picture. It opens an 800 x 600 window, creates a windowed device with a depth
// buffer, clears and presents once, and writes the seconds from its process start to that
// first presentation into the file named by HALDEN_BENCH_REPORT.
#include <windows.h>
#include <d3d8.h>

#include <cstdio>
#include <cstdlib>
#include "bench_clock.h"

namespace {

using bench_clock::SecondsSinceProcessStart;

using Direct3DCreate8Function = IDirect3D8*(WINAPI*)(UINT);

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const double winMain = SecondsSinceProcessStart();
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "BareDeviceBench";
  RegisterClassA(&windowClass);
  RECT frame = {0, 0, 800, 600};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowA("BareDeviceBench", "Bare device", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  HMODULE library = LoadLibraryA("d3d8.dll");
  auto create = library != nullptr ? reinterpret_cast<Direct3DCreate8Function>(
                                         reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate8")))
                                   : nullptr;
  const double windowDone = SecondsSinceProcessStart();
  IDirect3D8* direct3D = create != nullptr ? create(D3D_SDK_VERSION) : nullptr;
  const double direct3DDone = SecondsSinceProcessStart();
  if (window == nullptr || direct3D == nullptr) return 1;
  D3DDISPLAYMODE desktop{};
  direct3D->GetAdapterDisplayMode(0, &desktop);
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = TRUE;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.BackBufferFormat = desktop.Format;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  IDirect3DDevice8* device = nullptr;
  if (FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device))) {
    return 1;
  }
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  const double firstPresent = SecondsSinceProcessStart();

  const char* path = std::getenv("HALDEN_BENCH_REPORT");
  FILE* out = path != nullptr ? std::fopen(path, "w") : nullptr;
  if (out != nullptr) {
    std::fprintf(
        out,
        "bare device: process start to WinMain %.3f s, window and d3d8.dll %.3f s, Direct3D %.3f s, to the first "
        "present %.3f s\n",
        winMain, windowDone, direct3DDone, firstPresent);
    std::fclose(out);
  }
  device->Release();
  direct3D->Release();
  DestroyWindow(window);
  return 0;
}
