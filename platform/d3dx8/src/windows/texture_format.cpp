// Choosing a texture's format and size for a device.
#include <array>

#include "texture_internal.h"

namespace d3dx8 {
namespace {

// Clearing the lowest set bit leaves zero only for a single bit: 8 & 7 = 0, but 12 & 11 = 8; zero
// is excluded.
bool IsPowerOfTwo(UINT value) { return value != 0 && (value & (value - 1)) == 0; }

// Doubles from 1 until value is reached, so 300 gives 512 and 0 gives 1; stopping at 0x80000000
// keeps the shift from wrapping to zero.
UINT NextPowerOfTwo(UINT value) {
  UINT result = 1;
  while (result < value && result < 0x80000000u) result <<= 1;
  return result;
}

// Writable means a known per-pixel size or a block format, the two cases WriteLevel and
// EncodeSurface handle.
bool CanWrite(D3DFORMAT format) {
  const PixelFormat pixel = static_cast<PixelFormat>(format);
  return BytesPerPixel(pixel) != 0 || IsDxt(pixel);
}

// Up to four formats, best first; Unknown ends a shorter list.
using CandidateList = std::array<PixelFormat, 4>;

// Each list starts with the source's own format, except the default case, which begins with
// X8R8G8B8 for R8G8B8 and any source not listed.
CandidateList Candidates(PixelFormat source) {
  using F = PixelFormat;
  switch (source) {
    case F::A8R8G8B8:
      return CandidateList{F::A8R8G8B8, F::A4R4G4B4, F::A1R5G5B5};
    case F::R5G6B5:
      return CandidateList{F::R5G6B5, F::X8R8G8B8, F::A8R8G8B8, F::X1R5G5B5};
    case F::X1R5G5B5:
      return CandidateList{F::X1R5G5B5, F::R5G6B5, F::X8R8G8B8, F::A8R8G8B8};
    case F::A1R5G5B5:
      return CandidateList{F::A1R5G5B5, F::A8R8G8B8, F::A4R4G4B4};
    case F::A4R4G4B4:
      return CandidateList{F::A4R4G4B4, F::A8R8G8B8, F::A1R5G5B5};
    case F::X4R4G4B4:
      return CandidateList{F::X4R4G4B4, F::R5G6B5, F::X8R8G8B8, F::A8R8G8B8};
    case F::L8:
      return CandidateList{F::L8, F::X8R8G8B8, F::A8R8G8B8, F::R5G6B5};
    case F::A8L8:
      return CandidateList{F::A8L8, F::A8R8G8B8, F::A4R4G4B4};
    case F::A8:
      return CandidateList{F::A8, F::A8R8G8B8, F::A4R4G4B4};
    case F::Dxt1:
      return CandidateList{F::Dxt1, F::A8R8G8B8, F::A1R5G5B5};
    case F::Dxt2:
      return CandidateList{F::Dxt2, F::A8R8G8B8, F::A4R4G4B4};
    case F::Dxt3:
      return CandidateList{F::Dxt3, F::A8R8G8B8, F::A4R4G4B4};
    case F::Dxt4:
      return CandidateList{F::Dxt4, F::A8R8G8B8, F::A4R4G4B4};
    case F::Dxt5:
      return CandidateList{F::Dxt5, F::A8R8G8B8, F::A4R4G4B4};
    default:  // R8G8B8, X8R8G8B8 and anything else opaque
      return CandidateList{F::X8R8G8B8, F::A8R8G8B8, F::R5G6B5, F::X1R5G5B5};
  }
}

}  // namespace

DeviceFacts::~DeviceFacts() {
  if (direct3d_) direct3d_->Release();
}

// Collects the adapter, device type, current display format and caps; Accepts uses direct3d_, so
// it must follow a successful Query.
HRESULT DeviceFacts::Query(IDirect3DDevice8* device) {
  // GetDirect3D adds a reference that the destructor releases, also when a later step here fails.
  HRESULT result = device->GetDirect3D(&direct3d_);
  if (FAILED(result)) return result;
  D3DDEVICE_CREATION_PARAMETERS creation{};
  if (FAILED(result = device->GetCreationParameters(&creation))) return result;
  adapter_ = creation.AdapterOrdinal;
  deviceType_ = creation.DeviceType;
  D3DDISPLAYMODE mode{};
  if (FAILED(result = device->GetDisplayMode(&mode))) return result;
  // The current display format is what CheckDeviceFormat receives as the adapter format.
  adapterFormat_ = mode.Format;
  return device->GetDeviceCaps(&caps_);
}

bool DeviceFacts::Accepts(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) const {
  return SUCCEEDED(direct3d_->CheckDeviceFormat(adapter_, deviceType_, adapterFormat_, usage, type, format));
}

HRESULT ChooseTextureFormat(const DeviceFacts& device, D3DFORMAT requested, PixelFormat source, DWORD usage,
                            D3DRESOURCETYPE type, UINT width, UINT height, D3DFORMAT& chosen) {
  // An explicit format gets no fallback: it fails when this code cannot write it or the device
  // rejects it.
  if (requested != D3DFMT_UNKNOWN) {
    if (!CanWrite(requested)) return D3DERR_INVALIDCALL;
    if (!device.Accepts(requested, usage, type)) return D3DERR_NOTAVAILABLE;
    chosen = requested;
    return S_OK;
  }
  // Block formats need whole blocks at the top level.
  const bool wholeBlocks = width % 4 == 0 && height % 4 == 0;
  for (PixelFormat candidate : Candidates(source)) {
    if (candidate == PixelFormat::Unknown) break;
    // With width 30 and height 32 every DXT candidate is skipped, so a Dxt1 picture falls to
    // A8R8G8B8 if the device accepts it.
    if (IsDxt(candidate) && !wholeBlocks) continue;
    const D3DFORMAT format = static_cast<D3DFORMAT>(candidate);
    if (device.Accepts(format, usage, type)) {
      chosen = format;
      return S_OK;
    }
  }
  return D3DERR_NOTAVAILABLE;
}

void FitTextureSize(const D3DCAPS8& caps, bool cube, UINT pictureWidth, UINT pictureHeight, UINT& width, UINT& height,
                    UINT& levels) {
  // Both 0 and D3DX_DEFAULT take the picture's own size.
  if (width == 0 || width == D3DX_DEFAULT) width = pictureWidth;
  if (height == 0 || height == D3DX_DEFAULT) height = pictureHeight;
  // A cube is squared up to its larger side here and, after the size limits, down to its smaller
  // side.
  if (cube) width = height = width > height ? width : height;
  const bool wantsOneLevel = levels == 1;
  // A 2D texture may stay non-power-of-two on a POW2 device only when NONPOW2CONDITIONAL is set
  // and exactly one level is asked for; cubes follow CUBEMAP_POW2 alone.
  const bool pow2 = cube ? (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2) != 0
                         : (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0 &&
                               !(wantsOneLevel && (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL));
  // Each side rounds up on its own: 300x200 becomes 512x256, SQUAREONLY then makes 512x512, and a
  // 256 maximum halves both to 256x256.
  if (pow2 && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))) {
    width = NextPowerOfTwo(width);
    height = NextPowerOfTwo(height);
  }
  if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) width = height = width > height ? width : height;
  while (caps.MaxTextureWidth != 0 && width > caps.MaxTextureWidth) width = width > 1 ? width / 2 : 1;
  while (caps.MaxTextureHeight != 0 && height > caps.MaxTextureHeight) height = height > 1 ? height / 2 : 1;
  if (cube) width = height = width < height ? width : height;

  const UINT full = FullMipCount(width, height);
  const bool mipmaps = (caps.TextureCaps & (cube ? D3DPTEXTURECAPS_MIPCUBEMAP : D3DPTEXTURECAPS_MIPMAP)) != 0;
  // Without mip support the texture always gets one level; otherwise 0, D3DX_DEFAULT or a count
  // past the full chain become the full chain, and smaller counts stay.
  if (!mipmaps) {
    levels = 1;
  } else if (levels == 0 || levels == D3DX_DEFAULT || levels > full) {
    levels = full;
  }
}

}  // namespace d3dx8
