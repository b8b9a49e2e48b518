/*
 * Defers state calls made on the frame's device into one fixed table per kind of state and sends
 * only real changes. Each Set method either goes straight to the device (outside a frame, for
 * another device, or for a slot beyond its table) or notes the value; Flush runs at every
 * DrawPrimitive and at End and walks each table's pending slots. Begin clears every known flag, so
 * the first flush of a frame sends every noted value whatever the device held before.
 */
#include "frame_states.h"

#include <cstring>

FrameStates frameStates;

namespace {

template <typename Value>
bool Same(const Value& a, const Value& b) {
  // Bytewise comparison: only values with equal bytes count as the same, so 0.0f and -0.0f count
  // as different and are sent again.
  return std::memcmp(&a, &b, sizeof(Value)) == 0;
}

// Notes the wanted value of a slot; it is handed over at the next flush.
template <typename TableType, typename Value>
void Note(TableType& table, unsigned slot, const Value& value) {
  table.wanted[slot] = value;
  // The pending flag keeps each slot at most once in pendingSlots, so pendingCount never exceeds
  // the table size; noting render state 7 twice before a flush leaves one entry holding the second
  // value.
  if (!table.pending[slot]) {
    table.pending[slot] = true;
    table.pendingSlots[table.pendingCount++] = static_cast<uint16_t>(slot);
  }
}

// Hands every pending value that differs from the applied one to `apply`.
template <typename TableType, typename Apply, typename Equal>
void FlushTable(TableType& table, Apply apply, Equal equal) {
  // Slots are sent in the order they were first noted since the last flush.
  for (unsigned i = 0; i < table.pendingCount; ++i) {
    const unsigned slot = table.pendingSlots[i];
    table.pending[slot] = false;
    // Only a slot whose device value is known and equal is skipped; after Forget every pending
    // slot is sent.
    if (table.known[slot] && equal(table.applied[slot], table.wanted[slot])) continue;
    apply(slot, table.wanted[slot]);
    table.applied[slot] = table.wanted[slot];
    table.known[slot] = true;
  }
  table.pendingCount = 0;
}

template <typename TableType>
void ForgetTable(TableType& table) {
  // Applied and wanted values stay as they are; with known cleared they are not compared until
  // rewritten.
  std::memset(table.known, 0, sizeof(table.known));
  std::memset(table.pending, 0, sizeof(table.pending));
  table.pendingCount = 0;
}

}  // namespace

void FrameStates::Begin(IDirect3DDevice8* device) {
  // Forgetting first means nothing from an earlier frame or another device is assumed about this
  // one.
  Forget();
  device_ = device;
}

void FrameStates::End() {
  if (device_ != nullptr) Flush();
  device_ = nullptr;
}

void FrameStates::Forget() {
  ForgetTable(render_);
  ForgetTable(stage_);
  ForgetTable(texture_);
  ForgetTable(transform_);
  ForgetTable(material_);
  ForgetTable(shader_);
  ForgetTable(constant_);
  ForgetTable(stream_);
}

void FrameStates::Flush() {
  IDirect3DDevice8* device = device_;
  // Tables are flushed in a fixed order: render states, stage states, textures, transforms,
  // material, vertex shader, constants, streams.
  const auto same = [](const auto& a, const auto& b) { return Same(a, b); };
  FlushTable(
      render_,
      [&](unsigned slot, DWORD value) { device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(slot), value); }, same);
  FlushTable(
      stage_,
      [&](unsigned slot, DWORD value) {
        // Stage slots pack stage and state as stage * 32 + state, e.g. slot 36 is stage 1, state
        // 4.
        device->SetTextureStageState(slot / kStageStates, static_cast<D3DTEXTURESTAGESTATETYPE>(slot % kStageStates),
                                     value);
      },
      same);
  FlushTable(
      texture_, [&](unsigned slot, IDirect3DBaseTexture8* texture) { device->SetTexture(slot, texture); }, same);
  FlushTable(
      transform_,
      [&](unsigned slot, const D3DMATRIX& matrix) {
        device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(slot), &matrix);
      },
      same);
  FlushTable(
      material_, [&](unsigned, const D3DMATERIAL8& material) { device->SetMaterial(&material); }, same);
  FlushTable(
      shader_, [&](unsigned, DWORD handle) { device->SetVertexShader(handle); }, same);
  FlushTable(
      constant_,
      [&](unsigned slot, const Constant& constant) { device->SetVertexShaderConstant(slot, constant.values, 1); },
      same);
  FlushTable(
      stream_,
      [&](unsigned slot, const Stream& stream) { device->SetStreamSource(slot, stream.buffer, stream.stride); },
      [](const Stream& a, const Stream& b) { return a == b; });
}

void FrameStates::SetRenderState(IDirect3DDevice8* device, D3DRENDERSTATETYPE state, DWORD value) {
  const unsigned slot = static_cast<unsigned>(state);
  // Render states from 256 up are not tracked and go straight to the device.
  if (!InFrame(device) || slot >= kRenderStates) {
    device->SetRenderState(state, value);
    return;
  }
  Note(render_, slot, value);
}

void FrameStates::SetTextureStageState(IDirect3DDevice8* device, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                       DWORD value) {
  const unsigned kind = static_cast<unsigned>(type);
  if (!InFrame(device) || stage >= kStages || kind >= kStageStates) {
    device->SetTextureStageState(stage, type, value);
    return;
  }
  Note(stage_, stage * kStageStates + kind, value);
}

void FrameStates::SetTexture(IDirect3DDevice8* device, DWORD stage, IDirect3DBaseTexture8* texture) {
  if (!InFrame(device) || stage >= kStages) {
    device->SetTexture(stage, texture);
    return;
  }
  Note(texture_, stage, texture);
}

void FrameStates::SetTransform(IDirect3DDevice8* device, D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix) {
  const unsigned slot = static_cast<unsigned>(state);
  if (!InFrame(device) || slot >= kTransforms) {
    device->SetTransform(state, &matrix);
    return;
  }
  Note(transform_, slot, matrix);
}

void FrameStates::SetMaterial(IDirect3DDevice8* device, const D3DMATERIAL8& material) {
  if (!InFrame(device)) {
    device->SetMaterial(&material);
    return;
  }
  Note(material_, 0, material);
}

void FrameStates::SetVertexShader(IDirect3DDevice8* device, DWORD handle) {
  if (!InFrame(device)) {
    device->SetVertexShader(handle);
    return;
  }
  Note(shader_, 0, handle);
}

void FrameStates::SetVertexShaderConstant(IDirect3DDevice8* device, DWORD firstRegister, const void* data,
                                          DWORD count) {
  if (!InFrame(device) || data == nullptr || firstRegister >= kConstants || count > kConstants - firstRegister) {
    if (InFrame(device)) {
      // Registers out of the table's range go straight through; those inside it are no longer known.
      Flush();
      // E.g. firstRegister 94 with count 4 clears known for registers 94 and 95 only, so the next
      // noted value for them is sent.
      for (DWORD r = firstRegister; r < kConstants && r - firstRegister < count; ++r) constant_.known[r] = false;
    }
    device->SetVertexShaderConstant(firstRegister, data, count);
    return;
  }
  const auto* values = static_cast<const float*>(data);
  for (DWORD i = 0; i < count; ++i) {
    Constant constant;
    // Register i takes floats 4*i to 4*i+3 of data.
    std::memcpy(constant.values, values + 4 * i, sizeof(constant.values));
    Note(constant_, firstRegister + i, constant);
  }
}

HRESULT FrameStates::SetStreamSource(IDirect3DDevice8* device, UINT stream, IDirect3DVertexBuffer8* buffer,
                                     UINT stride) {
  if (!InFrame(device) || stream >= kStreams) return device->SetStreamSource(stream, buffer, stride);
  Note(stream_, stream, Stream{buffer, stride});
  // The device's own result for this call is not returned; Flush ignores it.
  return D3D_OK;
}

HRESULT FrameStates::DrawPrimitive(IDirect3DDevice8* device, D3DPRIMITIVETYPE type, UINT startVertex,
                                   UINT primitiveCount) {
  // Flushing first gives the device every state noted so far before it draws.
  if (InFrame(device)) Flush();
  return device->DrawPrimitive(type, startVertex, primitiveCount);
}
