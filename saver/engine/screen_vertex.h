#pragma once
#include <cstdint>

// The pre-transformed vertex of the loading-screen and overlay quads: position in pixels,
// depth, reciprocal w, ARGB colour and one pair of texture coordinates.
struct ScreenVertex {
  float x;
  float y;
  float z;
  float rhw;
  uint32_t colour;
  float u;
  float v;

  ScreenVertex() = default;
  constexpr ScreenVertex(float px, float py, float pz, float reciprocalW, float tu, float tv, uint32_t argb)
      : x(px), y(py), z(pz), rhw(reciprocalW), colour(argb), u(tu), v(tv) {}
};

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
inline constexpr uint32_t kScreenVertexFormat = 0x144;
inline constexpr uint32_t kScreenVertexStride = 28;
static_assert(sizeof(ScreenVertex) == kScreenVertexStride);
