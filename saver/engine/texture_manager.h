#pragma once
#include <windows.h>
#include <d3d8.h>
#include <cstdint>

#include "texture_handle.h"

class LogFile;

inline constexpr int kMaxTextures = 1000;

struct TextureEntry {
  IDirect3DTexture8* texture;
  char name[kTextureNameSize];
  char folder[kTextureNameSize];
  uint8_t loaded;
  uint8_t fromMemory;
};

// The global table of textures made from pictures held in memory. A name and folder pair is
// made once; later loads of it return the same index. Loads without a device, with an empty
// name, with a name or folder of 128 characters or more, or with a full table make nothing and
// return index -1.
class TextureManager {
 public:
  constexpr TextureManager() = default;

  void Init(IDirect3D8* direct3D, IDirect3DDevice8* device, D3DFORMAT adapterFormat, HWND window);
  TextureHandle LoadFromMemory(const void* data, uint32_t size, const char* name, const char* folder);
  TextureHandle LoadFromFile(const char* name, const char* folder);
  void ReleaseAll();
  void Bind(int32_t stage, TextureHandle handle);
  D3DSURFACE_DESC GetLevelDesc(TextureHandle handle);
  void CleanUp() {}

  uint8_t compressionSupported = 0;
  uint8_t compressionEnabled = 0;
  D3DFORMAT compressedFormat = D3DFMT_UNKNOWN;
  D3DFORMAT fallbackFormat = D3DFMT_UNKNOWN;
  int32_t maxTextureWidth = 0;
  int32_t count = 0;
  TextureEntry entries[kMaxTextures]{};
  HWND window = nullptr;
  IDirect3DDevice8* device = nullptr;
  uint8_t warningShown = 0;
  LogFile* log = nullptr;

 private:
  int32_t FindEntry(const char* name, const char* folder) const;
  int32_t AppendEntry(const char* name, const char* folder, uint8_t fromMemory);
  void ShowWarningOnce(const char* text);
};

extern TextureManager textureManager;
