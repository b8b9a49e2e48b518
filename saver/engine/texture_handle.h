#pragma once
#include <cstdint>

inline constexpr int kTextureNameSize = 128;

// The value a texture load returns; only `index` is read (-1: no texture).
struct TextureHandle {
  char name[kTextureNameSize];
  char folder[kTextureNameSize];
  int32_t index;
};

inline constexpr TextureHandle kNoTexture = {{}, {}, -1};
