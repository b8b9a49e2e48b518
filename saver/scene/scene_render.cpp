// The frame render: mirror pass, normal pass with flares and smoke, fade overlay, overlay.
#include "scene_app.h"

#include "frame_states.h"

const D3DXVECTOR3 kLampPositions[kLampCount] = {
    D3DXVECTOR3(-8.1f, 2.6f, -4.0f),  D3DXVECTOR3(-8.1f, 2.6f, 4.0f),    D3DXVECTOR3(8.07f, 2.6f, 1.0f),
    D3DXVECTOR3(8.07f, 2.6f, -3.74f), D3DXVECTOR3(5.27f, 2.6f, -6.55f),  D3DXVECTOR3(3.0f, 2.6f, 6.7f),
    D3DXVECTOR3(-1.1f, 2.6f, -6.55f), D3DXVECTOR3(-6.12f, 2.6f, -6.55f),
};

namespace {

// The car shader reads its clip-space matrix from constant registers 4 to 7, since a 4x4 matrix
// fills four 4-float registers.
constexpr UINT kClipTransformRegister = 4;
// The transposed world matrix goes to registers 8 to 11 (see SetShaderConstants).
constexpr UINT kWorldTransformRegister = 8;

// transpose(world x view x projection), the car shader's clip-space transform.
D3DXMATRIX ClipTransform(const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection) {
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, &world, &view);
  D3DXMatrixMultiply(&product, &product, &projection);
  D3DXMATRIX transposed;
  D3DXMatrixTranspose(&transposed, &product);
  return transposed;
}

}  // namespace

// Clears to opaque black with depth 1.0, draws the passes, draws the fade overlay only while
// fadeState is non-zero, then the HUD; frameStates.End comes before EndScene and Present.
int32_t SceneApp::RenderFrame(IDirect3DDevice8* target) {
  // Every state of the frame goes through frameStates, which hands the device only changes.
  frameStates.Begin(target);
  target->BeginScene();
  target->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawScenePasses(target);
  if (fadeState != 0) DrawFadeOverlay(target);
  DrawHudOverlay(target);
  frameStates.End();
  target->EndScene();
  target->Present(nullptr, nullptr, nullptr, nullptr);
  return 0;
}

void SceneApp::DrawScenePasses(IDirect3DDevice8* target) {
  // Mirror pass: the map and the car reflected in the floor plane y = 0.
  D3DXPLANE floor;
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  // The floor is the plane through the origin with normal +y, that is y = 0.
  D3DXPlaneFromPointNormal(&floor, &origin, &up);
  D3DXMATRIX reflection;
  D3DXMatrixReflect(&reflection, &floor);
  D3DXMATRIX mirroredView;
  // The reflection comes before the view, so world points are mirrored first and then seen from
  // the camera.
  D3DXMatrixMultiply(&mirroredView, &reflection, &view);
  const D3DXMATRIX mirroredClip = ClipTransform(carModel.world, mirroredView, projection);
  frameStates.SetTransform(target, D3DTS_VIEW, mirroredView);
  frameStates.SetRenderState(target, D3DRS_AMBIENT, 0xFFFFFFFF);
  // The mirror reverses the winding of every triangle, so this pass culls CCW while the normal
  // pass culls CW.
  frameStates.SetRenderState(target, D3DRS_CULLMODE, D3DCULL_CCW);
  mapModel.DrawRest(nullptr, 0);
  mapModel.DrawFirst(nullptr, 0);
  // The car is drawn with carShader, which takes its transform from these constants and not from
  // D3DTS_VIEW, so the mirrored matrix must be loaded here.
  frameStates.SetVertexShaderConstant(target, kClipTransformRegister, &mirroredClip, 4);
  carModel.DrawFirst(cubeTexture, carShader);
  carModel.DrawRest(cubeTexture, carShader);

  // Normal pass.
  frameStates.SetTransform(target, D3DTS_VIEW, view);
  // Alpha blending stays on for the rest of the frame; the flares, the smoke and the fade overlay
  // all rely on these blend factors.
  frameStates.SetRenderState(target, D3DRS_CULLMODE, D3DCULL_CW);
  frameStates.SetRenderState(target, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  frameStates.SetRenderState(target, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  frameStates.SetRenderState(target, D3DRS_ALPHABLENDENABLE, TRUE);
  // The flares and smoke are drawn between the map's DrawRest and DrawFirst calls.
  mapModel.DrawRest(nullptr, 0);
  DrawFlares(target);
  DrawSmoke(target);
  mapModel.DrawFirst(nullptr, 0);
  const D3DXMATRIX clip = ClipTransform(carModel.world, view, projection);
  frameStates.SetVertexShaderConstant(target, kClipTransformRegister, &clip, 4);
  frameStates.SetRenderState(target, D3DRS_CULLMODE, D3DCULL_CW);
  carModel.DrawFirst(cubeTexture, carShader);
  carModel.DrawRest(cubeTexture, carShader);
  frameStates.SetRenderState(target, D3DRS_CULLMODE, D3DCULL_CW);
  frameStates.SetTexture(target, 1, nullptr);
  // The pass ends with CCW culling, the mode the mirror pass sets.
  frameStates.SetRenderState(target, D3DRS_CULLMODE, D3DCULL_CCW);
}

// Saves the whole device state in a state block and applies it again at the end, so the device is
// left as it was found. There is no Clear or Present, and the fade overlay is drawn whatever
// fadeState is. If the state block cannot be made, nothing is drawn.
void SceneApp::DrawPreparationFrame(IDirect3DDevice8* target) {
  DWORD savedStates = 0;
  if (FAILED(target->CreateStateBlock(D3DSBT_ALL, &savedStates))) return;
  frameStates.Begin(target);
  target->BeginScene();
  DrawScenePasses(target);
  DrawFadeOverlay(target);
  frameStates.End();
  target->EndScene();
  target->ApplyStateBlock(savedStates);
  target->DeleteStateBlock(savedStates);
}

int32_t SceneApp::DrawFlares(IDirect3DDevice8* target) {
  // One flare object serves all kLampCount lamps, and its emitterPosition is overwritten before
  // each draw.
  for (const D3DXVECTOR3& lamp : kLampPositions) {
    flare.emitterPosition = lamp;
    flare.Draw(target, billboard);
  }
  return 0;
}

int32_t SceneApp::DrawSmoke(IDirect3DDevice8* target) { return smoke.Draw(target, billboard); }

int32_t SceneApp::DrawFadeOverlay(IDirect3DDevice8* target) {
  // Without an overlay vertex buffer nothing is drawn.
  if (fadeOverlay == nullptr) return 0;
  frameStates.SetRenderState(target, D3DRS_ALPHABLENDENABLE, TRUE);
  // Stage 0 takes both colour and alpha from the vertex diffuse alone, and stage 1 is turned off,
  // so the quad shows just its vertex colour, blended by that colour's alpha.
  frameStates.SetTextureStageState(target, 0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  frameStates.SetTextureStageState(target, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  frameStates.SetTextureStageState(target, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  frameStates.SetTextureStageState(target, 0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  frameStates.SetTextureStageState(target, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  frameStates.SetTextureStageState(target, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  frameStates.SetVertexShader(target, kFadeVertexFvf);
  frameStates.SetStreamSource(target, 0, fadeOverlay, sizeof(FadeVertex));
  // Two triangles in a fan use the four vertices that WriteFadeColour fills.
  frameStates.DrawPrimitive(target, D3DPT_TRIANGLEFAN, 0, 2);
  return 0;
}

int32_t SceneApp::SetShaderConstants(IDirect3DDevice8* target) {
  D3DXMATRIX worldTransposed;
  D3DXMatrixTranspose(&worldTransposed, &carModel.world);
  // This needs four registers, 8 to 11, so the single-register constants below skip them.
  frameStates.SetVertexShaderConstant(target, kWorldTransformRegister, &worldTransposed, 4);
  const float c0[4] = {-1.0f, 0.0f, 0.0f, 1.0f};
  const float c1[4] = {60.0f, 0.5f, 0.0f, 0.3f};
  // The eye position, refreshed each frame from the camera, with w set to 1.
  const float c2[4] = {eye.x, eye.y, eye.z, 1.0f};
  const float c13[4] = {0.0f, 3.0f, 0.0f, 1.0f};
  const float c15[4] = {0.6f, 0.6f, 0.6f, 0.0f};
  frameStates.SetVertexShaderConstant(target, 0, c0, 1);
  frameStates.SetVertexShaderConstant(target, 1, c1, 1);
  frameStates.SetVertexShaderConstant(target, 2, c2, 1);
  frameStates.SetVertexShaderConstant(target, 13, c13, 1);
  frameStates.SetVertexShaderConstant(target, 15, c15, 1);
  return 0;
}
