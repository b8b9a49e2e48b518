// Drawing a particle system.
#include "particle_system.h"

int32_t ParticleSystem::Create(IDirect3DDevice8* device, const char* textureFile, float newGravity) {
  // The quad comes first, so a system whose texture file failed still draws its particles.
  FillBillboardTemplate();
  count = SlotCount();
  const UINT length = static_cast<UINT>(count) * kVerticesPerParticle * sizeof(ParticleVertex);
  IDirect3DVertexBuffer8* buffer = nullptr;
  HRESULT result = device->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, kParticleVertexFvf, D3DPOOL_MANAGED,
                                              &buffer);
  if (FAILED(result)) return result;
  vertexBuffer = buffer;
  bufferParticles = count;
  if (textureFile != nullptr) {
    result = D3DXCreateTextureFromFileA(device, textureFile, &texture);
    if (FAILED(result)) return result;
  }
  Reset(newGravity);
  return 0;
}

int32_t ParticleSystem::Draw(IDirect3DDevice8* device, D3DXMATRIX billboard) {
  if (vertexBuffer == nullptr) return 0;
  BYTE* vertices = nullptr;
  const UINT length = static_cast<UINT>(bufferParticles) * kVerticesPerParticle * sizeof(ParticleVertex);
  if (FAILED(vertexBuffer->Lock(0, length, &vertices, 0))) return 0;
  const int active = WriteVertices(reinterpret_cast<ParticleVertex*>(vertices), bufferParticles);
  vertexBuffer->Unlock();
  if (active == 0) return 0;

  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  billboard._41 = emitterPosition.x;
  billboard._42 = emitterPosition.y;
  billboard._43 = emitterPosition.z;
  device->SetTransform(D3DTS_WORLD, &billboard);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetVertexShader(kParticleVertexFvf);
  device->SetStreamSource(0, vertexBuffer, sizeof(ParticleVertex));
  device->SetTexture(0, texture);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(2 * active));
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  return 0;
}
