#pragma once
#include <windows.h>
#include <d3d8.h>
#include <cstdint>

inline constexpr int32_t kMaxVertexBuffers = 10000;
inline constexpr int32_t kMaxIndexBuffers = 10000;

struct VertexBufferSlot {
  DWORD format;
  UINT stride;
  IDirect3DVertexBuffer8* buffer;
  uint8_t inUse;
  UINT length;  // bytes asked for when the buffer was made
};

struct IndexBufferSlot {
  IDirect3DIndexBuffer8* buffer;
  uint8_t inUse;
  UINT length;
};

// Bytes per vertex of the vertex formats the saver knows; 0 for any other format.
UINT StrideOfVertexFormat(DWORD format);

// The manager of vertex and index buffers, addressed by slot index (-1: none). Slots are handed
// out in order and never returned; a slot is reused only when its handle is passed again to
// CreateVertexBuffer. It also keeps the viewport read when the device was bound, for quads
// given in fractions of it.
class GeometryBuffers {
 public:
  constexpr GeometryBuffers() = default;

  void SetDevice(IDirect3DDevice8* newDevice, HWND newWindow);
  // A handle that names an existing slot reuses it; any other value takes a new slot. When
  // every slot is taken the handle becomes -1 and nothing is made.
  void CreateVertexBuffer(int32_t& handle, DWORD format, UINT vertexCount);
  void* Lock(int32_t handle);
  void Unlock(int32_t handle);
  HRESULT SetStream(UINT stream, int32_t handle);
  void WriteScreenQuad(int32_t handle, float x, float y, float width, float height, D3DCOLOR colour, float uLeft,
                       float vTop, float uRight, float vBottom);

  void CreateIndexBuffer(int32_t& handle, UINT indexCount);
  // Copies at most the buffer's length.
  void WriteVertices(int32_t handle, const void* source, UINT byteCount);
  void* LockIndices(int32_t handle);
  void WriteIndices(int32_t handle, const void* source, UINT byteCount);
  void UnlockIndices(int32_t handle);
  void SetIndices(int32_t handle);
  void Idle() {}

  int32_t vertexBufferCount = 0;
  VertexBufferSlot vertexBuffers[kMaxVertexBuffers]{};
  int32_t indexBufferCount = 0;
  IndexBufferSlot indexBuffers[kMaxIndexBuffers]{};
  HWND window = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DVIEWPORT8 viewport{};

 private:
  VertexBufferSlot* VertexSlot(int32_t handle);
  IndexBufferSlot* IndexSlot(int32_t handle);
};

extern GeometryBuffers geometryBuffers;
