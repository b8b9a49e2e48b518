// Drawing a particle system.
#include "particle_system.h"

#include <cstring>

#include "frame_states.h"
int32_t ParticleSystem::Create(IDirect3DDevice8* device, const char* textureFile, float newGravity) {
  // The quad comes first, so a system whose texture file failed still draws its particles.
  FillBillboardTemplate();
  // The clamped slot count is written back into count, so the buffer size, bufferParticles and the
  // pool agree. For example, count 40 gives 40·6·24 = 5760 bytes.
  count = SlotCount();
  const UINT length = static_cast<UINT>(count) * kVerticesPerParticle * sizeof(ParticleVertex);
  IDirect3DVertexBuffer8* buffer = nullptr;
  HRESULT result = device->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, kParticleVertexFvf, D3DPOOL_MANAGED, &buffer);
  if (FAILED(result)) return result;
  vertexBuffer = buffer;
  bufferParticles = count;
  vertices_.assign(static_cast<size_t>(count) * kVerticesPerParticle, ParticleVertex{});
  written_.assign(vertices_.size(), ParticleVertex{});
  // -1 never equals an active count, so the first Draw always fills the buffer.
  writtenActive_ = -1;
  if (textureFile != nullptr) {
    result = D3DXCreateTextureFromFileA(device, textureFile, &texture);
    if (FAILED(result)) return result;
  }
  Reset(newGravity);
  return 0;
}

// billboard is taken by value, so writing its translation leaves the caller's matrix unchanged.
int32_t ParticleSystem::Draw(IDirect3DDevice8* device, D3DXMATRIX billboard) {
  if (vertexBuffer == nullptr) return 0;
  const int active = WriteVertices(vertices_.data(), bufferParticles);
  const size_t activeBytes = static_cast<size_t>(active) * kVerticesPerParticle * sizeof(ParticleVertex);
  // Only the active vertices and their count are compared. When either differs, the whole
  // vertices_ array is copied into the buffer. If the lock fails, nothing is drawn and
  // writtenActive_ is kept, so the next Draw tries again.
  if (active != writtenActive_ || std::memcmp(vertices_.data(), written_.data(), activeBytes) != 0) {
    BYTE* vertices = nullptr;
    const UINT length = static_cast<UINT>(bufferParticles) * kVerticesPerParticle * sizeof(ParticleVertex);
    if (FAILED(vertexBuffer->Lock(0, length, &vertices, 0))) return 0;
    std::memcpy(vertices, vertices_.data(), length);
    vertexBuffer->Unlock();
    written_ = vertices_;
    writtenActive_ = active;
  }
  if (active == 0) return 0;

  // Stage 0 multiplies the texture by the vertex colour for both colour and alpha, so each
  // particle's alpha fades its texture. Stage 1 is turned off.
  frameStates.SetRenderState(device, D3DRS_LIGHTING, FALSE);
  frameStates.SetTextureStageState(device, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  frameStates.SetTextureStageState(device, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  frameStates.SetTextureStageState(device, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  frameStates.SetTextureStageState(device, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  frameStates.SetTextureStageState(device, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  frameStates.SetTextureStageState(device, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  frameStates.SetTextureStageState(device, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  // The translation row is moved to the emitter, because particle positions are relative to it.
  // The rotation part of billboard is kept.
  billboard._41 = emitterPosition.x;
  billboard._42 = emitterPosition.y;
  billboard._43 = emitterPosition.z;
  frameStates.SetTransform(device, D3DTS_WORLD, billboard);
  // With depth test and depth writes off, particles draw over the scene and never hide one
  // another. Both are set back to TRUE after the draw, along with lighting.
  frameStates.SetRenderState(device, D3DRS_ZWRITEENABLE, FALSE);
  frameStates.SetRenderState(device, D3DRS_ZENABLE, FALSE);
  frameStates.SetVertexShader(device, kParticleVertexFvf);
  frameStates.SetStreamSource(device, 0, vertexBuffer, sizeof(ParticleVertex));
  frameStates.SetTexture(device, 0, texture);
  // Each particle is two triangles, so 40 active particles draw 80 triangles from 240 vertices.
  frameStates.DrawPrimitive(device, D3DPT_TRIANGLELIST, 0, static_cast<UINT>(2 * active));
  frameStates.SetRenderState(device, D3DRS_ZWRITEENABLE, TRUE);
  frameStates.SetRenderState(device, D3DRS_ZENABLE, TRUE);
  frameStates.SetRenderState(device, D3DRS_LIGHTING, TRUE);
  return 0;
}
