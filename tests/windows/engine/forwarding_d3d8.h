// Test doubles for the Direct3D 8 interfaces: every call goes to a real object, and a test
// derives from them to change or record the calls it is about. Reference counting belongs to
// the double itself; the wrapped object is released with it.
#pragma once
#include <windows.h>
#include <d3d8.h>

#include <atomic>

// Base class of both doubles. It derives from the COM interface itself, so a double can be passed
// anywhere the real interface is expected. It holds one reference to inner_ and keeps its own
// count, separate from the inner object's count.
template <typename Interface>
class ForwardingObject : public Interface {
 public:
  // Takes over the caller's reference to inner without calling AddRef, so the caller must not
  // release inner afterwards.
  explicit ForwardingObject(Interface *inner) : inner_(inner) {}
  // Virtual so that delete this in Release also runs a derived double's destructor. It releases
  // the single inner reference it holds, and skips a null inner.
  virtual ~ForwardingObject() {
    if (inner_ != nullptr) inner_->Release();
  }
  // Copying is deleted because two copies would each release the same inner reference.
  ForwardingObject(const ForwardingObject &) = delete;
  ForwardingObject &operator=(const ForwardingObject &) = delete;

  // Forwarded unchanged, so the pointer handed back is the inner object, not this double.
  // Following COM rules, the inner object's count is the one raised, and calls through that
  // pointer bypass the double.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override {
    return inner_->QueryInterface(riid, object);
  }
  // Returns the new count. The atomic keeps increments from several threads consistent.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The count is saved in left before delete this, because members cannot be read once the object
  // is gone. For example: made at 1, AddRef to 2, Release to 1, Release to 0, which deletes the
  // double and releases inner once.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // Lets a test reach the real object directly, for checks or calls that should not go through the
  // double.
  Interface *inner() const { return inner_; }
  // This is the double's own count, not the inner object's count.
  ULONG references() const { return references_; }

 protected:
  // Protected so that a derived double's overrides can call the real object.
  Interface *inner_;
  // Starts at 1 for the reference held by whoever created the double.
  std::atomic<ULONG> references_{1};
};

// Forwards every device call to a real device. Each call passes OnCall() first: a double that
// watches every call overrides that alone.
class ForwardingDevice : public ForwardingObject<IDirect3DDevice8> {
 public:
  using ForwardingObject::ForwardingObject;
  // QueryInterface, AddRef and Release come from ForwardingObject and do not pass through OnCall.
  // Every method defined here does. A double can override this method to return a lost-device
  // result without calling inner_, while the real device stays usable.
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
    OnCall();
    return inner_->TestCooperativeLevel();
  }
  // The amount comes from the real device unchanged. A double can override this to report a
  // different figure.
  UINT STDMETHODCALLTYPE GetAvailableTextureMem() override {
    OnCall();
    return inner_->GetAvailableTextureMem();
  }
  // Forwarded after OnCall. The real device does the discarding.
  HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD Bytes) override {
    OnCall();
    return inner_->ResourceManagerDiscardBytes(Bytes);
  }
  // Hands back the real IDirect3D8, not a ForwardingDirect3D, so calls made through it reach
  // neither OnCall nor any double.
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8 **ppD3D8) override {
    OnCall();
    return inner_->GetDirect3D(ppD3D8);
  }
  // Caps come straight from the real device. A double that must hide a capability overrides this
  // and edits pCaps after calling the base.
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8 *pCaps) override {
    OnCall();
    return inner_->GetDeviceCaps(pCaps);
  }
  // The display mode is filled in by the real device.
  HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE *pMode) override {
    OnCall();
    return inner_->GetDisplayMode(pMode);
  }
  // The creation parameters describe the real device, including its focus window.
  HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS *pParameters) override {
    OnCall();
    return inner_->GetCreationParameters(pParameters);
  }
  // The cursor surface pointer goes to the real device unchanged.
  HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                                IDirect3DSurface8 *pCursorBitmap) override {
    OnCall();
    return inner_->SetCursorProperties(XHotSpot, YHotSpot, pCursorBitmap);
  }
  // This call returns nothing, so OnCall or an override is the only way a double can see it.
  void STDMETHODCALLTYPE SetCursorPosition(UINT XScreenSpace, UINT YScreenSpace, DWORD Flags) override {
    OnCall();
    inner_->SetCursorPosition(XScreenSpace, YScreenSpace, Flags);
  }
  // Returns the real device's previous cursor visibility.
  WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override {
    OnCall();
    return inner_->ShowCursor(bShow);
  }
  // The swap chain comes from the real device and is returned without a wrapper.
  HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS *pPresentationParameters,
                                                      IDirect3DSwapChain8 **pSwapChain) override {
    OnCall();
    return inner_->CreateAdditionalSwapChain(pPresentationParameters, pSwapChain);
  }
  // OnCall receives no arguments, so a double that must see the Reset parameters overrides this
  // method. The struct goes to the real device unchanged, and whatever it writes back reaches the
  // caller.
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS *pPresentationParameters) override {
    OnCall();
    return inner_->Reset(pPresentationParameters);
  }
  // Null rectangles, a null window override and a null dirty region all pass through unchanged.
  HRESULT STDMETHODCALLTYPE Present(const RECT *src_rect, const RECT *dst_rect, HWND dst_window_override,
                                    const RGNDATA *dirty_region) override {
    OnCall();
    return inner_->Present(src_rect, dst_rect, dst_window_override, dirty_region);
  }
  // The surface handed back is the real back buffer, which is why ReadBackBuffer also works on a
  // double.
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                          IDirect3DSurface8 **ppBackBuffer) override {
    OnCall();
    return inner_->GetBackBuffer(BackBuffer, Type, ppBackBuffer);
  }
  // Raster status is read from the real device.
  HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS *pRasterStatus) override {
    OnCall();
    return inner_->GetRasterStatus(pRasterStatus);
  }
  // Gamma calls return nothing, so only OnCall or an override can observe them.
  void STDMETHODCALLTYPE SetGammaRamp(DWORD flags, const D3DGAMMARAMP *ramp) override {
    OnCall();
    inner_->SetGammaRamp(flags, ramp);
  }
  // The ramp is filled in by the real device.
  void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP *pRamp) override {
    OnCall();
    inner_->GetGammaRamp(pRamp);
  }
  // The real device creates the texture, and it is returned without a wrapper. The caller releases
  // it as usual, and the double's own count is unaffected.
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                          D3DPOOL Pool, IDirect3DTexture8 **ppTexture) override {
    OnCall();
    return inner_->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture);
  }
  // Volume textures are real objects, returned without a wrapper like ordinary textures.
  HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                                D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DVolumeTexture8 **ppVolumeTexture) override {
    OnCall();
    return inner_->CreateVolumeTexture(Width, Height, Depth, Levels, Usage, Format, Pool, ppVolumeTexture);
  }
  // Cube textures are likewise created by and owned through the real device.
  HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DCubeTexture8 **ppCubeTexture) override {
    OnCall();
    return inner_->CreateCubeTexture(EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture);
  }
  // Vertex buffers from here are real buffers. The pool and FVF go through untouched.
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                               IDirect3DVertexBuffer8 **ppVertexBuffer) override {
    OnCall();
    return inner_->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer);
  }
  // Index buffers are real buffers. A double that must make creation fail overrides this and
  // returns an error without calling inner_.
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DIndexBuffer8 **ppIndexBuffer) override {
    OnCall();
    return inner_->CreateIndexBuffer(Length, Usage, Format, Pool, ppIndexBuffer);
  }
  // Render targets are created on the real device.
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                               D3DMULTISAMPLE_TYPE MultiSample, WINBOOL Lockable,
                                               IDirect3DSurface8 **ppSurface) override {
    OnCall();
    return inner_->CreateRenderTarget(Width, Height, Format, MultiSample, Lockable, ppSurface);
  }
  // Depth-stencil surfaces are created on the real device.
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                      D3DMULTISAMPLE_TYPE MultiSample,
                                                      IDirect3DSurface8 **ppSurface) override {
    OnCall();
    return inner_->CreateDepthStencilSurface(Width, Height, Format, MultiSample, ppSurface);
  }
  // Image surfaces are created on the real device and returned as they are.
  HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                               IDirect3DSurface8 **ppSurface) override {
    OnCall();
    return inner_->CreateImageSurface(Width, Height, Format, ppSurface);
  }
  // Surfaces and rectangles pass through unchanged, and the double wraps none of them.
  HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8 *src_surface, const RECT *src_rects, UINT rect_count,
                                      IDirect3DSurface8 *dst_surface, const POINT *dst_points) override {
    OnCall();
    return inner_->CopyRects(src_surface, src_rects, rect_count, dst_surface, dst_points);
  }
  // Both textures go to the real device as given.
  HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8 *pSourceTexture,
                                          IDirect3DBaseTexture8 *pDestinationTexture) override {
    OnCall();
    return inner_->UpdateTexture(pSourceTexture, pDestinationTexture);
  }
  // The destination surface is filled by the real device.
  HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8 *pDestSurface) override {
    OnCall();
    return inner_->GetFrontBuffer(pDestSurface);
  }
  // Render target changes reach the real device directly, and a following ReadBackBuffer still
  // reads the back buffer, not the new target.
  HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8 *pRenderTarget,
                                            IDirect3DSurface8 *pNewZStencil) override {
    OnCall();
    return inner_->SetRenderTarget(pRenderTarget, pNewZStencil);
  }
  // The surface returned is real and carries the reference the real device added.
  HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8 **ppRenderTarget) override {
    OnCall();
    return inner_->GetRenderTarget(ppRenderTarget);
  }
  // The depth surface returned is real, like the render target.
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface8 **ppZStencilSurface) override {
    OnCall();
    return inner_->GetDepthStencilSurface(ppZStencilSurface);
  }
  // The double adds no check that BeginScene and EndScene are paired. Any such error comes from
  // the real device.
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    OnCall();
    return inner_->BeginScene();
  }
  // Forwarded after OnCall, like BeginScene.
  HRESULT STDMETHODCALLTYPE EndScene() override {
    OnCall();
    return inner_->EndScene();
  }
  // A test that checks clear colours or rectangles overrides this method, because OnCall sees no
  // arguments.
  HRESULT STDMETHODCALLTYPE Clear(DWORD rect_count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override {
    OnCall();
    return inner_->Clear(rect_count, rects, flags, color, z, stencil);
  }
  // Matrices go to the real device unchanged, and a recording double can override this to keep the
  // state and matrix it receives.
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override {
    OnCall();
    return inner_->SetTransform(state, matrix);
  }
  // Reads back what the real device holds, even if a double altered what was set.
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX *pMatrix) override {
    OnCall();
    return inner_->GetTransform(State, pMatrix);
  }
  // Forwarded after OnCall.
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override {
    OnCall();
    return inner_->MultiplyTransform(state, matrix);
  }
  // Viewport changes reach the real device as given.
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8 *viewport) override {
    OnCall();
    return inner_->SetViewport(viewport);
  }
  // The viewport returned is the real device's.
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8 *pViewport) override {
    OnCall();
    return inner_->GetViewport(pViewport);
  }
  // The material is forwarded unchanged.
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8 *material) override {
    OnCall();
    return inner_->SetMaterial(material);
  }
  // The material is read from the real device.
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8 *pMaterial) override {
    OnCall();
    return inner_->GetMaterial(pMaterial);
  }
  // Light index and data pass through unchanged.
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT8 *light) override {
    OnCall();
    return inner_->SetLight(index, light);
  }
  // The light is read from the real device.
  HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT8 *pLight) override {
    OnCall();
    return inner_->GetLight(Index, pLight);
  }
  // Enable flags go to the real device.
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override {
    OnCall();
    return inner_->LightEnable(Index, Enable);
  }
  // Enable state is read from the real device.
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, WINBOOL *pEnable) override {
    OnCall();
    return inner_->GetLightEnable(Index, pEnable);
  }
  // The plane array is passed as is.
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float *plane) override {
    OnCall();
    return inner_->SetClipPlane(index, plane);
  }
  // The plane is read from the real device.
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float *pPlane) override {
    OnCall();
    return inner_->GetClipPlane(Index, pPlane);
  }
  // A recording double overrides this to log State and Value, then calls the base so rendering
  // stays as it was.
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override {
    OnCall();
    return inner_->SetRenderState(State, Value);
  }
  // Render state is read from the real device.
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD *pValue) override {
    OnCall();
    return inner_->GetRenderState(State, pValue);
  }
  // State block recording happens in the real device. The double keeps no state of its own.
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override {
    OnCall();
    return inner_->BeginStateBlock();
  }
  // The token comes from the real device and passes back unchanged, so later Apply, Capture and
  // Delete calls with it work.
  HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD *pToken) override {
    OnCall();
    return inner_->EndStateBlock(pToken);
  }
  // The token must come from the real device.
  HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD Token) override {
    OnCall();
    return inner_->ApplyStateBlock(Token);
  }
  // Captures into the real device's block.
  HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD Token) override {
    OnCall();
    return inner_->CaptureStateBlock(Token);
  }
  // Deletes the real device's block.
  HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD Token) override {
    OnCall();
    return inner_->DeleteStateBlock(Token);
  }
  // The new token is the real device's.
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD *pToken) override {
    OnCall();
    return inner_->CreateStateBlock(Type, pToken);
  }
  // The clip status goes to the real device.
  HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS8 *clip_status) override {
    OnCall();
    return inner_->SetClipStatus(clip_status);
  }
  // The clip status is read from the real device.
  HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS8 *pClipStatus) override {
    OnCall();
    return inner_->GetClipStatus(pClipStatus);
  }
  // Hands back the real texture bound to the stage, with the reference the real device added.
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture8 **ppTexture) override {
    OnCall();
    return inner_->GetTexture(Stage, ppTexture);
  }
  // Textures bind on the real device without any check by the double.
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture8 *pTexture) override {
    OnCall();
    return inner_->SetTexture(Stage, pTexture);
  }
  // Stage state is read from the real device.
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD *pValue) override {
    OnCall();
    return inner_->GetTextureStageState(Stage, Type, pValue);
  }
  // Stage state reaches the real device unchanged.
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override {
    OnCall();
    return inner_->SetTextureStageState(Stage, Type, Value);
  }
  // The pass count comes from the real device.
  HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD *pNumPasses) override {
    OnCall();
    return inner_->ValidateDevice(pNumPasses);
  }
  // The info buffer and its size pass through unchanged.
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD DevInfoID, void *pDevInfoStruct, DWORD DevInfoStructSize) override {
    OnCall();
    return inner_->GetInfo(DevInfoID, pDevInfoStruct, DevInfoStructSize);
  }
  // Palette entries are forwarded as given.
  HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx, const PALETTEENTRY *entries) override {
    OnCall();
    return inner_->SetPaletteEntries(palette_idx, entries);
  }
  // Entries are read from the real device.
  HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY *pEntries) override {
    OnCall();
    return inner_->GetPaletteEntries(PaletteNumber, pEntries);
  }
  // The current palette is set on the real device.
  HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override {
    OnCall();
    return inner_->SetCurrentTexturePalette(PaletteNumber);
  }
  // The number is read from the real device.
  HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT *PaletteNumber) override {
    OnCall();
    return inner_->GetCurrentTexturePalette(PaletteNumber);
  }
  // Draw calls pass OnCall too, so a call-counting double counts each draw together with state and
  // resource calls.
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                          UINT PrimitiveCount) override {
    OnCall();
    return inner_->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount);
  }
  // Index ranges are forwarded exactly as given.
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT minIndex, UINT NumVertices,
                                                 UINT startIndex, UINT primCount) override {
    OnCall();
    return inner_->DrawIndexedPrimitive(PrimitiveType, minIndex, NumVertices, startIndex, primCount);
  }
  // The vertex pointer is passed as is, and the double makes no copy.
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void *data,
                                            UINT stride) override {
    OnCall();
    return inner_->DrawPrimitiveUP(primitive_type, primitive_count, data, stride);
  }
  // Index and vertex pointers are both passed as is.
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx,
                                                   UINT vertex_count, UINT primitive_count, const void *index_data,
                                                   D3DFORMAT index_format, const void *data, UINT stride) override {
    OnCall();
    return inner_->DrawIndexedPrimitiveUP(primitive_type, min_vertex_idx, vertex_count, primitive_count, index_data,
                                          index_format, data, stride);
  }
  // The destination buffer goes to the real device unchanged.
  HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                            IDirect3DVertexBuffer8 *pDestBuffer, DWORD Flags) override {
    OnCall();
    return inner_->ProcessVertices(SrcStartIndex, DestIndex, VertexCount, pDestBuffer, Flags);
  }
  // Shader handles come from the real device and pass back unchanged.
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD *declaration, const DWORD *byte_code, DWORD *shader,
                                               DWORD usage) override {
    OnCall();
    return inner_->CreateVertexShader(declaration, byte_code, shader, usage);
  }
  // The handle goes to the real device.
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD Handle) override {
    OnCall();
    return inner_->SetVertexShader(Handle);
  }
  // The handle is read from the real device.
  HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD *pHandle) override {
    OnCall();
    return inner_->GetVertexShader(pHandle);
  }
  // Deletes the real device's shader.
  HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD Handle) override {
    OnCall();
    return inner_->DeleteVertexShader(Handle);
  }
  // Constant data goes to the real device as given.
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg_idx, const void *data, DWORD count) override {
    OnCall();
    return inner_->SetVertexShaderConstant(reg_idx, data, count);
  }
  // Constants are read from the real device.
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD Register, void *pConstantData, DWORD ConstantCount) override {
    OnCall();
    return inner_->GetVertexShaderConstant(Register, pConstantData, ConstantCount);
  }
  // The declaration is read from the real device.
  HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD Handle, void *pData, DWORD *pSizeOfData) override {
    OnCall();
    return inner_->GetVertexShaderDeclaration(Handle, pData, pSizeOfData);
  }
  // The function is read from the real device.
  HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD Handle, void *pData, DWORD *pSizeOfData) override {
    OnCall();
    return inner_->GetVertexShaderFunction(Handle, pData, pSizeOfData);
  }
  // Binds the real vertex buffer to the stream.
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8 *pStreamData,
                                            UINT Stride) override {
    OnCall();
    return inner_->SetStreamSource(StreamNumber, pStreamData, Stride);
  }
  // The buffer returned is real, with the reference the real device added.
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8 **ppStreamData,
                                            UINT *pStride) override {
    OnCall();
    return inner_->GetStreamSource(StreamNumber, ppStreamData, pStride);
  }
  // Binds the real index buffer.
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8 *pIndexData, UINT BaseVertexIndex) override {
    OnCall();
    return inner_->SetIndices(pIndexData, BaseVertexIndex);
  }
  // The buffer returned is real.
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8 **ppIndexData, UINT *pBaseVertexIndex) override {
    OnCall();
    return inner_->GetIndices(ppIndexData, pBaseVertexIndex);
  }
  // Pixel shader handles also come from the real device.
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD *byte_code, DWORD *shader) override {
    OnCall();
    return inner_->CreatePixelShader(byte_code, shader);
  }
  // The handle goes to the real device.
  HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD Handle) override {
    OnCall();
    return inner_->SetPixelShader(Handle);
  }
  // The handle is read from the real device.
  HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD *pHandle) override {
    OnCall();
    return inner_->GetPixelShader(pHandle);
  }
  // Deletes the real device's shader.
  HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD Handle) override {
    OnCall();
    return inner_->DeletePixelShader(Handle);
  }
  // Constant data goes through unchanged.
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD reg_idx, const void *data, DWORD count) override {
    OnCall();
    return inner_->SetPixelShaderConstant(reg_idx, data, count);
  }
  // Constants are read from the real device.
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD Register, void *pConstantData, DWORD ConstantCount) override {
    OnCall();
    return inner_->GetPixelShaderConstant(Register, pConstantData, ConstantCount);
  }
  // The function is read from the real device.
  HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD Handle, void *pData, DWORD *pSizeOfData) override {
    OnCall();
    return inner_->GetPixelShaderFunction(Handle, pData, pSizeOfData);
  }
  // Patch handles and data are forwarded unchanged.
  HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float *segment_count,
                                          const D3DRECTPATCH_INFO *patch_info) override {
    OnCall();
    return inner_->DrawRectPatch(handle, segment_count, patch_info);
  }
  // Forwarded like DrawRectPatch.
  HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float *segment_count,
                                         const D3DTRIPATCH_INFO *patch_info) override {
    OnCall();
    return inner_->DrawTriPatch(handle, segment_count, patch_info);
  }
  // Deletes the real device's patch.
  HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override {
    OnCall();
    return inner_->DeletePatch(Handle);
  }

 protected:
  // Runs before every device call goes to the real device.
  virtual void OnCall() {}
};

// Forwards every Direct3D object call to a real one.
class ForwardingDirect3D : public ForwardingObject<IDirect3D8> {
 public:
  using ForwardingObject::ForwardingObject;
  // This class has no OnCall hook, so a double changes a call only by overriding that particular
  // method.
  HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void *pInitializeFunction) override {
    return inner_->RegisterSoftwareDevice(pInitializeFunction);
  }
  // The count is the real runtime's.
  UINT STDMETHODCALLTYPE GetAdapterCount() override { return inner_->GetAdapterCount(); }
  // Identifiers come from the real runtime.
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                 D3DADAPTER_IDENTIFIER8 *pIdentifier) override {
    return inner_->GetAdapterIdentifier(Adapter, Flags, pIdentifier);
  }
  // The mode count is read from the real runtime.
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter) override { return inner_->GetAdapterModeCount(Adapter); }
  // Modes come from the real runtime.
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE *pMode) override {
    return inner_->EnumAdapterModes(Adapter, Mode, pMode);
  }
  // CreateWindowedTestDevice calls this on whatever IDirect3D8 it is given, so a double passed
  // there can choose the back buffer format.
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE *pMode) override {
    return inner_->GetAdapterDisplayMode(Adapter, pMode);
  }
  // The device type check is made by the real runtime.
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                            D3DFORMAT BackBufferFormat, WINBOOL Windowed) override {
    return inner_->CheckDeviceType(Adapter, CheckType, DisplayFormat, BackBufferFormat, Windowed);
  }
  // Overriding this to fail one format lets a test see how the engine handles an unsupported
  // format.
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override {
    return inner_->CheckDeviceFormat(Adapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat);
  }
  // Multisample support comes from the real runtime.
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                       WINBOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType) override {
    return inner_->CheckDeviceMultiSampleType(Adapter, DeviceType, SurfaceFormat, Windowed, MultiSampleType);
  }
  // The depth match check is made by the real runtime.
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                                   D3DFORMAT RenderTargetFormat,
                                                   D3DFORMAT DepthStencilFormat) override {
    return inner_->CheckDepthStencilMatch(Adapter, DeviceType, AdapterFormat, RenderTargetFormat, DepthStencilFormat);
  }
  // Caps come from the real runtime, separately from ForwardingDevice::GetDeviceCaps.
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8 *pCaps) override {
    return inner_->GetDeviceCaps(Adapter, DeviceType, pCaps);
  }
  // The monitor handle is the real runtime's.
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) override { return inner_->GetAdapterMonitor(Adapter); }
  // Hands back the real device without a wrapper. A test that wants a ForwardingDevice wraps the
  // result itself, and the wrapper takes over this reference.
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                         D3DPRESENT_PARAMETERS *pPresentationParameters,
                                         struct IDirect3DDevice8 **ppReturnedDeviceInterface) override {
    return inner_->CreateDevice(Adapter, DeviceType, hFocusWindow, BehaviorFlags, pPresentationParameters,
                                ppReturnedDeviceInterface);
  }
};
