// One real Direct3D 8 device for the tests: d3d8.dll loaded at run time, a small window,
// a windowed HAL device with software vertex processing.
#pragma once

#include <d3dx8.h>

namespace d3dx8_test {

class TestDevice {
 public:
  // The shared device; nullptr (with the reason in Failure()) when none could be made.
  static IDirect3DDevice8* Get();
  static const char* Failure();
  static const D3DCAPS8& Caps();
};

// Reads the 32-bit pixel (x, y) of a locked A8R8G8B8 / X8R8G8B8 level.
inline DWORD PixelAt(const D3DLOCKED_RECT& locked, UINT x, UINT y) {
  return static_cast<const DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x];
}

}  // namespace d3dx8_test
