// The frame's state filter on a real device: what reaches the device inside a frame, what the
// device holds at each draw and after the frame, and that outside a frame nothing is held back.
#include <vector>

#include "engine_test_support.h"
#include "forwarding_d3d8.h"
#include "frame_states.h"
#include "geometry_buffers.h"

namespace {

// Counts the state calls that reach the real device, and reads back, at every draw, the states
// the test asks about.
class StateRecordingDevice : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;
  // Each setter adds one to stateCalls and forwards unchanged, so the count is the number of state
  // calls that actually got past the frame filter.
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    ++stateCalls;
    return inner_->SetRenderState(state, value);
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    ++stateCalls;
    return inner_->SetTextureStageState(stage, type, value);
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
    ++stateCalls;
    return inner_->SetTexture(stage, texture);
  }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    ++stateCalls;
    return inner_->SetTransform(state, matrix);
  }
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8* material) override {
    ++stateCalls;
    return inner_->SetMaterial(material);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override {
    ++stateCalls;
    return inner_->SetVertexShader(handle);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override {
    ++stateCalls;
    return inner_->SetVertexShaderConstant(reg, data, count);
  }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override {
    ++stateCalls;
    return inner_->SetStreamSource(stream, buffer, stride);
  }
  // The states are read from the inner device just before the draw is forwarded, so each DrawState
  // records what the device really held at that draw, not what was asked of the filter.
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    DrawState seen{};
    inner_->GetRenderState(D3DRS_CULLMODE, &seen.cullMode);
    inner_->GetTextureStageState(1, D3DTSS_COLOROP, &seen.stage1ColourOp);
    IDirect3DBaseTexture8* texture = nullptr;
    // GetTexture hands back a counted reference. It is released at once, and the pointer is kept
    // only to compare with the fixture's texture.
    inner_->GetTexture(0, &texture);
    seen.texture0 = texture;
    if (texture != nullptr) texture->Release();
    float constant[4] = {};
    // One four-float register is read and only its first component is kept, which is enough to
    // tell the test colours apart.
    inner_->GetVertexShaderConstant(16, constant, 1);
    seen.c16x = constant[0];
    inner_->GetVertexShader(&seen.shader);
    draws.push_back(seen);
    return inner_->DrawPrimitive(type, start, count);
  }

  // There is one entry per draw, in draw order. texture0 is a bare pointer that holds no
  // reference.
  struct DrawState {
    DWORD cullMode;
    DWORD stage1ColourOp;
    IDirect3DBaseTexture8* texture0;
    float c16x;
    DWORD shader;
  };
  int stateCalls = 0;
  std::vector<DrawState> draws;
};

class FrameStatesTest : public EngineDeviceTest {
 protected:
  void SetUp() override {
    EngineDeviceTest::SetUp();
    // The extra reference is taken before the recorder wraps the device. TearDown releases the
    // recorder before the base fixture's own teardown.
    device->AddRef();
    recorder = new StateRecordingDevice(device);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Room for three vertices at the 20-byte stride that Draw binds.
    ASSERT_EQ(device->CreateVertexBuffer(3 * 20, D3DUSAGE_WRITEONLY, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_MANAGED,
                                         &triangle),
              D3D_OK);
    // A known starting point for the states the tests read back.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTexture(0, nullptr);
  }
  void TearDown() override {
    // Ends any frame a failed test left open before the recorder it may point at is released.
    frameStates.End();
    // The texture and stream are unbound first, so the device is not left holding the objects
    // released just below.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    texture->Release();
    triangle->Release();
    recorder->Release();
    EngineDeviceTest::TearDown();
  }

  void Draw() {
    // Shader, stream and draw all go through the filter, so they are counted and held back like
    // the other states. The draw is one triangle from vertex 0.
    frameStates.SetVertexShader(recorder, D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    frameStates.SetStreamSource(recorder, 0, triangle, 20);
    frameStates.DrawPrimitive(recorder, D3DPT_TRIANGLELIST, 0, 1);
  }

  StateRecordingDevice* recorder = nullptr;
  IDirect3DTexture8* texture = nullptr;
  IDirect3DVertexBuffer8* triangle = nullptr;
};

TEST_F(FrameStatesTest, OnlyChangesReachTheDeviceInAFrame) {
  device->BeginScene();
  frameStates.Begin(recorder);
  // The steps of a mesh draw, twice over: unbind, bind again, the same stage set-up.
  for (int mesh = 0; mesh < 2; ++mesh) {
    frameStates.SetRenderState(recorder, D3DRS_CULLMODE, D3DCULL_CW);
    // Unbinding and then rebinding the same texture inside the frame leaves the texture as the
    // last value, so only one texture call reaches the device.
    frameStates.SetTexture(recorder, 0, nullptr);
    frameStates.SetTexture(recorder, 0, texture);
    frameStates.SetTextureStageState(recorder, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    const float colour[4] = {0.5f, 0.25f, 0.0f, 1.0f};
    frameStates.SetVertexShaderConstant(recorder, 16, colour, 1);
    Draw();
  }
  frameStates.End();
  device->EndScene();
  // First mesh: cull mode, texture, stage op, constant, shader, stream; the second mesh nothing.
  EXPECT_EQ(recorder->stateCalls, 6);
  // Both draws must see the first mesh's values, even though none of the second mesh's repeated
  // calls reached the device.
  ASSERT_EQ(recorder->draws.size(), 2u);
  for (const auto& seen : recorder->draws) {
    EXPECT_EQ(seen.cullMode, static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(seen.texture0, texture);
    EXPECT_EQ(seen.stage1ColourOp, static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_FLOAT_EQ(seen.c16x, 0.5f);
    EXPECT_EQ(seen.shader, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
  }
}

TEST_F(FrameStatesTest, EachDrawSeesTheLastValuesAndTheFrameEndsWithThem) {
  device->BeginScene();
  frameStates.Begin(recorder);
  frameStates.SetRenderState(recorder, D3DRS_CULLMODE, D3DCULL_CCW);
  frameStates.SetTexture(recorder, 0, texture);
  Draw();
  // These are changed between draws. The second draw must see CW, no texture and MODULATE, so the
  // filter hands pending changes to the device before each draw.
  frameStates.SetRenderState(recorder, D3DRS_CULLMODE, D3DCULL_CW);
  frameStates.SetTexture(recorder, 0, nullptr);
  frameStates.SetTextureStageState(recorder, 1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  Draw();
  // Set after the last draw: handed over by End.
  frameStates.SetRenderState(recorder, D3DRS_CULLMODE, D3DCULL_NONE);
  frameStates.SetTextureStageState(recorder, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  frameStates.End();
  device->EndScene();
  ASSERT_EQ(recorder->draws.size(), 2u);
  EXPECT_EQ(recorder->draws[0].cullMode, static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(recorder->draws[0].texture0, texture);
  // The stage op is never set in this frame before the first draw, so that draw sees DISABLE from
  // the fixture's SetUp.
  EXPECT_EQ(recorder->draws[0].stage1ColourOp, static_cast<DWORD>(D3DTOP_DISABLE));
  EXPECT_EQ(recorder->draws[1].cullMode, static_cast<DWORD>(D3DCULL_CW));
  EXPECT_EQ(recorder->draws[1].texture0, nullptr);
  EXPECT_EQ(recorder->draws[1].stage1ColourOp, static_cast<DWORD>(D3DTOP_MODULATE));
  DWORD value = 0;
  // This reads the real device after End: values set after the last draw must have reached it.
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_NONE));
  device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
}

TEST_F(FrameStatesTest, OutsideAFrameAndForOtherDevicesEveryCallGoesThrough) {
  const float colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  // Three setters per round and two rounds make six calls, and with no frame open none of them is
  // filtered.
  const auto setTwice = [&](IDirect3DDevice8* target) {
    for (int i = 0; i < 2; ++i) {
      frameStates.SetRenderState(target, D3DRS_CULLMODE, D3DCULL_CW);
      frameStates.SetTexture(target, 0, texture);
      frameStates.SetVertexShaderConstant(target, 16, colour, 1);
    }
  };
  setTwice(recorder);
  EXPECT_EQ(recorder->stateCalls, 6);
  DWORD value = 0;
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));

  // A frame on the real device holds back nothing of the recorder.
  frameStates.Begin(device);
  // The open frame belongs to the device itself, not to the recorder, so all six calls aimed at
  // the recorder still go through: 6 + 6 = 12.
  setTwice(recorder);
  frameStates.End();
  EXPECT_EQ(recorder->stateCalls, 12);
}

TEST_F(FrameStatesTest, ANewFrameKnowsNothingOfTheDevice) {
  frameStates.Begin(recorder);
  frameStates.SetRenderState(recorder, D3DRS_CULLMODE, D3DCULL_CW);
  frameStates.End();
  // Someone else changes the state between frames.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  // A new frame keeps no memory of the last one, so setting CW again reaches the device even
  // though the previous frame ended with CW. That makes two calls in all. If the value were
  // remembered, the CCW set from outside would stay.
  frameStates.Begin(recorder);
  frameStates.SetRenderState(recorder, D3DRS_CULLMODE, D3DCULL_CW);
  frameStates.End();
  EXPECT_EQ(recorder->stateCalls, 2);
  DWORD value = 0;
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
}

TEST_F(FrameStatesTest, TheOverlayStreamIsBoundThroughTheFrame) {
  int32_t quad = -1;
  // Points the buffer manager at the recorder so its stream binding is counted. The closing
  // SetDevice points it back at the real device before the recorder is released.
  geometryBuffers.SetDevice(recorder, window);
  geometryBuffers.CreateVertexBuffer(quad, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 4);
  ASSERT_GE(quad, 0);
  frameStates.Begin(recorder);
  // Two identical binds in one frame: only the vertex format and the stream reach the device, once
  // each.
  EXPECT_EQ(geometryBuffers.SetStream(0, quad), D3D_OK);
  EXPECT_EQ(geometryBuffers.SetStream(0, quad), D3D_OK);
  frameStates.End();
  EXPECT_EQ(recorder->stateCalls, 2);  // the format and the stream, once
  IDirect3DVertexBuffer8* bound = nullptr;
  UINT stride = 0;
  device->GetStreamSource(0, &bound, &stride);
  EXPECT_NE(bound, nullptr);
  // This is the stride the buffer was created with for this format, 28 bytes.
  EXPECT_EQ(stride, 28u);
  if (bound != nullptr) bound->Release();
  geometryBuffers.SetDevice(device, window);
}

}  // namespace
