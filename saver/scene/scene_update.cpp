// The frame update: frame timing, camera, transforms, smoke, fade and shader constants.
#include "app_timer.h"
#include "scene_app.h"

int32_t SceneApp::UpdateFrame(IDirect3DDevice8* target, float) {
  // The timer value scaled by 0.01; the movement and smoke below use the value that PushFrameStep
  // returns from the step ring, not this raw step.
  const float step = AppTimer(ElapsedTime) * 0.01f;
  averageStep = PushFrameStep(stepRing, stepIndex, step);
  framesPerSecond = FramesPerSecond(averageStep);
  MoveCamera(sceneCamera, sceneSettings, averageStep, PauseState{paused, pauseTransition}, fadeState, SceneRandom);
  eye = CameraEye(sceneCamera);
  BuildCameraMatrices(sceneCamera, eye, projection, view, billboard);
  // These are set on the device directly, outside frameStates' Begin/End, which runs only in
  // RenderFrame.
  target->SetTransform(D3DTS_PROJECTION, &projection);
  target->SetTransform(D3DTS_VIEW, &view);
  // The ring value scaled by 100, which undoes the 0.01 scaling above.
  smoke.Update(averageStep * 100.0f);
  if (fadeState != 0) UpdateFade(target, averageStep);
  SetShaderConstants(target);
  return 0;
}

int32_t SceneApp::UpdateFade(IDirect3DDevice8*, float step) {
  if (StepFade(sceneCamera, fadeState, fadeLevel, step)) {
    // The level goes into the top (alpha) byte of a black colour: a level of 128 gives 0x80000000.
    WriteFadeColour(static_cast<uint32_t>(fadeLevel) << 24);
  }
  return 0;
}

void SceneApp::WriteFadeColour(uint32_t colour) {
  if (fadeOverlay == nullptr) return;
  BYTE* bytes = nullptr;
  // If the lock fails, the overlay keeps its previous colour.
  if (FAILED(fadeOverlay->Lock(0, 4 * sizeof(FadeVertex), &bytes, 0))) return;
  FadeVertex* vertices = reinterpret_cast<FadeVertex*>(bytes);
  for (int i = 0; i < 4; ++i) vertices[i].colour = colour;
  fadeOverlay->Unlock();
}
