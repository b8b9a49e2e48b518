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

struct DeviceCallCounts {
  uint64_t calls = 0;           // every device call
  uint64_t stateCalls = 0;      // render, texture-stage, texture, transform, material, shader,
                                // shader constant and stream source calls
  uint64_t redundantCalls = 0;  // state calls that set what was already set
  uint64_t draws = 0;
  uint64_t primitives = 0;
};

// A frame read back from the back buffer: 0x00RRGGBB pixels, rows top to bottom.
struct CapturedFrame {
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
  if ((description.Format == D3DFMT_X8R8G8B8 || description.Format == D3DFMT_A8R8G8B8) &&
      SUCCEEDED(device->CreateImageSurface(description.Width, description.Height, description.Format, &copy))) {
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(device->CopyRects(backBuffer, nullptr, 0, copy, nullptr)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      frame.width = description.Width;
      frame.height = description.Height;
      frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
      for (UINT y = 0; y < frame.height; ++y) {
        std::memcpy(&frame.pixels[static_cast<size_t>(y) * frame.width],
                    static_cast<const uint8_t *>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    frame.width * 4);
      }
      copy->UnlockRect();
    }
    copy->Release();
  }
  backBuffer->Release();
  return frame;
}

class CountingDevice : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;

  DeviceCallCounts counts;
  // Counts the call; a state call that sets what is set already is counted as redundant. An
  // unknown value (never set through this double) always counts as a change.
  void CountState(bool same) {
    ++counts.calls;
    ++counts.stateCalls;
    if (same) ++counts.redundantCalls;
  }
  // Forgets every value seen: after a reset or calls that bypassed this double.
  void ForgetState() {
    std::memset(renderKnown_, 0, sizeof renderKnown_);
    std::memset(stageKnown_, 0, sizeof stageKnown_);
    std::memset(textureKnown_, 0, sizeof textureKnown_);
    std::memset(transformKnown_, 0, sizeof transformKnown_);
    std::memset(constantKnown_, 0, sizeof constantKnown_);
    materialKnown_ = shaderKnown_ = streamKnown_ = false;
  }

  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    const unsigned i = static_cast<unsigned>(state);
    if (i < kRenderStates) {
      CountState(renderKnown_[i] && render_[i] == value);
      renderKnown_[i] = true;
      render_[i] = value;
    } else {
      CountState(false);
    }
    return inner_->SetRenderState(state, value);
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
    return inner_->SetTextureStageState(stage, type, value);
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8 *texture) override {
    if (stage < kStages) {
      CountState(textureKnown_[stage] && texture_[stage] == texture);
      textureKnown_[stage] = true;
      texture_[stage] = texture;
    } else {
      CountState(false);
    }
    return inner_->SetTexture(stage, texture);
  }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override {
    const unsigned i = static_cast<unsigned>(state);
    if (i < kTransforms && matrix != nullptr) {
      CountState(transformKnown_[i] && std::memcmp(&transform_[i], matrix, sizeof(D3DMATRIX)) == 0);
      transformKnown_[i] = true;
      transform_[i] = *matrix;
    } else {
      CountState(false);
    }
    return inner_->SetTransform(state, matrix);
  }
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8 *material) override {
    if (material != nullptr) {
      CountState(materialKnown_ && std::memcmp(&material_, material, sizeof(D3DMATERIAL8)) == 0);
      materialKnown_ = true;
      material_ = *material;
    } else {
      CountState(false);
    }
    return inner_->SetMaterial(material);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override {
    CountState(shaderKnown_ && shader_ == handle);
    shaderKnown_ = true;
    shader_ = handle;
    return inner_->SetVertexShader(handle);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg, const void *data, DWORD count) override {
    bool same = data != nullptr && reg + count <= kConstants;
    if (same) {
      for (DWORD r = reg; r < reg + count; ++r) {
        same = same && constantKnown_[r] &&
               std::memcmp(constant_[r], static_cast<const float *>(data) + 4 * (r - reg), 16) == 0;
      }
      CountState(same);
      for (DWORD r = reg; r < reg + count; ++r) {
        constantKnown_[r] = true;
        std::memcpy(constant_[r], static_cast<const float *>(data) + 4 * (r - reg), 16);
      }
    } else {
      CountState(false);
    }
    return inner_->SetVertexShaderConstant(reg, data, count);
  }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer8 *buffer, UINT stride) override {
    if (stream == 0) {
      CountState(streamKnown_ && streamBuffer_ == buffer && streamStride_ == stride);
      streamKnown_ = true;
      streamBuffer_ = buffer;
      streamStride_ = stride;
    } else {
      CountState(false);
    }
    return inner_->SetStreamSource(stream, buffer, stride);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    ++counts.calls;
    ++counts.draws;
    counts.primitives += count;
    return inner_->DrawPrimitive(type, start, count);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT startIndex,
                                                 UINT count) override {
    ++counts.calls;
    ++counts.draws;
    counts.primitives += count;
    return inner_->DrawIndexedPrimitive(type, minIndex, vertices, startIndex, count);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void *data, UINT stride) override {
    ++counts.calls;
    ++counts.draws;
    counts.primitives += count;
    return inner_->DrawPrimitiveUP(type, count, data, stride);
  }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT count,
                                                   const void *indices, D3DFORMAT format, const void *data,
                                                   UINT stride) override {
    ++counts.calls;
    ++counts.draws;
    counts.primitives += count;
    return inner_->DrawIndexedPrimitiveUP(type, minIndex, vertices, count, indices, format, data, stride);
  }
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS *parameters) override {
    ++counts.calls;
    ForgetState();
    return inner_->Reset(parameters);
  }

  // Presents the frame; when asked, reads the back buffer first (once).
  HRESULT STDMETHODCALLTYPE Present(const RECT *source, const RECT *target, HWND window,
                                    const RGNDATA *dirty) override {
    ++counts.calls;
    if (captureBeforePresent) {
      captured = ReadBackBuffer(inner_);
      captureBeforePresent = false;
    }
    return inner_->Present(source, target, window, dirty);
  }
  bool captureBeforePresent = false;
  CapturedFrame captured;

  // Every other call, counted and forwarded.
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
    ++counts.calls;
    return inner_->TestCooperativeLevel();
  }
  UINT STDMETHODCALLTYPE GetAvailableTextureMem() override {
    ++counts.calls;
    return inner_->GetAvailableTextureMem();
  }
  HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD Bytes) override {
    ++counts.calls;
    return inner_->ResourceManagerDiscardBytes(Bytes);
  }
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8 **ppD3D8) override {
    ++counts.calls;
    return inner_->GetDirect3D(ppD3D8);
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8 *pCaps) override {
    ++counts.calls;
    return inner_->GetDeviceCaps(pCaps);
  }
  HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE *pMode) override {
    ++counts.calls;
    return inner_->GetDisplayMode(pMode);
  }
  HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS *pParameters) override {
    ++counts.calls;
    return inner_->GetCreationParameters(pParameters);
  }
  HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                                IDirect3DSurface8 *pCursorBitmap) override {
    ++counts.calls;
    return inner_->SetCursorProperties(XHotSpot, YHotSpot, pCursorBitmap);
  }
  void STDMETHODCALLTYPE SetCursorPosition(UINT XScreenSpace, UINT YScreenSpace, DWORD Flags) override {
    ++counts.calls;
    inner_->SetCursorPosition(XScreenSpace, YScreenSpace, Flags);
  }
  WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override {
    ++counts.calls;
    return inner_->ShowCursor(bShow);
  }
  HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS *pPresentationParameters,
                                                      IDirect3DSwapChain8 **pSwapChain) override {
    ++counts.calls;
    return inner_->CreateAdditionalSwapChain(pPresentationParameters, pSwapChain);
  }
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                          IDirect3DSurface8 **ppBackBuffer) override {
    ++counts.calls;
    return inner_->GetBackBuffer(BackBuffer, Type, ppBackBuffer);
  }
  HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS *pRasterStatus) override {
    ++counts.calls;
    return inner_->GetRasterStatus(pRasterStatus);
  }
  void STDMETHODCALLTYPE SetGammaRamp(DWORD flags, const D3DGAMMARAMP *ramp) override {
    ++counts.calls;
    inner_->SetGammaRamp(flags, ramp);
  }
  void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP *pRamp) override {
    ++counts.calls;
    inner_->GetGammaRamp(pRamp);
  }
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                          D3DPOOL Pool, IDirect3DTexture8 **ppTexture) override {
    ++counts.calls;
    return inner_->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture);
  }
  HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                                D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DVolumeTexture8 **ppVolumeTexture) override {
    ++counts.calls;
    return inner_->CreateVolumeTexture(Width, Height, Depth, Levels, Usage, Format, Pool, ppVolumeTexture);
  }
  HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DCubeTexture8 **ppCubeTexture) override {
    ++counts.calls;
    return inner_->CreateCubeTexture(EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture);
  }
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                               IDirect3DVertexBuffer8 **ppVertexBuffer) override {
    ++counts.calls;
    return inner_->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer);
  }
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DIndexBuffer8 **ppIndexBuffer) override {
    ++counts.calls;
    return inner_->CreateIndexBuffer(Length, Usage, Format, Pool, ppIndexBuffer);
  }
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                               D3DMULTISAMPLE_TYPE MultiSample, WINBOOL Lockable,
                                               IDirect3DSurface8 **ppSurface) override {
    ++counts.calls;
    return inner_->CreateRenderTarget(Width, Height, Format, MultiSample, Lockable, ppSurface);
  }
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                      D3DMULTISAMPLE_TYPE MultiSample,
                                                      IDirect3DSurface8 **ppSurface) override {
    ++counts.calls;
    return inner_->CreateDepthStencilSurface(Width, Height, Format, MultiSample, ppSurface);
  }
  HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                               IDirect3DSurface8 **ppSurface) override {
    ++counts.calls;
    return inner_->CreateImageSurface(Width, Height, Format, ppSurface);
  }
  HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8 *src_surface, const RECT *src_rects, UINT rect_count,
                                      IDirect3DSurface8 *dst_surface, const POINT *dst_points) override {
    ++counts.calls;
    return inner_->CopyRects(src_surface, src_rects, rect_count, dst_surface, dst_points);
  }
  HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8 *pSourceTexture,
                                          IDirect3DBaseTexture8 *pDestinationTexture) override {
    ++counts.calls;
    return inner_->UpdateTexture(pSourceTexture, pDestinationTexture);
  }
  HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8 *pDestSurface) override {
    ++counts.calls;
    return inner_->GetFrontBuffer(pDestSurface);
  }
  HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8 *pRenderTarget,
                                            IDirect3DSurface8 *pNewZStencil) override {
    ++counts.calls;
    return inner_->SetRenderTarget(pRenderTarget, pNewZStencil);
  }
  HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8 **ppRenderTarget) override {
    ++counts.calls;
    return inner_->GetRenderTarget(ppRenderTarget);
  }
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface8 **ppZStencilSurface) override {
    ++counts.calls;
    return inner_->GetDepthStencilSurface(ppZStencilSurface);
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    ++counts.calls;
    return inner_->BeginScene();
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    ++counts.calls;
    return inner_->EndScene();
  }
  HRESULT STDMETHODCALLTYPE Clear(DWORD rect_count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override {
    ++counts.calls;
    return inner_->Clear(rect_count, rects, flags, color, z, stencil);
  }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX *pMatrix) override {
    ++counts.calls;
    return inner_->GetTransform(State, pMatrix);
  }
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override {
    ++counts.calls;
    return inner_->MultiplyTransform(state, matrix);
  }
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8 *viewport) override {
    ++counts.calls;
    return inner_->SetViewport(viewport);
  }
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8 *pViewport) override {
    ++counts.calls;
    return inner_->GetViewport(pViewport);
  }
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8 *pMaterial) override {
    ++counts.calls;
    return inner_->GetMaterial(pMaterial);
  }
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT8 *light) override {
    ++counts.calls;
    return inner_->SetLight(index, light);
  }
  HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT8 *pLight) override {
    ++counts.calls;
    return inner_->GetLight(Index, pLight);
  }
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override {
    ++counts.calls;
    return inner_->LightEnable(Index, Enable);
  }
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, WINBOOL *pEnable) override {
    ++counts.calls;
    return inner_->GetLightEnable(Index, pEnable);
  }
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float *plane) override {
    ++counts.calls;
    return inner_->SetClipPlane(index, plane);
  }
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float *pPlane) override {
    ++counts.calls;
    return inner_->GetClipPlane(Index, pPlane);
  }
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD *pValue) override {
    ++counts.calls;
    return inner_->GetRenderState(State, pValue);
  }
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override {
    ++counts.calls;
    return inner_->BeginStateBlock();
  }
  HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD *pToken) override {
    ++counts.calls;
    return inner_->EndStateBlock(pToken);
  }
  HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD Token) override {
    ++counts.calls;
    return inner_->ApplyStateBlock(Token);
  }
  HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD Token) override {
    ++counts.calls;
    return inner_->CaptureStateBlock(Token);
  }
  HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD Token) override {
    ++counts.calls;
    return inner_->DeleteStateBlock(Token);
  }
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD *pToken) override {
    ++counts.calls;
    return inner_->CreateStateBlock(Type, pToken);
  }
  HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS8 *clip_status) override {
    ++counts.calls;
    return inner_->SetClipStatus(clip_status);
  }
  HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS8 *pClipStatus) override {
    ++counts.calls;
    return inner_->GetClipStatus(pClipStatus);
  }
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture8 **ppTexture) override {
    ++counts.calls;
    return inner_->GetTexture(Stage, ppTexture);
  }
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD *pValue) override {
    ++counts.calls;
    return inner_->GetTextureStageState(Stage, Type, pValue);
  }
  HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD *pNumPasses) override {
    ++counts.calls;
    return inner_->ValidateDevice(pNumPasses);
  }
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD DevInfoID, void *pDevInfoStruct, DWORD DevInfoStructSize) override {
    ++counts.calls;
    return inner_->GetInfo(DevInfoID, pDevInfoStruct, DevInfoStructSize);
  }
  HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx, const PALETTEENTRY *entries) override {
    ++counts.calls;
    return inner_->SetPaletteEntries(palette_idx, entries);
  }
  HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY *pEntries) override {
    ++counts.calls;
    return inner_->GetPaletteEntries(PaletteNumber, pEntries);
  }
  HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override {
    ++counts.calls;
    return inner_->SetCurrentTexturePalette(PaletteNumber);
  }
  HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT *PaletteNumber) override {
    ++counts.calls;
    return inner_->GetCurrentTexturePalette(PaletteNumber);
  }
  HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                            IDirect3DVertexBuffer8 *pDestBuffer, DWORD Flags) override {
    ++counts.calls;
    return inner_->ProcessVertices(SrcStartIndex, DestIndex, VertexCount, pDestBuffer, Flags);
  }
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD *declaration, const DWORD *byte_code, DWORD *shader,
                                               DWORD usage) override {
    ++counts.calls;
    return inner_->CreateVertexShader(declaration, byte_code, shader, usage);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD *pHandle) override {
    ++counts.calls;
    return inner_->GetVertexShader(pHandle);
  }
  HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD Handle) override {
    ++counts.calls;
    return inner_->DeleteVertexShader(Handle);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD Register, void *pConstantData, DWORD ConstantCount) override {
    ++counts.calls;
    return inner_->GetVertexShaderConstant(Register, pConstantData, ConstantCount);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD Handle, void *pData, DWORD *pSizeOfData) override {
    ++counts.calls;
    return inner_->GetVertexShaderDeclaration(Handle, pData, pSizeOfData);
  }
  HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD Handle, void *pData, DWORD *pSizeOfData) override {
    ++counts.calls;
    return inner_->GetVertexShaderFunction(Handle, pData, pSizeOfData);
  }
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8 **ppStreamData,
                                            UINT *pStride) override {
    ++counts.calls;
    return inner_->GetStreamSource(StreamNumber, ppStreamData, pStride);
  }
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8 *pIndexData, UINT BaseVertexIndex) override {
    ++counts.calls;
    return inner_->SetIndices(pIndexData, BaseVertexIndex);
  }
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8 **ppIndexData, UINT *pBaseVertexIndex) override {
    ++counts.calls;
    return inner_->GetIndices(ppIndexData, pBaseVertexIndex);
  }
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD *byte_code, DWORD *shader) override {
    ++counts.calls;
    return inner_->CreatePixelShader(byte_code, shader);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD Handle) override {
    ++counts.calls;
    return inner_->SetPixelShader(Handle);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD *pHandle) override {
    ++counts.calls;
    return inner_->GetPixelShader(pHandle);
  }
  HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD Handle) override {
    ++counts.calls;
    return inner_->DeletePixelShader(Handle);
  }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD reg_idx, const void *data, DWORD count) override {
    ++counts.calls;
    return inner_->SetPixelShaderConstant(reg_idx, data, count);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD Register, void *pConstantData, DWORD ConstantCount) override {
    ++counts.calls;
    return inner_->GetPixelShaderConstant(Register, pConstantData, ConstantCount);
  }
  HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD Handle, void *pData, DWORD *pSizeOfData) override {
    ++counts.calls;
    return inner_->GetPixelShaderFunction(Handle, pData, pSizeOfData);
  }
  HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float *segment_count,
                                          const D3DRECTPATCH_INFO *patch_info) override {
    ++counts.calls;
    return inner_->DrawRectPatch(handle, segment_count, patch_info);
  }
  HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float *segment_count,
                                         const D3DTRIPATCH_INFO *patch_info) override {
    ++counts.calls;
    return inner_->DrawTriPatch(handle, segment_count, patch_info);
  }
  HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override {
    ++counts.calls;
    return inner_->DeletePatch(Handle);
  }

 private:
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
  float constant_[kConstants][4] = {};
  bool constantKnown_[kConstants] = {};
  D3DMATERIAL8 material_{};
  bool materialKnown_ = false;
  DWORD shader_ = 0;
  bool shaderKnown_ = false;
  IDirect3DVertexBuffer8 *streamBuffer_ = nullptr;
  UINT streamStride_ = 0;
  bool streamKnown_ = false;
};
