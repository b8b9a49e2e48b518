// D3DXAssembleShader over the portable assembler.
#include <d3d8.h>

#include <cstring>

#include "d3dx8/d3dx_shader.h"
#include "d3dx8/shader_assembler.h"

namespace {

HRESULT MakeBuffer(const void* bytes, std::size_t size, LPD3DXBUFFER* out) {
  // D3DXCreateBuffer takes a DWORD size, so larger sizes cannot be requested.
  if (size > 0xFFFFFFFFu) return E_OUTOFMEMORY;
  const HRESULT result = D3DXCreateBuffer(static_cast<DWORD>(size), out);
  // The copy happens only when the buffer was created; a zero size copies nothing.
  if (SUCCEEDED(result) && size > 0) std::memcpy((*out)->GetBufferPointer(), bytes, size);
  return result;
}

}  // namespace

// flags is ignored; the text is always assembled as a vertex shader.
HRESULT WINAPI D3DXAssembleShader(LPCVOID srcData, UINT srcDataLen, DWORD /*flags*/, LPD3DXBUFFER* constants,
                                  LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* compilationErrors) {
  // Outputs are nulled first, so every early return leaves them null.
  if (constants) *constants = nullptr;
  if (compiledShader) *compiledShader = nullptr;
  if (compilationErrors) *compilationErrors = nullptr;
  if (srcData == nullptr || srcDataLen == 0) return D3DERR_INVALIDCALL;

  d3dx8::ShaderAssembly assembly;
  if (!d3dx8::AssembleVertexShader(static_cast<const char*>(srcData), srcDataLen, assembly)) {
    // size + 1 includes the terminating NUL, so the buffer reads as a C string. If the buffer
    // cannot be made, D3DXERR_INVALIDDATA is still returned.
    if (compilationErrors) MakeBuffer(assembly.errors.c_str(), assembly.errors.size() + 1, compilationErrors);
    return D3DXERR_INVALIDDATA;
  }
  if (compiledShader) {
    const HRESULT result =
        MakeBuffer(assembly.tokens.data(), assembly.tokens.size() * sizeof(std::uint32_t), compiledShader);
    if (FAILED(result)) return result;
  }
  // Without any def statement no constants buffer is made and *constants stays null.
  if (constants && !assembly.constants.empty()) {
    const HRESULT result =
        MakeBuffer(assembly.constants.data(), assembly.constants.size() * sizeof(std::uint32_t), constants);
    if (FAILED(result)) {
      // The shader buffer made above is released, so a failure returns no buffers.
      if (compiledShader && *compiledShader) {
        (*compiledShader)->Release();
        *compiledShader = nullptr;
      }
      return result;
    }
  }
  return S_OK;
}
