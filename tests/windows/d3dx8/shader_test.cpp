// D3DXAssembleShader on the real device: the car shader is accepted by CreateVertexShader,
// errors come back as text; and our token values equal Direct3D 8's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "car_shader_text.h"
#include "com_ptr.h"
#include "d3dx8/image.h"
#include "d3dx8/shader_assembler.h"
#include "device_fixture.h"

namespace {

using d3dx8_test::TestDevice;
namespace token = d3dx8::shader_token;

// The portable constants are Direct3D 8's own.
constexpr bool SameValue(std::uint32_t ours, std::uint32_t theirs) { return ours == theirs; }

// Compile-time checks that the portable opcode constants equal Direct3D 8's; any mismatch stops
// the build.
static_assert(SameValue(token::kMov, D3DSIO_MOV) && SameValue(token::kMad, D3DSIO_MAD) &&
              SameValue(token::kM4x4, D3DSIO_M4x4) && SameValue(token::kM3x2, D3DSIO_M3x2) &&
              SameValue(token::kExpp, D3DSIO_EXPP) && SameValue(token::kLogp, D3DSIO_LOGP) &&
              SameValue(token::kFrc, D3DSIO_FRC) && SameValue(token::kEnd, D3DSIO_END));
// Register type numbers must become Direct3D's D3DSPR values once shifted by kRegisterTypeShift.
static_assert((token::kTemp << token::kRegisterTypeShift) == D3DSPR_TEMP &&
              (token::kInput << token::kRegisterTypeShift) == D3DSPR_INPUT &&
              (token::kConst << token::kRegisterTypeShift) == D3DSPR_CONST &&
              (token::kAddress << token::kRegisterTypeShift) == D3DSPR_ADDR &&
              (token::kRasterOut << token::kRegisterTypeShift) == D3DSPR_RASTOUT &&
              (token::kAttributeOut << token::kRegisterTypeShift) == D3DSPR_ATTROUT &&
              (token::kTexCoordOut << token::kRegisterTypeShift) == D3DSPR_TEXCRDOUT);
static_assert(token::kWriteMaskAll == D3DSP_WRITEMASK_ALL && token::kSwizzleIdentity == D3DVS_NOSWIZZLE &&
              token::kSourceNegate == D3DSPSM_NEG && token::kRelativeAddress == D3DVS_ADDRMODE_RELATIVE);
static_assert(token::kVertexShaderVersion10 == D3DVS_VERSION(1, 0) &&
              token::kVertexShaderVersion11 == D3DVS_VERSION(1, 1));
// PixelFormat values must cast straight to the matching D3DFORMAT.
static_assert(static_cast<D3DFORMAT>(d3dx8::PixelFormat::A8R8G8B8) == D3DFMT_A8R8G8B8 &&
              static_cast<D3DFORMAT>(d3dx8::PixelFormat::R5G6B5) == D3DFMT_R5G6B5 &&
              static_cast<D3DFORMAT>(d3dx8::PixelFormat::A1R5G5B5) == D3DFMT_A1R5G5B5 &&
              static_cast<D3DFORMAT>(d3dx8::PixelFormat::X4R4G4B4) == D3DFMT_X4R4G4B4 &&
              static_cast<D3DFORMAT>(d3dx8::PixelFormat::A8L8) == D3DFMT_A8L8 &&
              static_cast<D3DFORMAT>(d3dx8::PixelFormat::Dxt1) == D3DFMT_DXT1 &&
              static_cast<D3DFORMAT>(d3dx8::PixelFormat::Dxt5) == D3DFMT_DXT5);

// Vertex input for the car shader: stream 0 with three floats in v0 and v3, and two floats in v7.
const DWORD kCarDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_END()};

TEST(D3dxAssembleShader, CarShaderIsAcceptedByTheDevice) {
  IDirect3DDevice8* device = TestDevice::Get();
  ASSERT_NE(nullptr, device) << TestDevice::Failure();
  ComPtr<ID3DXBuffer> code, errors;
  // The length comes from strlen, so the terminating zero is not passed.
  ASSERT_EQ(S_OK, D3DXAssembleShader(kCarShaderText, static_cast<UINT>(std::strlen(kCarShaderText)), 0, nullptr, &code,
                                     &errors));
  EXPECT_FALSE(errors);
  ASSERT_TRUE(code);
  // 85 tokens of 4 bytes each: the version token at index 0, the end token at index 84.
  EXPECT_EQ(85u * 4, code->GetBufferSize());
  const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
  EXPECT_EQ(D3DVS_VERSION(1, 0), tokens[0]);
  EXPECT_EQ(static_cast<DWORD>(D3DSIO_END), tokens[84]);
  DWORD handle = 0;
  ASSERT_EQ(S_OK, device->CreateVertexShader(kCarDeclaration, tokens, &handle, 0));
  EXPECT_NE(0u, handle);
  EXPECT_EQ(S_OK, device->SetVertexShader(handle));
  // An FVF is bound before the delete, so the shader is no longer current when it is removed.
  device->SetVertexShader(D3DFVF_XYZ);
  EXPECT_EQ(S_OK, device->DeleteVertexShader(handle));
}

// Draws a full-target quad with the shader into a 16 x 16 lockable target; the centre pixel.
DWORD DrawWithShader(IDirect3DDevice8* device, const DWORD* tokens) {
  // A single four-float input in v0, matching the quad's four floats per vertex.
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT4), D3DVSD_END()};
  DWORD handle = 0;
  // 0xDEADBEEF marks failure. A drawn result is masked to 24 bits, so it can never equal it.
  if (FAILED(device->CreateVertexShader(declaration, tokens, &handle, 0))) return 0xDEADBEEF;
  ComPtr<IDirect3DSurface8> oldTarget, oldDepth, target;
  device->GetRenderTarget(&oldTarget);
  device->GetDepthStencilSurface(&oldDepth);
  DWORD centre = 0xDEADBEEF;
  // The target is lockable so its pixels can be read back. No depth surface is bound, so Z testing
  // is switched off below.
  if (SUCCEEDED(device->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &target)) &&
      SUCCEEDED(device->SetRenderTarget(target.get(), nullptr))) {
    // Clip-space corners with w = 1, in strip order. With an identity matrix, the two triangles
    // cover the whole 16 x 16 target, so pixel (8, 8) is inside.
    const float quad[4][4] = {{-1, -1, 0.5f, 1}, {-1, 1, 0.5f, 1}, {1, -1, 0.5f, 1}, {1, 1, 0.5f, 1}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Stage 0 passes the diffuse colour, the shader's oD0, straight to the target.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTexture(0, nullptr);
    device->BeginScene();
    device->SetVertexShader(handle);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
    device->EndScene();
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(target->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      centre = d3dx8_test::PixelAt(locked, 8, 8) & 0x00FFFFFF;
      target->UnlockRect();
    }
  }
  // The original target and depth buffer are restored on both paths, so later tests draw to the
  // device's own surfaces.
  device->SetRenderTarget(oldTarget.get(), oldDepth.get());
  device->SetVertexShader(D3DFVF_XYZ);
  device->DeleteVertexShader(handle);
  return centre;
}

// Trace: a0.x = c2.x = 3, so c[a0.x + 1] is c4 = (1, 1, 1, 1). -c1 = (1, 0.5, 0, 1), and zyxw
// turns it into (0, 0.5, 1, 1). The product gives red 0, green 0.5 (about 0x80) and blue 1 (0xFF).
// Without the offset, r1 would be c3 and the pixel black.
TEST(D3dxAssembleShader, OperandsKeepTheirMeaningWhenTheDeviceRunsThem) {
  IDirect3DDevice8* device = TestDevice::Get();
  ASSERT_NE(nullptr, device) << TestDevice::Failure();
  // A matrix macro, the address register with a relative constant, negation and a swizzle.
  const char text[] =
      "vs.1.1\n"
      "m4x4 oPos, v0, c8\n"
      "mov a0.x, c2.x\n"
      "mov r1, c[a0.x + 1]\n"
      "mov r0, -c1\n"
      "mul oD0, r0.zyxw, r1\n";
  ComPtr<ID3DXBuffer> code;
  ASSERT_EQ(S_OK, D3DXAssembleShader(text, sizeof text - 1, 0, nullptr, &code, nullptr));
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const float constants[][4] = {
      {1, 1, 1, 1},        // c0
      {-1, -0.5f, 0, -1},  // c1: negated and reversed, blue 1, green 0.5, red 0
      {3, 0, 0, 0},        // c2: a0.x = 3
      {0, 0, 0, 0},        // c3: black, if the offset were lost
      {1, 1, 1, 1},        // c4: c[a0.x + 1]
      {0.25f, 0.25f, 0.25f, 0.25f},
  };
  // Loads c0 to c5. c8 to c11 hold the identity that m4x4 uses, so v0 reaches oPos unchanged.
  device->SetVertexShaderConstant(0, constants, 6);
  device->SetVertexShaderConstant(8, &identity, 4);
  const DWORD centre = DrawWithShader(device, static_cast<const DWORD*>(code->GetBufferPointer()));
  // In X8R8G8B8, red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Green allows 2
  // either way for rounding 0.5.
  EXPECT_EQ(0x00u, (centre >> 16) & 0xFF) << std::hex << centre;
  EXPECT_NEAR(0x80, static_cast<int>((centre >> 8) & 0xFF), 2) << std::hex << centre;
  EXPECT_EQ(0xFFu, centre & 0xFF) << std::hex << centre;
}

TEST(D3dxAssembleShader, DefinedConstantsJoinTheDeclaration) {
  IDirect3DDevice8* device = TestDevice::Get();
  ASSERT_NE(nullptr, device) << TestDevice::Failure();
  const char text[] = "vs.1.1\ndef c20, 0.5, 0.5, 0.5, 1\nm4x4 oPos, v0, c4\nmov oD0, c20\n";
  ComPtr<ID3DXBuffer> constants, code;
  ASSERT_EQ(S_OK, D3DXAssembleShader(text, sizeof text - 1, 0, &constants, &code, nullptr));
  ASSERT_TRUE(constants);
  // The fragment is one D3DVSD_CONST(20, 1) token followed by the four float values, 5 DWORDs in
  // all.
  ASSERT_EQ(5u * 4, constants->GetBufferSize());
  const DWORD* fragment = static_cast<const DWORD*>(constants->GetBufferPointer());
  EXPECT_EQ(static_cast<DWORD>(D3DVSD_CONST(20, 1)), fragment[0]);
  DWORD declaration[10] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3)};
  // declaration[0..1] hold the stream and v0, [2..6] the fragment, and [7] the end token. The
  // remaining entries stay zero.
  std::memcpy(declaration + 2, fragment, 5 * 4);
  declaration[7] = D3DVSD_END();
  DWORD handle = 0;
  ASSERT_EQ(S_OK,
            device->CreateVertexShader(declaration, static_cast<const DWORD*>(code->GetBufferPointer()), &handle, 0));
  device->DeleteVertexShader(handle);
}

TEST(D3dxAssembleShader, ErrorsComeBackAsTextNamingTheLine) {
  const char text[] = "vs.1.1\nmov r0, v0\nmvo oPos, r0\n";
  // code is preset to a non-null value, showing that the failing call sets it to null.
  ID3DXBuffer* code = reinterpret_cast<ID3DXBuffer*>(1);
  ComPtr<ID3DXBuffer> errors;
  EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXAssembleShader(text, sizeof text - 1, 0, nullptr, &code, &errors));
  EXPECT_EQ(nullptr, code);
  ASSERT_TRUE(errors);
  const char* message = static_cast<const char*>(errors->GetBufferPointer());
  // The message's terminating zero lies inside the reported size.
  EXPECT_EQ('\0', message[errors->GetBufferSize() - 1]);
  EXPECT_NE(nullptr, std::strstr(message, "shader(3): error: unknown instruction 'mvo'")) << message;
  // Null text is rejected as an invalid call, not as bad data.
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXAssembleShader(nullptr, 10, 0, nullptr, &code, nullptr));
}

// QueryInterface adds a reference, making 2, and its Release brings it back to 1. AddRef and
// Release repeat 2 and 1. The last Release reaches 0 and frees the buffer, so no ComPtr holds it.
TEST(D3dxBuffer, HoldsZeroedBytesAndCountsReferences) {
  ID3DXBuffer* buffer = nullptr;
  ASSERT_EQ(S_OK, D3DXCreateBuffer(16, &buffer));
  EXPECT_EQ(16u, buffer->GetBufferSize());
  const std::uint8_t* bytes = static_cast<const std::uint8_t*>(buffer->GetBufferPointer());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(0, bytes[i]);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(S_OK, buffer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
  EXPECT_EQ(1u, unknown->Release());
  EXPECT_EQ(2u, buffer->AddRef());
  EXPECT_EQ(1u, buffer->Release());
  void* other = nullptr;
  EXPECT_EQ(E_NOINTERFACE, buffer->QueryInterface(IID_IDirect3DTexture8, &other));
  EXPECT_EQ(0u, buffer->Release());
}

TEST(D3dxMathOnTheDevice, MatricesAndVectorsPassWhereDirect3DExpectsItsOwnTypes) {
  IDirect3DDevice8* device = TestDevice::Get();
  ASSERT_NE(nullptr, device) << TestDevice::Failure();
  D3DXMATRIX view;
  const D3DXVECTOR3 eye(1, 2, -5), at(0, 0.3f, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  ASSERT_EQ(S_OK, device->SetTransform(D3DTS_VIEW, &view));
  D3DXMATRIX back;
  ASSERT_EQ(S_OK, device->GetTransform(D3DTS_VIEW, &back));
  // The view matrix read back through GetTransform must equal the one set, by D3DXMATRIX's
  // operator==.
  EXPECT_TRUE(back == view);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Position = eye;  // D3DXVECTOR3 is a D3DVECTOR
  EXPECT_EQ(2.0f, light.Position.y);
  const D3DXVECTOR4 constant(0.6f, 0.6f, 0.6f, 0);
  // A D3DXVECTOR4 passes as one four-float constant register.
  EXPECT_EQ(S_OK, device->SetVertexShaderConstant(15, &constant, 1));
}

}  // namespace
