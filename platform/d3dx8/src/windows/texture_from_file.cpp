// The texture entry points: decode, choose size and format, create, fill every level.
#include <windows.h>

#include <vector>

#include "texture_internal.h"

namespace d3dx8 {
namespace {

// The caller's creation arguments, passed unchanged from the entry points into MakeTexture and
// FillTexture; a cube request repeats its size as width and height.
struct TextureRequest {
  UINT width, height, mipLevels;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
  DWORD filter, mipFilter;
};

// The file's own blocks fit a level when the texture keeps the file's DXT format and size.
const std::vector<std::uint8_t>* RawBlocks(const Image& image, D3DFORMAT format, UINT face, UINT level,
                                           const Surface& surface) {
  // File blocks are used only when the file still has them (a colour key clears them) and the
  // texture keeps the file's exact format.
  if (image.compressed.empty() || static_cast<PixelFormat>(format) != image.sourceFormat) return nullptr;
  if (level >= image.levelCount) return nullptr;
  const Surface& own = image.At(face, level);
  // A level fitted to a size other than the file's must be encoded from the surface instead.
  if (own.width != surface.width || own.height != surface.height) return nullptr;
  // compressed holds each face's levels in turn: with 5 levels per face, face 2 level 1 is entry 2
  // * 5 + 1 = 11.
  return &image.compressed[face * image.levelCount + level];
}

// The levels made ahead for a face, when they are the ones this texture takes.
const std::vector<Surface>* PreparedFor(const PreparedLevels& prepared, UINT face, UINT width, UINT height, UINT levels,
                                        const TextureRequest& request) {
  // Prepared levels are taken only with both filters at kFilterDefault; any other filter makes
  // FillTexture build its own.
  if (face >= prepared.size() || request.filter != kFilterDefault || request.mipFilter != kFilterDefault) {
    return nullptr;
  }
  const std::vector<Surface>& surfaces = prepared[face];
  // They must also match the texture's level count and top size, so after a 300x200 picture is
  // fitted to 512x256, levels prepared at 300x200 are not used.
  if (surfaces.size() != levels || surfaces[0].width != width || surfaces[0].height != height) return nullptr;
  return &surfaces;
}

// Fills every face and level of a texture (2D: one face) through its LockRect.
template <typename Texture, typename LockFunction>
HRESULT FillTexture(Texture* texture, const Image& image, const PreparedLevels& prepared, UINT faces, UINT width,
                    UINT height, UINT levels, D3DFORMAT format, const TextureRequest& request, LockFunction lockLevel) {
  for (UINT face = 0; face < faces; ++face) {
    const UINT sourceFace = face < image.faceCount ? face : 0;  // a 2D picture on every cube face
    // built lives for one face; ready points into it only during that face's pass.
    std::vector<Surface> built;
    const std::vector<Surface>* ready = PreparedFor(prepared, sourceFace, width, height, levels, request);
    if (ready == nullptr) {
      // Builds this face's levels at the texture's size with the requested filters.
      built = BuildLevels(image, sourceFace, width, height, levels, request.filter, request.mipFilter);
      ready = &built;
    }
    const std::vector<Surface>& surfaces = *ready;
    // A level count other than the texture's is reported as an allocation failure.
    if (surfaces.size() != levels) return E_OUTOFMEMORY;
    for (UINT level = 0; level < levels; ++level) {
      D3DLOCKED_RECT locked{};
      // A failed lock returns at once; nothing is locked, so no unlock is due.
      HRESULT result = lockLevel(texture, face, level, &locked);
      if (FAILED(result)) return result;
      const bool written =
          WriteLevel(surfaces[level], RawBlocks(image, format, sourceFace, level, surfaces[level]), format, locked);
      // The level is unlocked before either result is checked, so a failed write never leaves it
      // locked; a failed write is reported ahead of a failed unlock.
      result = lockLevel(texture, face, level, nullptr);  // unlock
      if (!written) return D3DERR_INVALIDCALL;
      if (FAILED(result)) return result;
    }
  }
  return S_OK;
}

// A null rectangle means unlock; a 2D texture has one face, so the face argument is ignored.
HRESULT Lock2D(IDirect3DTexture8* texture, UINT, UINT level, D3DLOCKED_RECT* locked) {
  return locked ? texture->LockRect(level, locked, nullptr, 0) : texture->UnlockRect(level);
}

// Faces 0 to 5 map onto D3DCUBEMAP_FACES in order.
HRESULT LockCube(IDirect3DCubeTexture8* texture, UINT face, UINT level, D3DLOCKED_RECT* locked) {
  const D3DCUBEMAP_FACES cubeFace = static_cast<D3DCUBEMAP_FACES>(face);
  return locked ? texture->LockRect(cubeFace, level, locked, nullptr, 0) : texture->UnlockRect(cubeFace, level);
}

HRESULT Create2D(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                 D3DPOOL pool, IDirect3DTexture8** out) {
  return device->CreateTexture(width, height, levels, usage, format, pool, out);
}

// The height is ignored because FitTextureSize made a cube's width equal its height.
HRESULT CreateCube(IDirect3DDevice8* device, UINT width, UINT, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                   IDirect3DCubeTexture8** out) {
  return device->CreateCubeTexture(width, levels, usage, format, pool, out);
}

// Decode, size, format, create and fill; textures in the default pool are filled through a
// system-memory copy and UpdateTexture.
template <typename Texture, typename CreateFunction, typename LockFunction>
HRESULT MakeTexture(IDirect3DDevice8* device, const void* data, UINT size, const TextureRequest& request,
                    D3DCOLOR colorKey, D3DXIMAGE_INFO* info, bool cube, CreateFunction create, LockFunction lockLevel,
                    Texture** out) {
  // The output is nulled first, so every failure below leaves the caller with null.
  if (out == nullptr) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (device == nullptr) return D3DERR_INVALIDCALL;
  Image image;
  PreparedLevels prepared;
  // Decoding comes before the device query, so bad data fails first; info is filled here even when
  // texture creation fails later.
  HRESULT result = DecodePicture(data, size, colorKey, image, info, &prepared);
  if (FAILED(result)) return result;

  DeviceFacts facts;
  if (FAILED(result = facts.Query(device))) return result;
  UINT width = request.width, height = request.height, levels = request.mipLevels;
  // width, height and levels go in as the caller's values and come out as what the device supports
  // for this picture.
  FitTextureSize(facts.Caps(), cube, image.Width(), image.Height(), width, height, levels);
  D3DFORMAT format = D3DFMT_UNKNOWN;
  result = ChooseTextureFormat(facts, request.format, image.sourceFormat, request.usage,
                               cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, width, height, format);
  if (FAILED(result)) return result;

  Texture* texture = nullptr;
  if (FAILED(result = create(device, width, height, levels, request.usage, format, request.pool, &texture))) {
    return result;
  }
  // The texture may hold fewer levels than asked for.
  levels = texture->GetLevelCount();
  const UINT faces = cube ? 6 : 1;
  // A default-pool texture is filled through a system-memory copy of the same size, level count
  // and format, then copied across with UpdateTexture; the copy is released on both outcomes.
  if (request.pool == D3DPOOL_DEFAULT) {
    Texture* staging = nullptr;
    // The staging copy is created with usage 0 rather than the caller's usage.
    result = create(device, width, height, levels, 0, format, D3DPOOL_SYSTEMMEM, &staging);
    if (SUCCEEDED(result)) {
      result = FillTexture(staging, image, prepared, faces, width, height, levels, format, request, lockLevel);
      if (SUCCEEDED(result)) result = device->UpdateTexture(staging, texture);
      staging->Release();
    }
  } else {
    result = FillTexture(texture, image, prepared, faces, width, height, levels, format, request, lockLevel);
  }
  // On any failure the new texture is released, so a half-filled texture never reaches the caller.
  if (FAILED(result)) {
    texture->Release();
    return result;
  }
  *out = texture;
  return S_OK;
}

// Reads a whole file into memory.
HRESULT ReadWholeFile(LPCSTR path, std::vector<std::uint8_t>& bytes) {
  if (path == nullptr) return D3DERR_INVALIDCALL;
  const HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return D3DERR_NOTFOUND;
  LARGE_INTEGER size{};
  HRESULT result = S_OK;
  // Empty files and files over 0x7FFFFFFF bytes are rejected, so the whole file fits one ReadFile
  // call with a DWORD count and the later cast to UINT.
  if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF) {
    result = D3DXERR_INVALIDDATA;
  } else {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    // A short read counts as bad data, like a failed one.
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
      result = D3DXERR_INVALIDDATA;
    }
  }
  // Once the file has opened, the handle is closed on every path.
  CloseHandle(file);
  return result;
}

}  // namespace
}  // namespace d3dx8

using d3dx8::TextureRequest;

HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 device, LPCVOID srcData, UINT srcDataSize,
                                                   UINT width, UINT height, UINT mipLevels, DWORD usage,
                                                   D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                   D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                                   LPDIRECT3DTEXTURE8* texture) {
  // The palette argument is unnamed and never used.
  const TextureRequest request{width, height, mipLevels, usage, format, pool, filter, mipFilter};
  return d3dx8::MakeTexture(device, srcData, srcDataSize, request, colorKey, srcInfo, false, d3dx8::Create2D,
                            d3dx8::Lock2D, texture);
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE8 device, LPCVOID srcData, UINT srcDataSize,
                                                 LPDIRECT3DTEXTURE8* texture) {
  // Defaults: the picture's size, the full mip chain, usage 0, a format chosen from the picture,
  // the managed pool, default filters and no colour key.
  return D3DXCreateTextureFromFileInMemoryEx(device, srcData, srcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                             nullptr, texture);
}

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 device, LPCSTR srcFile, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* palette, LPDIRECT3DTEXTURE8* texture) {
  // Nulled before reading, so a missing or unreadable file also leaves null.
  if (texture) *texture = nullptr;
  std::vector<std::uint8_t> bytes;
  const HRESULT result = d3dx8::ReadWholeFile(srcFile, bytes);
  if (FAILED(result)) return result;
  // The bytes stay alive in the vector until the in-memory call returns.
  return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width, height,
                                             mipLevels, usage, format, pool, filter, mipFilter, colorKey, srcInfo,
                                             palette, texture);
}

HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE8 device, LPCSTR srcFile, LPDIRECT3DTEXTURE8* texture) {
  return D3DXCreateTextureFromFileExA(device, srcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

HRESULT WINAPI D3DXCreateCubeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 device, LPCVOID srcData, UINT srcDataSize,
                                                       UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                       D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                       D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                                       LPDIRECT3DCUBETEXTURE8* cubeTexture) {
  // The single size serves as both width and height.
  const TextureRequest request{size, size, mipLevels, usage, format, pool, filter, mipFilter};
  return d3dx8::MakeTexture(device, srcData, srcDataSize, request, colorKey, srcInfo, true, d3dx8::CreateCube,
                            d3dx8::LockCube, cubeTexture);
}

HRESULT WINAPI D3DXCreateCubeTextureFromFileInMemory(LPDIRECT3DDEVICE8 device, LPCVOID srcData, UINT srcDataSize,
                                                     LPDIRECT3DCUBETEXTURE8* cubeTexture) {
  return D3DXCreateCubeTextureFromFileInMemoryEx(device, srcData, srcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                 D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                 nullptr, nullptr, cubeTexture);
}
