// Frame timing, camera motion, pause transitions and the fade.
#include "camera_motion.h"

#include <cmath>

#include "particle_pool.h"

// With random() returning 0..32767, r spans 0 to 1.
float RandomUnit(RandomFunction random) { return static_cast<float>(random() / 32767.0); }

// 20 to 25.
float FirstMoveDuration(RandomFunction random) { return static_cast<float>(random() / 32767.0 * 5.0 + 20.0); }

float PushFrameStep(float (&stepRing)[kStepRingSize], int32_t& stepIndex, float step) {
  // Only the first 11 of the 100 slots are used; an index out of range restarts at 0.
  if (stepIndex < 0 || stepIndex >= kStepRingUsed) stepIndex = 0;
  stepRing[stepIndex] = step;
  ++stepIndex;
  if (stepIndex > kStepRingUsed - 1) stepIndex = 0;
  float sum = 0.0f;
  for (int i = 0; i < kStepRingUsed; ++i) sum += stepRing[i];
  // Unfilled slots count as 0, so early means are low: a first step of 0.011 alone gives 0.001.
  return sum / static_cast<float>(kStepRingUsed);
}

int32_t FramesPerSecond(float averageStep) {
  // The negated test also rejects 0, negative and NaN steps; a step of 0.0005 gives 20.
  if (!(averageStep > 0.0f)) return 0;
  return TruncateToInt(0.01f / averageStep);
}

namespace {

void SweepCamera(CameraState& camera, const SceneSettings& settings, float speed, RandomFunction random) {
  // While a sweep lasts, a new target distance (6.3 to 7.6) and height (1.7 to 3.2) are drawn each
  // shot period and approached by speed per frame, which can overshoot the target by less than one
  // step.
  if (camera.moveDuration > camera.moveElapsed) {
    camera.moveElapsed += camera.timeStep;
    camera.cameraAngle += camera.cameraDirection * speed;
    camera.shotTimer += camera.timeStep;
    if (camera.shotTimer > camera.shotPeriod) {
      camera.shotPeriod = RandomUnit(random) * 5.0f + 3.0f;
      camera.targetDistance = RandomUnit(random) * 1.3f + 6.3f;
      camera.targetHeight = RandomUnit(random) * 1.5f + 1.7f;
      camera.shotTimer = 0.0f;
      camera.distanceDirection = camera.targetDistance > camera.cameraDistance ? 1.0f : -1.0f;
      camera.heightDirection = camera.targetHeight > camera.cameraHeight ? 1.0f : -1.0f;
    }
    if (camera.distanceDirection > 0.0f && camera.cameraDistance < camera.targetDistance) {
      camera.cameraDistance += speed;
    }
    if (camera.distanceDirection < 0.0f && camera.cameraDistance > camera.targetDistance) {
      camera.cameraDistance -= speed;
    }
    if (camera.heightDirection > 0.0f && camera.cameraHeight < camera.targetHeight) camera.cameraHeight += speed;
    if (camera.heightDirection < 0.0f && camera.cameraHeight > camera.targetHeight) camera.cameraHeight -= speed;
    return;
  }
  // At the end of a sweep the next one lasts 20 to 25 scaled by 30 / (CamSpeed + 6), e.g. CamSpeed
  // 4 gives 60 to 75, and runs the other way; shotPeriod 0 forces new targets on the next frame.
  const float k = 30.0f / static_cast<float>(settings.CamSpeed + 6);
  camera.moveElapsed = 0.0f;
  camera.moveDuration = (RandomUnit(random) * 5.0f + 20.0f) * k;
  camera.cameraDirection = -camera.cameraDirection;
  camera.shotPeriod = 0.0f;
}

void CircleCamera(CameraState& camera, const SceneSettings& settings, float direction, float speed) {
  // Settings hold tenths: CamDistance 65 puts the camera 6.5 away.
  camera.cameraDistance = static_cast<float>(settings.CamDistance) / 10.0f;
  camera.cameraHeight = static_cast<float>(settings.CamHeight) / 10.0f;
  camera.cameraDirection = direction;
  camera.cameraAngle += camera.cameraDirection * speed;
}

void StaticShots(CameraState& camera, int32_t& fadeState, RandomFunction random) {
  if (camera.moveElapsed <= camera.shotPeriod) {
    camera.moveElapsed += camera.timeStep;
    return;
  }
  // A finished shot sets a fade-out every frame until StepFade turns it into a fade-in (-1); only
  // then is a new shot cut.
  if (fadeState != -1) {
    fadeState = 1;
    return;
  }
  camera.shotPeriod = RandomUnit(random) * 5.0f + 3.0f;
  camera.cameraDistance = RandomUnit(random) * 1.7f + 6.3f;
  camera.cameraHeight = RandomUnit(random) * 2.5f + 1.7f;
  float angle = RandomUnit(random) * D3DX_PI * 1.5f - D3DX_PI;
  // The new angle lies in [-pi, pi/2); when its cosine is within 0.3 of the old one's, pi/4 is
  // added so the cut is visible.
  if (std::fabs(std::cos(angle) - std::cos(camera.cameraAngle)) < 0.3f) angle += D3DX_PI / 4.0f;
  camera.cameraAngle = angle;
  camera.moveElapsed = 0.0f;
}

// PauseState holds references, so clearing pauseTransition here reaches the caller. Over
// pauseTimer 0 to 0.5, slowing scales the speed from full down to 0 and resuming from 0 up to
// full; at 0.25 both give half speed.
void EasePause(CameraState& camera, PauseState pause, float speed) {
  if (pause.pauseTransition && pause.paused) {
    camera.pauseTimer += 2.0f * camera.timeStep;
    const float eased = speed * (0.5f - camera.pauseTimer) / 0.5f;
    camera.cameraAngle += camera.cameraDirection * eased;
    if (camera.pauseTimer > 0.5f) {
      pause.pauseTransition = false;
      camera.pauseTimer = 0.0f;
    }
  }
  if (pause.pauseTransition && !pause.paused) {
    camera.pauseTimer += 2.0f * camera.timeStep;
    const float eased = speed * camera.pauseTimer / 0.5f;
    camera.cameraAngle += camera.cameraDirection * eased;
    if (camera.pauseTimer > 0.5f) {
      pause.pauseTransition = false;
      camera.pauseTimer = 0.0f;
    }
  }
}

}  // namespace

void MoveCamera(CameraState& camera, const SceneSettings& settings, float averageStep, PauseState pause,
                int32_t& fadeState, RandomFunction random) {
  // The factors of 10 cancel, so speed is CamSpeed times averageStep.
  float speed = static_cast<float>(settings.CamSpeed) / 10.0f * averageStep * 10.0f;
  camera.timeStep = averageStep * 40.0f;
  if (settings.CamType == kCameraChangeable) {
    const float remaining = camera.moveDuration - camera.moveElapsed;
    // A sweep eases in over its first 3 time units and out over its last 3: with 1.5 remaining the
    // speed is halved.
    if (remaining < 3.0f) {
      speed = remaining * speed / 3.0f;
    } else if (camera.moveElapsed < 3.0f) {
      speed = speed * camera.moveElapsed / 3.0f;
    }
  }
  // During a pause or a transition, the movement of the camera type is skipped.
  if (pause.pauseTransition || pause.paused) {
    EasePause(camera, pause, speed);
    return;
  }
  switch (settings.CamType) {
    case kCameraChangeable:
      SweepCamera(camera, settings, speed, random);
      break;
    case kCameraClockwise:
      CircleCamera(camera, settings, 1.0f, speed);
      break;
    case kCameraAntiClockwise:
      CircleCamera(camera, settings, -1.0f, speed);
      break;
    case kCameraStatic:
      StaticShots(camera, fadeState, random);
      break;
    default:
      break;
  }
}

D3DXVECTOR3 CameraEye(const CameraState& camera) {
  // At angle 0 the eye lies on the +z axis.
  return D3DXVECTOR3(std::sin(camera.cameraAngle) * camera.cameraDistance, camera.cameraHeight,
                     std::cos(camera.cameraAngle) * camera.cameraDistance);
}

void BuildCameraMatrices(const CameraState& camera, const D3DXVECTOR3& eye, D3DXMATRIX& projection, D3DXMATRIX& view,
                         D3DXMATRIX& billboard) {
  // The near plane follows the distance (6.6 gives 3.0); the far plane is fixed at 50.
  D3DXMatrixPerspectiveFovLH(&projection, 0.536108f, 1.33333f, camera.cameraDistance / 2.2f, 50.0f);
  const D3DXVECTOR3 target(0.0f, kLookAtHeight, 0.0f);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &target, &up);
  const D3DXVECTOR3 d = target - eye;
  // The yaw comes from the eye-to-target direction, and the side of x picks the quarter turn that
  // faces the quads towards the eye.
  const float turn = -std::atan(d.z / d.x);
  D3DXMatrixRotationY(&billboard, d.x > 0.0f ? turn - D3DX_PI / 2.0f : turn + D3DX_PI / 2.0f);
}

bool StepFade(CameraState& camera, int32_t& fadeState, int32_t& fadeLevel, float step) {
  // fadeState +1 raises the accumulator, -1 lowers it and 0 holds it, at 8000 per unit of step.
  camera.fadeAccumulator += static_cast<float>(fadeState) * step * 8000.0f;
  fadeLevel = TruncateToInt(camera.fadeAccumulator);
  if (fadeLevel >= 0 && fadeLevel <= 255) return true;
  fadeState = 0;
  // Going below 0 ends the fade-in at 0; going above 255 clamps to 255 and turns the fade-out into
  // a fade-in.
  if (camera.fadeAccumulator < 0.0f) {
    camera.fadeAccumulator = 0.0f;
  } else {
    camera.fadeAccumulator = 255.0f;
    fadeState = -1;
  }
  return false;
}
