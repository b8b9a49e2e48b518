/*
 * Keeps the vertex and index buffers of the saver in two fixed slot tables addressed by integer
 * handles. SetDevice must come first: it stores the device that every later Create call uses, and
 * it caches the viewport that WriteScreenQuad maps fractions onto. Writers go through Lock, fill
 * the buffer and then Unlock. WriteVertices, WriteIndices and WriteScreenQuad do this in a single
 * call. SetStream and SetIndices bind a slot for drawing, and they route the vertex format and
 * stream through frameStates.
 */
#include "geometry_buffers.h"

#include <cstring>

#include "frame_states.h"
#include "screen_vertex.h"

// The single instance that the overlay and the loading screen share through the header's extern.
GeometryBuffers geometryBuffers;

UINT StrideOfVertexFormat(DWORD format) {
  // The sizes follow from the flags. XYZRHW is 16 bytes, DIFFUSE is 4 and each texture coordinate
  // set is 8, so 16 + 4 + 8 = 28. XYZ (12) + NORMAL (12) + DIFFUSE (4) + TEX1 (8) = 36, and a
  // second set adds 8 more for 44.
  switch (format) {
    case 0x144:  // XYZRHW | DIFFUSE | TEX1
      return 28;
    case 0x152:  // XYZ | NORMAL | DIFFUSE | TEX1
      return 36;
    case 0x252:  // XYZ | NORMAL | DIFFUSE | TEX2
      return 44;
    default:
      return 0;
  }
}

VertexBufferSlot* GeometryBuffers::VertexSlot(int32_t handle) {
  // The check is against the number of slots handed out, not the table size. So -1, or a slot not
  // yet given out, yields null, and every caller treats that as "do nothing".
  if (handle < 0 || handle >= vertexBufferCount) return nullptr;
  return &vertexBuffers[handle];
}

IndexBufferSlot* GeometryBuffers::IndexSlot(int32_t handle) {
  if (handle < 0 || handle >= indexBufferCount) return nullptr;
  return &indexBuffers[handle];
}

void GeometryBuffers::SetDevice(IDirect3DDevice8* newDevice, HWND newWindow) {
  // A null device is ignored, and the earlier device and viewport stay. The viewport is read only
  // here, so later viewport changes don't reach WriteScreenQuad.
  if (newDevice == nullptr) return;
  device = newDevice;
  window = newWindow;
  device->GetViewport(&viewport);
}

void GeometryBuffers::CreateVertexBuffer(int32_t& handle, DWORD format, UINT vertexCount) {
  VertexBufferSlot* slot = VertexSlot(handle);
  if (slot != nullptr) {
    // On reuse the old buffer is released first, so the slot may change format and size.
    if (slot->buffer != nullptr) slot->buffer->Release();
    slot->buffer = nullptr;
    slot->inUse = 0;
  } else {
    if (vertexBufferCount >= kMaxVertexBuffers) {
      handle = -1;
      return;
    }
    handle = vertexBufferCount++;
    slot = &vertexBuffers[handle];
  }
  slot->format = format;
  slot->stride = StrideOfVertexFormat(format);
  // For example, 4 screen vertices × 28 = 112 bytes. An unknown format has stride 0 and so gives
  // length 0.
  slot->length = vertexCount * slot->stride;
  // Without a device, the slot is still filled and marked in use but has no buffer, so Lock and
  // WriteScreenQuad on it do nothing.
  if (device != nullptr) {
    device->CreateVertexBuffer(slot->length, D3DUSAGE_WRITEONLY, format, D3DPOOL_MANAGED, &slot->buffer);
  }
  slot->inUse = 1;
}

void* GeometryBuffers::Lock(int32_t handle) {
  VertexBufferSlot* slot = VertexSlot(handle);
  if (slot == nullptr || slot->buffer == nullptr) return nullptr;
  BYTE* data = nullptr;
  // Offset and size 0 lock the whole buffer. Callers must call Unlock only after a non-null
  // result.
  if (FAILED(slot->buffer->Lock(0, 0, &data, 0))) return nullptr;
  return data;
}

void GeometryBuffers::Unlock(int32_t handle) {
  VertexBufferSlot* slot = VertexSlot(handle);
  if (slot == nullptr || slot->buffer == nullptr) return;
  slot->buffer->Unlock();
}

HRESULT GeometryBuffers::SetStream(UINT stream, int32_t handle) {
  VertexBufferSlot* slot = VertexSlot(handle);
  if (slot == nullptr || device == nullptr) return D3DERR_INVALIDCALL;
  // The vertex shader is set to the slot's format before the stream is bound, so the draw reads
  // vertices with the matching layout.
  frameStates.SetVertexShader(device, slot->format);
  return frameStates.SetStreamSource(device, stream, slot->buffer, slot->stride);
}

void GeometryBuffers::WriteScreenQuad(int32_t handle, float x, float y, float width, float height, D3DCOLOR colour,
                                      float uLeft, float vTop, float uRight, float vBottom) {
  VertexBufferSlot* slot = VertexSlot(handle);
  // Four screen vertices must fit the buffer.
  if (slot == nullptr || slot->stride != kScreenVertexStride || slot->length < 4 * kScreenVertexStride) return;
  auto* vertices = static_cast<ScreenVertex*>(Lock(handle));
  if (vertices == nullptr) return;

  // Fractions map onto the cached viewport. With Width 800 and X 0, x 0.25 and width 0.5 give left
  // 200 and right 600.
  const double left = static_cast<double>(viewport.Width) * x + viewport.X;
  const double right = static_cast<double>(viewport.Width) * (x + width) + viewport.X;
  const double top = static_cast<double>(viewport.Height) * y + viewport.Y;
  const double bottom = static_cast<double>(viewport.Height) * (y + height) + viewport.Y;
  const struct {
    double px, py;
    float u, v;
  } corners[4] = {{left, bottom, uLeft, vBottom},
                  {left, top, uLeft, vTop},
                  {right, bottom, uRight, vBottom},
                  {right, top, uRight, vTop}};
  // Depth and reciprocal w keep the values the buffer was filled with.
  for (int i = 0; i < 4; ++i) {
    vertices[i].x = static_cast<float>(corners[i].px);
    vertices[i].y = static_cast<float>(corners[i].py);
    vertices[i].colour = colour;
    vertices[i].u = corners[i].u;
    vertices[i].v = corners[i].v;
  }
  Unlock(handle);
}

void GeometryBuffers::CreateIndexBuffer(int32_t& handle, UINT indexCount) {
  // Unlike vertex buffers, each call takes a new slot. The handle stays -1 when the table is full.
  handle = -1;
  if (indexBufferCount >= kMaxIndexBuffers) return;
  const int32_t index = indexBufferCount++;
  IndexBufferSlot& slot = indexBuffers[index];
  // Indices are 16-bit, so each takes two bytes.
  slot.length = indexCount * 2;
  if (device != nullptr) {
    device->CreateIndexBuffer(slot.length, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &slot.buffer);
  }
  slot.inUse = 1;
  handle = index;
}

void GeometryBuffers::WriteVertices(int32_t handle, const void* source, UINT byteCount) {
  VertexBufferSlot* slot = VertexSlot(handle);
  if (slot == nullptr || source == nullptr) return;
  void* data = Lock(handle);
  if (data == nullptr) return;
  // The copy is clamped to the slot's length, so a larger source is cut short rather than
  // overrunning the buffer.
  std::memcpy(data, source, byteCount < slot->length ? byteCount : slot->length);
  Unlock(handle);
}

void* GeometryBuffers::LockIndices(int32_t handle) {
  IndexBufferSlot* slot = IndexSlot(handle);
  if (slot == nullptr || slot->buffer == nullptr) return nullptr;
  BYTE* data = nullptr;
  if (FAILED(slot->buffer->Lock(0, 0, &data, 0))) return nullptr;
  return data;
}

void GeometryBuffers::WriteIndices(int32_t handle, const void* source, UINT byteCount) {
  IndexBufferSlot* slot = IndexSlot(handle);
  if (slot == nullptr || source == nullptr) return;
  void* data = LockIndices(handle);
  if (data == nullptr) return;
  // The same clamp applies to the index buffer's byte length.
  std::memcpy(data, source, byteCount < slot->length ? byteCount : slot->length);
  UnlockIndices(handle);
}

void GeometryBuffers::UnlockIndices(int32_t handle) {
  IndexBufferSlot* slot = IndexSlot(handle);
  if (slot == nullptr || slot->buffer == nullptr) return;
  slot->buffer->Unlock();
}

void GeometryBuffers::SetIndices(int32_t handle) {
  IndexBufferSlot* slot = IndexSlot(handle);
  if (slot == nullptr || device == nullptr) return;
  // Base vertex index 0, so indices address the bound stream from its first vertex.
  device->SetIndices(slot->buffer, 0);
}
