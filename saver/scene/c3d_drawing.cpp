// Drawing a C3D model mesh by mesh with fixed texture-stage set-ups.
#include "c3d_model.h"

#include "frame_states.h"
#include "particle_pool.h"

namespace {
// The vertex shader constant register that receives the material colour.
constexpr UINT kCarColourRegister = 16;
}

// Draws every mesh after the head. Together with DrawFirst, which draws only the head, this covers
// the whole list. The world transform is set even when the list is empty.
int32_t C3dModel::DrawRest(IDirect3DBaseTexture8* environment, DWORD carShader) {
  if (device == nullptr) return 0;  // never loaded
  frameStates.SetTransform(device, D3DTS_WORLD, world);
  if (head == nullptr) return 0;
  for (C3dMesh* mesh = head->next; mesh != nullptr; mesh = mesh->next) DrawMesh(mesh, environment, carShader);
  return 0;
}

int32_t C3dModel::DrawFirst(IDirect3DBaseTexture8* environment, DWORD carShader) {
  if (device == nullptr) return 0;  // never loaded
  frameStates.SetTransform(device, D3DTS_WORLD, world);
  if (head != nullptr) DrawMesh(head, environment, carShader);
  return 0;
}

void C3dModel::DrawMesh(C3dMesh* mesh, IDirect3DBaseTexture8* environment, DWORD carShader) {
  // A map mesh whose buffer could not be made again after a reset is left out.
  if (mesh->vertexBuffer == nullptr) return;
  // The model's kind, not the mesh, picks the vertex layout and the state set-up.
  if (kind == kC3dCar) {
    mesh->DrawCar(*this, environment, carShader);
  } else {
    mesh->DrawMap(*this);
  }
}

// Lighting is off and the material always comes from the default slot 0, so only the textures
// differ between map meshes.
int32_t C3dMesh::DrawMap(const C3dModel& model) {
  const C3dMaterial& info = model.materialInfo[materialIndex];
  frameStates.SetRenderState(device, D3DRS_LIGHTING, FALSE);
  frameStates.SetTextureStageState(device, 0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  frameStates.SetTextureStageState(device, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  frameStates.SetTextureStageState(device, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // Stages 0 to 2 are cleared first, so no texture from the previous mesh carries over.
  frameStates.SetTexture(device, 0, nullptr);
  frameStates.SetTexture(device, 1, nullptr);
  frameStates.SetTexture(device, 2, nullptr);
  frameStates.SetMaterial(device, model.materials[0]);
  if (info.hasTexture[0] != 0) {
    frameStates.SetTexture(device, 0, model.textures[materialIndex][0]);
    frameStates.SetTextureStageState(device, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    frameStates.SetTextureStageState(device, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    frameStates.SetTextureStageState(device, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Stage 1 multiplies by the second texture and takes its alpha only when the material has one
    // and the mesh has a second coordinate set; otherwise stage 1 stays disabled.
    if (info.hasTexture[1] != 0 && hasSecondUV != 0) {
      frameStates.SetTextureStageState(device, 1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
      frameStates.SetTextureStageState(device, 1, D3DTSS_COLOROP, D3DTOP_MODULATE);
      frameStates.SetTextureStageState(device, 1, D3DTSS_COLORARG1, D3DTA_CURRENT);
      frameStates.SetTextureStageState(device, 1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
      frameStates.SetTextureStageState(device, 1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
      frameStates.SetTextureStageState(device, 1, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
      frameStates.SetTexture(device, 1, model.textures[materialIndex][1]);
    }
  } else {
    // Untextured: the diffuse colour on its own.
    frameStates.SetTextureStageState(device, 0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    frameStates.SetTextureStageState(device, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  }
  frameStates.SetStreamSource(device, 0, vertexBuffer, sizeof(MapVertex));
  frameStates.SetVertexShader(device, kMapVertexFvf);
  // faceCount is passed as the triangle count of a list that starts at vertex 0.
  frameStates.DrawPrimitive(device, D3DPT_TRIANGLELIST, 0, static_cast<UINT>(faceCount));
  return 0;
}

// Unlike map meshes, this leaves lighting as it is and uses the mesh's own material slot; when
// textured, stage 0 also modulates alpha.
int32_t C3dMesh::DrawCar(const C3dModel& model, IDirect3DBaseTexture8* environment, DWORD carShader) {
  const C3dMaterial& info = model.materialInfo[materialIndex];
  const D3DMATERIAL8& material = model.materials[materialIndex];
  frameStates.SetTextureStageState(device, 0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  frameStates.SetTextureStageState(device, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  frameStates.SetTexture(device, 0, nullptr);
  frameStates.SetTexture(device, 1, nullptr);
  frameStates.SetMaterial(device, material);
  if (info.hasTexture[0] != 0) {
    frameStates.SetTexture(device, 0, model.textures[materialIndex][0]);
    frameStates.SetTextureStageState(device, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    frameStates.SetTextureStageState(device, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    frameStates.SetTextureStageState(device, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    frameStates.SetTextureStageState(device, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    frameStates.SetTextureStageState(device, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    frameStates.SetTextureStageState(device, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  } else {
    frameStates.SetTextureStageState(device, 0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    frameStates.SetTextureStageState(device, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    frameStates.SetTextureStageState(device, 0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  // Power is 1 - reflectivity, so a value below 1 blends the environment map in through the
  // texture factor's alpha. Power 0.25 gives 0.75 * 255 = 191.25, about 191 in the top byte, so
  // roughly three quarters environment and one quarter stage 0's result.
  if (material.Power < 1.0f) {
    const DWORD weight = static_cast<DWORD>(TruncateToInt((1.0f - material.Power) * 255.0f)) & 0xFF;
    frameStates.SetRenderState(device, D3DRS_TEXTUREFACTOR, (weight << 24) | 0x00FFFFFF);
    frameStates.SetTextureStageState(device, 1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
    frameStates.SetTextureStageState(device, 1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    frameStates.SetTextureStageState(device, 1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    frameStates.SetTexture(device, 1, environment);
  }
  // A non-zero shader handle replaces the fixed-function FVF and receives the material colour as
  // one constant.
  if (carShader != 0) {
    frameStates.SetVertexShader(device, carShader);
    frameStates.SetVertexShaderConstant(device, kCarColourRegister, info.colour, 1);
  } else {
    frameStates.SetVertexShader(device, kCarVertexFvf);
  }
  frameStates.SetStreamSource(device, 0, vertexBuffer, sizeof(CarVertex));
  frameStates.DrawPrimitive(device, D3DPT_TRIANGLELIST, 0, static_cast<UINT>(faceCount));
  return 0;
}
