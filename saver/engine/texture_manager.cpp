// The texture table: textures made once per name and folder, one smaller 16-bit attempt when
// the first fails, a warning at most once per run, binding by handle and release at the end.
#include "texture_manager.h"

#include <d3dx8.h>

#include <cstdio>
#include <cstring>

#include "frame_states.h"
#include "log_file.h"

// The one table the program shares; its fields all have constant initialisers, so it exists before
// any dynamic initialiser runs.
TextureManager textureManager;

namespace {
constexpr char kWarningCaption[] = "Warning!";
constexpr char kOutOfMemoryText[] = "Not enought video memory. There why some objects will be white color.";
constexpr char kNotLoadedText[] = "Some textures was not loaded. There why some objects will be white color.";
// Longest side asked for on the retry; the device's maximum texture width can lower it further.
constexpr int32_t kFallbackSize = 256;
// Init tries these in this order and keeps the first one the adapter accepts for textures.
constexpr D3DFORMAT kCompressedFormats[] = {D3DFMT_DXT5, D3DFMT_DXT4, D3DFMT_DXT3, D3DFMT_DXT2, D3DFMT_DXT1};

// Copies a text that fits a field of kTextureNameSize bytes; false when it does not fit.
bool CopyName(char (&field)[kTextureNameSize], const char* text) {
  // strnlen stops at kTextureNameSize, so an unterminated text is never read past the field size;
  // a length equal to the size leaves no room for the terminator.
  const size_t length = strnlen(text, kTextureNameSize);
  if (length >= kTextureNameSize) return false;
  // length + 1 copies the terminator as well.
  std::memcpy(field, text, length + 1);
  return true;
}

TextureHandle MakeHandle(const char* name, const char* folder) {
  TextureHandle handle = kNoTexture;
  // A text too long for the handle is cut; only the index is ever read.
  std::snprintf(handle.name, sizeof handle.name, "%s", name);
  std::snprintf(handle.folder, sizeof handle.folder, "%s", folder);
  return handle;
}

// The same length test as CopyName; both loaders run it first, so the copies in AppendEntry cannot
// fail.
bool Fits(const char* text) { return strnlen(text, kTextureNameSize) < kTextureNameSize; }
}  // namespace

// Keeps the device and window, reads the maximum texture width and picks the formats the loads
// use; without the IDirect3D8 object only the fallback is set, to R5G6B5, and the compression
// fields keep their values.
void TextureManager::Init(IDirect3D8* direct3D, IDirect3DDevice8* newDevice, D3DFORMAT adapterFormat, HWND newWindow) {
  if (newDevice == nullptr) return;
  window = newWindow;
  device = newDevice;
  D3DCAPS8 caps{};
  // When the caps cannot be read, maxTextureWidth keeps its earlier value, 0 at first.
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) maxTextureWidth = static_cast<int32_t>(caps.MaxTextureWidth);
  if (direct3D == nullptr) {
    fallbackFormat = D3DFMT_R5G6B5;
    return;
  }
  const HRESULT accepts =
      direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, 0, D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5);
  // A non-negative HRESULT means the adapter accepts the format: A1R5G5B5 keeps one alpha bit for
  // the 16-bit retry, otherwise R5G6B5 is used.
  fallbackFormat = accepts >= 0 ? D3DFMT_A1R5G5B5 : D3DFMT_R5G6B5;
  for (D3DFORMAT format : kCompressedFormats) {
    if (direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, 0, D3DRTYPE_TEXTURE, format) >= 0) {
      compressedFormat = format;
      compressionSupported = 1;
      break;
    }
  }
}

// Linear, case-sensitive search over the used part of the table; -1 when the pair is absent.
int32_t TextureManager::FindEntry(const char* name, const char* folder) const {
  for (int32_t i = 0; i < count; ++i) {
    if (std::strcmp(entries[i].name, name) == 0 && std::strcmp(entries[i].folder, folder) == 0) return i;
  }
  return -1;
}

// Claims the next slot, zeroed so nothing of an earlier entry remains; -1 once all kMaxTextures
// slots are used. The entry is added before any texture is made, so it stays in the table even
// when creation fails.
int32_t TextureManager::AppendEntry(const char* name, const char* folder, uint8_t fromMemory) {
  if (count >= kMaxTextures) return -1;
  TextureEntry& entry = entries[count];
  entry = {};
  CopyName(entry.name, name);
  CopyName(entry.folder, folder);
  entry.fromMemory = fromMemory;
  return count++;
}

// A pair already in the table returns its index without a new attempt, even when that attempt
// failed or ReleaseAll has since dropped its texture.
TextureHandle TextureManager::LoadFromMemory(const void* data, uint32_t size, const char* name, const char* folder) {
  if (name == nullptr) name = "";
  if (folder == nullptr) folder = "";
  TextureHandle result = MakeHandle(name, folder);
  // Nothing is made without a device, for a name that is empty or too long, or a folder too long.
  if (device == nullptr || name[0] == '\0' || !Fits(name) || !Fits(folder)) return result;
  result.index = FindEntry(name, folder);
  if (result.index >= 0) return result;
  result.index = AppendEntry(name, folder, 1);
  if (result.index < 0) return result;
  TextureEntry& entry = entries[result.index];

  D3DFORMAT format = D3DFMT_UNKNOWN;
  // name is non-empty here, so strlen - 1 is a valid index. Names ending in a or s, in either
  // case, keep the picture's own format; others use the compressed format when the device offers
  // one and compressionEnabled is set.
  const char last = name[std::strlen(name) - 1];
  if (compressionSupported && compressionEnabled && last != 'a' && last != 'A' && last != 's' && last != 'S') {
    format = compressedFormat;
  }
  // D3DFMT_UNKNOWN and sizes of 0 take the format and size from the picture.
  HRESULT created =
      D3DXCreateTextureFromFileInMemoryEx(device, data, size, 0, 0, 0, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                          D3DX_DEFAULT, 0, nullptr, nullptr, &entry.texture);
  if (created != 0) {
    entry.texture = nullptr;
    // The retry asks for a square in fallbackFormat: with maxTextureWidth 2048 the side is 256,
    // with 128 it is 128.
    const UINT side = static_cast<UINT>(maxTextureWidth < kFallbackSize ? maxTextureWidth : kFallbackSize);
    created = D3DXCreateTextureFromFileInMemoryEx(device, data, size, side, side, 0, 0, fallbackFormat, D3DPOOL_MANAGED,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &entry.texture);
  }
  if (created == 0) {
    entry.loaded = 1;
    // Only this path writes a log line, and only when a log is set.
    if (log != nullptr) {
      char line[kTextureNameSize + 32];
      std::snprintf(line, sizeof line, "Texture %s was Loaded.", entry.name);
      log->WriteLine(line);
      log->WriteLine("");
    }
    return result;
  }
  // A failed entry keeps its slot and name but has no texture, so binding its handle clears the
  // stage.
  entry.texture = nullptr;
  entry.loaded = 0;
  // Running out of video memory gets its own text, but only the first warning of the run is ever
  // shown.
  ShowWarningOnce(created == D3DERR_OUTOFVIDEOMEMORY ? kOutOfMemoryText : kNotLoadedText);
  return result;
}

TextureHandle TextureManager::LoadFromFile(const char* name, const char* folder) {
  if (name == nullptr) name = "";
  if (folder == nullptr) folder = "";
  TextureHandle result = MakeHandle(name, folder);
  if (device == nullptr || name[0] == '\0' || !Fits(name) || !Fits(folder)) return result;
  result.index = FindEntry(name, folder);
  if (result.index >= 0) return result;
  result.index = AppendEntry(name, folder, 0);
  if (result.index < 0) return result;
  TextureEntry& entry = entries[result.index];

  // Both parts are shorter than kTextureNameSize here, so the joined path fits. The folder goes
  // straight before the name, so it must end in its own separator.
  char path[2 * kTextureNameSize];
  std::snprintf(path, sizeof path, "%s%s", folder, name);
  HRESULT created = D3DXCreateTextureFromFileExA(device, path, 0, 0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                 D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &entry.texture);
  if (created != 0) {
    entry.texture = nullptr;
    const UINT side = static_cast<UINT>(maxTextureWidth < kFallbackSize ? maxTextureWidth : kFallbackSize);
    // Unlike the memory path, this retry keeps the file's own format and only shrinks the size.
    created = D3DXCreateTextureFromFileExA(device, path, side, side, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                           D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &entry.texture);
  }
  if (created == 0) {
    entry.loaded = 1;
    return result;
  }
  entry.texture = nullptr;
  entry.loaded = 0;
  // The 96 extra bytes hold the fixed wording around the name.
  char text[kTextureNameSize + 96];
  if (created == D3DERR_OUTOFVIDEOMEMORY) {
    std::snprintf(text, sizeof text, "Not enought video memory to load %s. There why some objects will be white color.",
                  name);
  } else {
    std::snprintf(text, sizeof text, "Texture %s not loaded. There why some objects will be white color.", name);
  }
  ShowWarningOnce(text);
  return result;
}

// warningShown is never cleared, so at most one message box appears per run; the cursor is hidden
// again once the box closes.
void TextureManager::ShowWarningOnce(const char* text) {
  if (warningShown) return;
  warningShown = 1;
  MessageBoxA(window, text, kWarningCaption, MB_ICONWARNING);
  SetCursor(nullptr);
}

// Releases each texture but keeps names, count and order, so handles stay valid and bind no
// texture afterwards.
void TextureManager::ReleaseAll() {
  for (int32_t i = 0; i < count; ++i) {
    TextureEntry& entry = entries[i];
    if (entry.texture == nullptr) continue;
    entry.texture->Release();
    entry.texture = nullptr;
    entry.loaded = 0;
  }
}

void TextureManager::Bind(int32_t stage, TextureHandle handle) {
  if (device == nullptr) return;
  // -1 clears the stage without checking the stage range; any other bad index, or a stage outside
  // 0 to 7, changes nothing.
  if (handle.index == -1) {
    frameStates.SetTexture(device, static_cast<DWORD>(stage), nullptr);
    return;
  }
  if (handle.index < 0 || handle.index >= count || stage < 0 || stage > 7) return;
  frameStates.SetTexture(device, static_cast<DWORD>(stage), entries[handle.index].texture);
}

// Describes the top mip level, level 0.
D3DSURFACE_DESC TextureManager::GetLevelDesc(TextureHandle handle) {
  D3DSURFACE_DESC description{};
  // A handle that names no texture gives an empty description.
  if (handle.index < 0 || handle.index >= count || entries[handle.index].texture == nullptr) return description;
  entries[handle.index].texture->GetLevelDesc(0, &description);
  return description;
}
