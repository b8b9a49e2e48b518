// Drawing a C3D model mesh by mesh with fixed texture-stage set-ups.
#include "c3d_model.h"

#include "particle_pool.h"

namespace {
constexpr UINT kCarColourRegister = 16;
}

int32_t C3dModel::DrawRest(IDirect3DBaseTexture8* environment, DWORD carShader) {
  if (device == nullptr) return 0;  // never loaded
  device->SetTransform(D3DTS_WORLD, &world);
  if (head == nullptr) return 0;
  for (C3dMesh* mesh = head->next; mesh != nullptr; mesh = mesh->next) DrawMesh(mesh, environment, carShader);
  return 0;
}

int32_t C3dModel::DrawFirst(IDirect3DBaseTexture8* environment, DWORD carShader) {
  if (device == nullptr) return 0;  // never loaded
  device->SetTransform(D3DTS_WORLD, &world);
  if (head != nullptr) DrawMesh(head, environment, carShader);
  return 0;
}

void C3dModel::DrawMesh(C3dMesh* mesh, IDirect3DBaseTexture8* environment, DWORD carShader) {
  // A map mesh whose buffer could not be made again after a reset is left out.
  if (mesh->vertexBuffer == nullptr) return;
  if (kind == kC3dCar) {
    mesh->DrawCar(*this, environment, carShader);
  } else {
    mesh->DrawMap(*this);
  }
}

int32_t C3dMesh::DrawMap(const C3dModel& model) {
  const C3dMaterial& info = model.materialInfo[materialIndex];
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  device->SetTexture(2, nullptr);
  device->SetMaterial(&model.materials[0]);
  if (info.hasTexture[0] != 0) {
    device->SetTexture(0, model.textures[materialIndex][0]);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    if (info.hasTexture[1] != 0 && hasSecondUV != 0) {
      device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
      device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
      device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
      device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
      device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
      device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
      device->SetTexture(1, model.textures[materialIndex][1]);
    }
  } else {
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  }
  device->SetStreamSource(0, vertexBuffer, sizeof(MapVertex));
  device->SetVertexShader(kMapVertexFvf);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(faceCount));
  return 0;
}

int32_t C3dMesh::DrawCar(const C3dModel& model, IDirect3DBaseTexture8* environment, DWORD carShader) {
  const C3dMaterial& info = model.materialInfo[materialIndex];
  const D3DMATERIAL8& material = model.materials[materialIndex];
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  device->SetMaterial(&material);
  if (info.hasTexture[0] != 0) {
    device->SetTexture(0, model.textures[materialIndex][0]);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  } else {
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  if (material.Power < 1.0f) {
    const DWORD weight = static_cast<DWORD>(TruncateToInt((1.0f - material.Power) * 255.0f)) & 0xFF;
    device->SetRenderState(D3DRS_TEXTUREFACTOR, (weight << 24) | 0x00FFFFFF);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTexture(1, environment);
  }
  if (carShader != 0) {
    device->SetVertexShader(carShader);
    device->SetVertexShaderConstant(kCarColourRegister, info.colour, 1);
  } else {
    device->SetVertexShader(kCarVertexFvf);
  }
  device->SetStreamSource(0, vertexBuffer, sizeof(CarVertex));
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(faceCount));
  return 0;
}
