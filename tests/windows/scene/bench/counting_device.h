// A device double for the scene benchmark: every call goes to the real device and is counted;
// the state-setting calls are also checked against the state the device already has, so that
// the benchmark can tell how many of them change nothing.
#pragma once
#include <windows.h>
#include <d3d8.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "forwarding_d3d8.h"

// Totals accumulate over the object's life, and this class never resets them.
struct DeviceCallCounts {
  uint64_t calls = 0;           // every device call
  uint64_t stateCalls = 0;      // render, texture-stage, texture, transform, material, shader,
                                // shader constant and stream source calls
  uint64_t redundantCalls = 0;  // state calls that set what was already set
  // draws counts each Draw* call. primitives adds each call's primitive count argument.
  uint64_t draws = 0;
  uint64_t primitives = 0;
};

// A frame read back from the back buffer: 0x00RRGGBB pixels, rows top to bottom.
struct CapturedFrame {
  // Width and height stay 0 and pixels stays empty when any readback step fails.
  UINT width = 0;
  UINT height = 0;
  std::vector<uint32_t> pixels;
};

// The back buffer is copied into a system-memory surface first: the saver's back buffer need
// not be lockable.
inline CapturedFrame ReadBackBuffer(IDirect3DDevice8 *device) {
  CapturedFrame frame;
  IDirect3DSurface8 *backBuffer = nullptr;
  if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return frame;
  D3DSURFACE_DESC description{};
  backBuffer->GetDesc(&description);
  IDirect3DSurface8 *copy = nullptr;
  // Only 32-bit formats are read, because each row is copied as 4 bytes per pixel. Any other
  // format gives an empty frame.
  if ((description.Format == D3DFMT_X8R8G8B8 || description.Format == D3DFMT_A8R8G8B8) &&
      SUCCEEDED(device->CreateImageSurface(description.Width, description.Height, description.Format, &copy))) {
    D3DLOCKED_RECT locked{};
    // Null rectangles copy the whole surface at the same position.
    if (SUCCEEDED(device->CopyRects(backBuffer, nullptr, 0, copy, nullptr)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      frame.width = description.Width;
      frame.height = description.Height;
      frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
      for (UINT y = 0; y < frame.height; ++y) {
        // Copies row by row because Pitch may exceed the row size. At 800 pixels wide, 3200 bytes
        // are taken from each row at y * Pitch.
        std::memcpy(&frame.pixels[static_cast<size_t>(y) * frame.width],
                    static_cast<const uint8_t *>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    frame.width * 4);
      }
      copy->UnlockRect();
    }
    // The copy is released whether or not the lock succeeded, and the back buffer below on every
    // path after GetBackBuffer.
    copy->Release();
  }
  backBuffer->Release();
  return frame;
}

class CountingDevice : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;

  // Public, so the benchmark can read the totals after a run.
  DeviceCallCounts counts;
  // Counts a state call (the call itself is counted by OnCall); one that sets what is set
  // already is counted as redundant. An unknown value (never set through this double) always
  // counts as a change.
  void CountState(bool same) {
    ++counts.stateCalls;
    if (same) ++counts.redundantCalls;
  }
  // Forgets every value seen: after a reset or calls that bypassed this double.
  void ForgetState() {
    // Only the known flags are cleared. The old values stay but are ignored until each slot is set
    // again.
    std::memset(renderKnown_, 0, sizeof renderKnown_);
    std::memset(stageKnown_, 0, sizeof stageKnown_);
    std::memset(textureKnown_, 0, sizeof textureKnown_);
    std::memset(transformKnown_, 0, sizeof transformKnown_);
    std::memset(constantKnown_, 0, sizeof constantKnown_);
    materialKnown_ = shaderKnown_ = streamKnown_ = false;
  }

  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    const unsigned i = static_cast<unsigned>(state);
    // States outside the table are counted as changes and are not tracked.
    if (i < kRenderStates) {
      CountState(renderKnown_[i] && render_[i] == value);
      renderKnown_[i] = true;
      render_[i] = value;
    } else {
      CountState(false);
    }
    // The value is recorded as known before forwarding, whatever the real device returns.
    return ForwardingDevice::SetRenderState(state, value);
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    const unsigned t = static_cast<unsigned>(type);
    if (stage < kStages && t < kStageStates) {
      CountState(stageKnown_[stage][t] && stage_[stage][t] == value);
      stageKnown_[stage][t] = true;
      stage_[stage][t] = value;
    } else {
      CountState(false);
    }
    return ForwardingDevice::SetTextureStageState(stage, type, value);
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8 *texture) override {
    if (stage < kStages) {
      // Textures are compared by pointer identity, not by their contents.
      CountState(textureKnown_[stage] && texture_[stage] == texture);
      textureKnown_[stage] = true;
      texture_[stage] = texture;
    } else {
      CountState(false);
    }
    return ForwardingDevice::SetTexture(stage, texture);
  }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override {
    const unsigned i = static_cast<unsigned>(state);
    // A null matrix counts as a change and leaves the tracked value untouched.
    if (i < kTransforms && matrix != nullptr) {
      // Matrices are compared byte for byte, so 0.0f and -0.0f differ and count as a change.
      CountState(transformKnown_[i] && std::memcmp(&transform_[i], matrix, sizeof(D3DMATRIX)) == 0);
      transformKnown_[i] = true;
      transform_[i] = *matrix;
    } else {
      CountState(false);
    }
    return ForwardingDevice::SetTransform(state, matrix);
  }
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8 *material) override {
    if (material != nullptr) {
      CountState(materialKnown_ && std::memcmp(&material_, material, sizeof(D3DMATERIAL8)) == 0);
      materialKnown_ = true;
      material_ = *material;
    } else {
      CountState(false);
    }
    return ForwardingDevice::SetMaterial(material);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override {
    CountState(shaderKnown_ && shader_ == handle);
    shaderKnown_ = true;
    shader_ = handle;
    return ForwardingDevice::SetVertexShader(handle);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg, const void *data, DWORD count) override {
    // Tracked only when the whole range fits: reg 94, count 2 ends at 96 and is tracked, while reg
    // 95, count 2 would reach 97 and counts as a change.
    bool same = data != nullptr && reg + count <= kConstants;
    if (same) {
      for (DWORD r = reg; r < reg + count; ++r) {
        // Redundant only if every register in the range is known and holds the same 16 bytes (four
        // floats). One differing register makes the whole call a change.
        same = same && constantKnown_[r] &&
               std::memcmp(constant_[r], static_cast<const float *>(data) + 4 * (r - reg), 16) == 0;
      }
      // Counted once per call, however many registers it sets.
      CountState(same);
      for (DWORD r = reg; r < reg + count; ++r) {
        constantKnown_[r] = true;
        std::memcpy(constant_[r], static_cast<const float *>(data) + 4 * (r - reg), 16);
      }
    } else {
      CountState(false);
    }
    return ForwardingDevice::SetVertexShaderConstant(reg, data, count);
  }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer8 *buffer, UINT stride) override {
    // Only stream 0 is tracked. The buffer and stride must both match for the call to be
    // redundant.
    if (stream == 0) {
      CountState(streamKnown_ && streamBuffer_ == buffer && streamStride_ == stride);
      streamKnown_ = true;
      streamBuffer_ = buffer;
      streamStride_ = stride;
    } else {
      CountState(false);
    }
    return ForwardingDevice::SetStreamSource(stream, buffer, stride);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    ++counts.draws;
    counts.primitives += count;
    return ForwardingDevice::DrawPrimitive(type, start, count);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT startIndex,
                                                 UINT count) override {
    ++counts.draws;
    counts.primitives += count;
    return ForwardingDevice::DrawIndexedPrimitive(type, minIndex, vertices, startIndex, count);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void *data, UINT stride) override {
    ++counts.draws;
    counts.primitives += count;
    return ForwardingDevice::DrawPrimitiveUP(type, count, data, stride);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT count,
                                                   const void *indices, D3DFORMAT format, const void *data,
                                                   UINT stride) override {
    ++counts.draws;
    counts.primitives += count;
    return ForwardingDevice::DrawIndexedPrimitiveUP(type, minIndex, vertices, count, indices, format, data, stride);
  }
  // A reset drops device state, so every value seen so far is forgotten before forwarding.
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS *parameters) override {
    ForgetState();
    return ForwardingDevice::Reset(parameters);
  }

  // Presents the frame; when asked, reads the back buffer first (once).
  HRESULT STDMETHODCALLTYPE Present(const RECT *source, const RECT *target, HWND window,
                                    const RGNDATA *dirty) override {
    if (captureBeforePresent) {
      // Reads through inner_ rather than this object, so the readback's calls do not pass through
      // these overrides.
      captured = ReadBackBuffer(inner_);
      // Cleared after one capture. A caller sets it again to capture a later frame.
      captureBeforePresent = false;
    }
    return ForwardingDevice::Present(source, target, window, dirty);
  }
  // Set by the benchmark before the Present of the frame it wants captured. The result lands in
  // captured.
  bool captureBeforePresent = false;
  CapturedFrame captured;

 protected:
  // counts.calls grows each time the base class invokes this hook.
  void OnCall() override { ++counts.calls; }

 private:
  // Table sizes. Indices at or beyond them are counted as changes and not tracked.
  static constexpr unsigned kRenderStates = 256;
  static constexpr unsigned kStages = 8;
  static constexpr unsigned kStageStates = 32;
  static constexpr unsigned kTransforms = 512;
  static constexpr unsigned kConstants = 96;
  DWORD render_[kRenderStates] = {};
  bool renderKnown_[kRenderStates] = {};
  DWORD stage_[kStages][kStageStates] = {};
  bool stageKnown_[kStages][kStageStates] = {};
  IDirect3DBaseTexture8 *texture_[kStages] = {};
  bool textureKnown_[kStages] = {};
  D3DMATRIX transform_[kTransforms] = {};
  bool transformKnown_[kTransforms] = {};
  // Each of the 96 registers holds four floats, 16 bytes, matching the per-register compare above.
  float constant_[kConstants][4] = {};
  bool constantKnown_[kConstants] = {};
  D3DMATERIAL8 material_{};
  bool materialKnown_ = false;
  DWORD shader_ = 0;
  bool shaderKnown_ = false;
  // Compared by pointer only, as with textures.
  IDirect3DVertexBuffer8 *streamBuffer_ = nullptr;
  UINT streamStride_ = 0;
  bool streamKnown_ = false;
};
