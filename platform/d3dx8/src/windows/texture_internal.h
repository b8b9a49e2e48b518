// Shared steps of the texture entry points: what the device accepts, and filling levels.
#pragma once

#include <d3d8.h>

#include <vector>

#include "d3dx8/d3dx_texture.h"
#include "d3dx8/image.h"
#include "d3dx8/prepared_images.h"

namespace d3dx8 {

// What the texture functions need to know about a device.
class DeviceFacts {
 public:
  ~DeviceFacts();
  HRESULT Query(IDirect3DDevice8* device);
  bool Accepts(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) const;
  const D3DCAPS8& Caps() const { return caps_; }

 private:
  IDirect3D8* direct3d_ = nullptr;
  UINT adapter_ = 0;
  D3DDEVTYPE deviceType_ = D3DDEVTYPE_HAL;
  D3DFORMAT adapterFormat_ = D3DFMT_UNKNOWN;
  D3DCAPS8 caps_{};
};

// The texture format for a picture stored in `source`: the requested one when given (it must be
// one we can write and the device must accept it), else the best the device accepts.
HRESULT ChooseTextureFormat(const DeviceFacts& device, D3DFORMAT requested, PixelFormat source, DWORD usage,
                            D3DRESOURCETYPE type, UINT width, UINT height, D3DFORMAT& chosen);

// Picture size to texture size: 0 / D3DX_DEFAULT take the picture's, then powers of two,
// square and the maximum size as the device requires; mip levels 0 / D3DX_DEFAULT the full chain.
void FitTextureSize(const D3DCAPS8& caps, bool cube, UINT pictureWidth, UINT pictureHeight, UINT& width, UINT& height,
                    UINT& levels);

// Decodes a picture (or takes it decoded ahead, with its levels when `levels` is given: they
// stay empty when none were made, or when a colour key changes the pixels), applies the colour
// key and fills the optional image information.
HRESULT DecodePicture(const void* data, UINT size, D3DCOLOR colorKey, Image& image, D3DXIMAGE_INFO* info,
                      PreparedLevels* levels = nullptr);

// Writes one level into locked memory: the file's own blocks when `raw` is given, else the
// surface encoded in the format.
bool WriteLevel(const Surface& surface, const std::vector<std::uint8_t>* raw, D3DFORMAT format,
                const D3DLOCKED_RECT& locked);

}  // namespace d3dx8
