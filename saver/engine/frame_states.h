// The device states of one frame, handed to the device only where they change.
//
// A frame's drawing code sets its states step by step as its tables say (stage 1 disabled,
// textures unbound, then bound again, ...), and most of those calls set what the device has
// already, or what the next call replaces before anything is drawn. Direct3D checks none of
// that, and every state call costs the driver work at the next draw. Between Begin and End, the
// calls below only note the wanted values on the frame's device; before each draw and at End,
// the values that differ from what the device was last given are passed on. The device
// therefore holds the same states at every draw and after End as if every call had gone
// straight to it. Outside a frame, and for any other device, every call goes straight through.
//
// Everything that sets one of these states or draws on the frame's device between Begin and
// End must go through this object; anything else may only touch other states.
#pragma once
#include <windows.h>
#include <d3d8.h>

#include <cstdint>

class FrameStates {
 public:
  // Starts a frame on `device`: nothing is known of its states yet.
  void Begin(IDirect3DDevice8* device);
  // Hands over what is still pending and ends the frame.
  void End();
  bool InFrame(IDirect3DDevice8* device) const { return device != nullptr && device == device_; }

  void SetRenderState(IDirect3DDevice8* device, D3DRENDERSTATETYPE state, DWORD value);
  void SetTextureStageState(IDirect3DDevice8* device, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  void SetTexture(IDirect3DDevice8* device, DWORD stage, IDirect3DBaseTexture8* texture);
  void SetTransform(IDirect3DDevice8* device, D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix);
  void SetMaterial(IDirect3DDevice8* device, const D3DMATERIAL8& material);
  void SetVertexShader(IDirect3DDevice8* device, DWORD handle);
  // Registers of four floats.
  void SetVertexShaderConstant(IDirect3DDevice8* device, DWORD firstRegister, const void* data, DWORD count);
  // The device's result outside a frame, D3D_OK inside it.
  HRESULT SetStreamSource(IDirect3DDevice8* device, UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride);
  HRESULT DrawPrimitive(IDirect3DDevice8* device, D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);

 private:
  static constexpr unsigned kRenderStates = 256;
  static constexpr unsigned kStages = 8;
  static constexpr unsigned kStageStates = 32;
  static constexpr unsigned kTransforms = 260;  // D3DTS_WORLD is 256
  static constexpr unsigned kConstants = 96;
  static constexpr unsigned kStreams = 1;

  // One kind of state: the wanted and the applied value of each slot, whether the device's
  // value is known, and the slots whose wanted value is pending.
  template <typename Value, unsigned kCount>
  struct Table {
    Value wanted[kCount];
    Value applied[kCount];
    bool known[kCount];
    bool pending[kCount];
    uint16_t pendingSlots[kCount];
    unsigned pendingCount;
  };

  void Flush();
  void Forget();

  struct Stream {
    IDirect3DVertexBuffer8* buffer;
    UINT stride;
    bool operator==(const Stream& other) const { return buffer == other.buffer && stride == other.stride; }
  };
  struct Constant {
    float values[4];
  };

  IDirect3DDevice8* device_ = nullptr;
  Table<DWORD, kRenderStates> render_{};
  Table<DWORD, kStages * kStageStates> stage_{};
  Table<IDirect3DBaseTexture8*, kStages> texture_{};
  Table<D3DMATRIX, kTransforms> transform_{};
  Table<D3DMATERIAL8, 1> material_{};
  Table<DWORD, 1> shader_{};
  Table<Constant, kConstants> constant_{};
  Table<Stream, kStreams> stream_{};
};

// The one object of the process, used by every drawing part of a frame.
extern FrameStates frameStates;
