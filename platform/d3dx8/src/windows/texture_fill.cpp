// Decoding a picture for a texture, and writing one level into locked texture memory.
#include <cstring>

#include "texture_internal.h"

namespace d3dx8 {

// Takes a picture decoded ahead when TakePreparedImage finds one, else decodes the bytes; then it
// reports size, level count, source format, kind and file format through info before keying
// colours.
HRESULT DecodePicture(const void* data, UINT size, D3DCOLOR colorKey, Image& image, D3DXIMAGE_INFO* info,
                      PreparedLevels* levels) {
  if (data == nullptr || size == 0) return D3DERR_INVALIDCALL;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  DecodeStatus status = DecodeStatus::Ok;
  if (!TakePreparedImage(bytes, size, image, status, levels)) status = DecodeImage(bytes, size, image);
  // A colour key changes the pixels, so levels prepared from the file are dropped and the caller
  // builds its own.
  if (levels != nullptr && colorKey != 0) levels->clear();
  if (status != DecodeStatus::Ok) return D3DXERR_INVALIDDATA;
  if (info) {
    info->Width = image.Width();
    info->Height = image.Height();
    info->Depth = 1;
    info->MipLevels = image.levelCount;
    info->Format = static_cast<D3DFORMAT>(image.sourceFormat);
    info->ResourceType = image.cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
    info->ImageFileFormat = static_cast<D3DXIMAGE_FILEFORMAT>(image.fileFormat);
  }
  if (colorKey != 0) {
    for (Surface& surface : image.surfaces) ApplyColourKey(surface, colorKey);
    image.compressed.clear();  // the keyed pixels differ from the file's blocks now
  }
  return S_OK;
}

bool WriteLevel(const Surface& surface, const std::vector<std::uint8_t>* raw, D3DFORMAT format,
                const D3DLOCKED_RECT& locked) {
  if (locked.pBits == nullptr || locked.Pitch <= 0) return false;
  std::uint8_t* destination = static_cast<std::uint8_t*>(locked.pBits);
  const PixelFormat pixel = static_cast<PixelFormat>(format);
  if (raw != nullptr) {
    // Block path: the level is rows of 4x4 blocks, rounded up, so a 10x6 level has (10+3)/4 = 3
    // blocks per row and (6+3)/4 = 2 block rows.
    const std::size_t rowBytes = std::size_t{(surface.width + 3) / 4} * DxtBlockBytes(pixel);
    const std::uint32_t rows = (surface.height + 3) / 4;
    // The blocks must match the level exactly and one block row must fit the pitch, because each
    // row is copied to its own pitch-spaced destination.
    if (rowBytes * rows != raw->size() || rowBytes > static_cast<std::size_t>(locked.Pitch)) return false;
    for (std::uint32_t row = 0; row < rows; ++row) {
      std::memcpy(destination + std::size_t{row} * locked.Pitch, raw->data() + row * rowBytes, rowBytes);
    }
    return true;
  }
  // Without file blocks, EncodeSurface converts the surface into the texture format.
  return EncodeSurface(surface, pixel, destination, static_cast<std::size_t>(locked.Pitch));
}

}  // namespace d3dx8
