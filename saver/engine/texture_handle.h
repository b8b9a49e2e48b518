#pragma once
#include <cstdint>

// The value a texture load returns; only `index` is read (-1: no texture).
struct TextureHandle {
  char name[128];
  char folder[128];
  int32_t index;
};

inline constexpr TextureHandle kNoTexture = {{}, {}, -1};
