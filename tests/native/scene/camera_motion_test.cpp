// Frame timing, the camera types, pause transitions, the fade and the camera matrices.
#include "camera_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Random numbers from a fixed list, so that every draw is known.
std::vector<int> gRandomValues;
size_t gRandomNext = 0;
int ListRandom() { return gRandomValues.at(gRandomNext++); }
void SetRandom(std::vector<int> values) {
  gRandomValues = std::move(values);
  gRandomNext = 0;
}
float R(int value) { return static_cast<float>(value / 32767.0); }

// One scene's frame state, advanced the way the frame update does it.
struct Rig {
  CameraState camera;
  SceneSettings settings = DefaultSceneSettings();
  float stepRing[kStepRingSize] = {};
  int32_t stepIndex = 0;
  bool paused = false;
  bool pauseTransition = false;
  int32_t fadeState = 0;
  int32_t fadeLevel = 0;
  float averageStep = 0.0f;

  // One frame of `seconds`.
  void Frame(float seconds) {
    averageStep = PushFrameStep(stepRing, stepIndex, seconds * 0.01f);
    MoveCamera(camera, settings, averageStep, PauseState{paused, pauseTransition}, fadeState, ListRandom);
  }
  // Frames until the ring is full of equal steps.
  void Settle(float seconds) {
    for (int i = 0; i < kStepRingUsed; ++i) Frame(seconds);
  }
};

TEST(FrameTiming, AverageOverElevenFrames) {
  float ring[kStepRingSize] = {};
  int32_t index = 0;
  const float first = PushFrameStep(ring, index, 0.0002f);
  EXPECT_FLOAT_EQ(first, 0.0002f / 11.0f);
  EXPECT_EQ(FramesPerSecond(first), 550);  // eleven times the true 50
  for (int i = 1; i < 11; ++i) PushFrameStep(ring, index, 0.0002f);
  EXPECT_EQ(index, 0);
  const float full = PushFrameStep(ring, index, 0.0013f);  // slot 0 replaced
  EXPECT_EQ(index, 1);
  EXPECT_FLOAT_EQ(full, (0.0002f * 10 + 0.0013f) / 11.0f);
  for (int i = 11; i < kStepRingSize; ++i) EXPECT_EQ(ring[i], 0.0f);
  EXPECT_EQ(FramesPerSecond(0.0f), 0);
  EXPECT_EQ(FramesPerSecond(0.0002f), 50);
}

TEST(CameraMotion, ClockwiseAndAntiClockwiseCircles) {
  for (int type : {kCameraClockwise, kCameraAntiClockwise}) {
    Rig rig;
    rig.settings.CamType = type;
    SetRandom({});
    float expectedAngle = -D3DX_PI / 2.0f;
    const float direction = type == kCameraClockwise ? 1.0f : -1.0f;
    for (int frame = 1; frame <= 30; ++frame) {
      rig.Frame(0.02f);
      const float average = 0.0002f * static_cast<float>(std::min(frame, 11)) / 11.0f;
      expectedAngle += direction * 30.0f * average;
      EXPECT_NEAR(rig.camera.cameraAngle, expectedAngle, 1e-5) << frame;
    }
    EXPECT_EQ(rig.camera.cameraDistance, 7.0f);
    EXPECT_EQ(rig.camera.cameraHeight, 2.0f);
    const D3DXVECTOR3 eye = CameraEye(rig.camera);
    EXPECT_NEAR(eye.x, std::sin(rig.camera.cameraAngle) * 7.0f, 1e-5);
    EXPECT_EQ(eye.y, 2.0f);
    EXPECT_NEAR(eye.z, std::cos(rig.camera.cameraAngle) * 7.0f, 1e-5);
    EXPECT_NEAR(std::hypot(eye.x, eye.z), 7.0f, 1e-5);
  }
}

TEST(CameraMotion, ChangeableSweepEasesInThenDrawsTargets) {
  Rig rig;
  rig.camera.moveDuration = 22.5f;
  SetRandom({32767, 0, 32767});  // shotPeriod 8, target distance 6.3, target height 3.2
  rig.Settle(0.25f);             // steps of 0.0025: 0.1 time units a frame once settled
  const float settledTime = rig.camera.moveElapsed;
  // Until shotTimer passes 5 nothing but the angle moves.
  int frames = 0;
  while (rig.camera.shotTimer <= 5.0f && gRandomNext == 0) {
    const float before = rig.camera.cameraAngle;
    const float elapsedBefore = rig.camera.moveElapsed;
    rig.Frame(0.25f);
    ++frames;
    if (gRandomNext != 0) break;
    const float baseSpeed = 30.0f * 0.0025f;
    const float expected = elapsedBefore < 3.0f ? baseSpeed * elapsedBefore / 3.0f : baseSpeed;
    EXPECT_NEAR(rig.camera.cameraAngle - before, expected, 1e-5) << frames;
    EXPECT_EQ(rig.camera.cameraDistance, 6.0f);
    EXPECT_EQ(rig.camera.cameraHeight, 1.7f);
  }
  EXPECT_GT(settledTime, 0.0f);
  ASSERT_EQ(gRandomNext, 3u);
  EXPECT_FLOAT_EQ(rig.camera.shotPeriod, 8.0f);
  EXPECT_FLOAT_EQ(rig.camera.targetDistance, 6.3f);
  EXPECT_FLOAT_EQ(rig.camera.targetHeight, 3.2f);
  EXPECT_EQ(rig.camera.shotTimer, 0.0f);
  EXPECT_EQ(rig.camera.distanceDirection, 1.0f);
  EXPECT_EQ(rig.camera.heightDirection, 1.0f);
  // Distance and height moved by one speed step in the frame of the draw.
  EXPECT_NEAR(rig.camera.cameraDistance, 6.0f + 0.075f, 1e-5);
  EXPECT_NEAR(rig.camera.cameraHeight, 1.7f + 0.075f, 1e-5);
  // The distance passes its target by less than a step and then stays.
  for (int i = 0; i < 10; ++i) rig.Frame(0.25f);
  EXPECT_GE(rig.camera.cameraDistance, 6.3f);
  EXPECT_LT(rig.camera.cameraDistance, 6.3f + 0.075f);
}

TEST(CameraMotion, ChangeableSweepEndReversesAndScales) {
  Rig rig;
  rig.settings.CamSpeed = 24;
  rig.camera.moveDuration = 1.0f;
  rig.camera.moveElapsed = 1.0f;  // the sweep is over
  rig.camera.shotPeriod = 4.0f;
  const float angle = rig.camera.cameraAngle;
  SetRandom({16383});
  rig.Frame(0.02f);
  EXPECT_EQ(rig.camera.cameraAngle, angle);
  EXPECT_EQ(rig.camera.moveElapsed, 0.0f);
  EXPECT_EQ(rig.camera.cameraDirection, -1.0f);
  EXPECT_EQ(rig.camera.shotPeriod, 0.0f);
  EXPECT_FLOAT_EQ(rig.camera.moveDuration, (R(16383) * 5.0f + 20.0f) * (30.0f / 30.0f));
  // The next frame draws new targets at once and turns the other way.
  SetRandom({0, 0, 0});
  rig.Frame(0.02f);
  EXPECT_EQ(gRandomNext, 3u);
  EXPECT_FLOAT_EQ(rig.camera.shotPeriod, 3.0f);
  EXPECT_EQ(rig.camera.distanceDirection, 1.0f);
  EXPECT_EQ(rig.camera.heightDirection, -1.0f);  // target 1.7 is not above 1.7
  EXPECT_LT(rig.camera.cameraAngle, angle + 1e-7f);
}

TEST(CameraMotion, StaticShotsFadeOutCutAndTurn) {
  Rig rig;
  rig.settings.CamType = kCameraStatic;
  rig.fadeState = 0;
  SetRandom({});
  rig.Settle(0.25f);
  const float angle = rig.camera.cameraAngle;
  while (rig.camera.moveElapsed <= 5.0f) rig.Frame(0.25f);
  EXPECT_EQ(rig.camera.cameraAngle, angle);  // no motion within a shot
  EXPECT_EQ(rig.fadeState, 0);
  rig.Frame(0.25f);  // the shot is over: fade out
  EXPECT_EQ(rig.fadeState, 1);
  rig.Frame(0.25f);  // still fading
  EXPECT_EQ(rig.fadeState, 1);
  EXPECT_EQ(gRandomNext, 0u);
  // At black the fade turns into a fade-in and the next frame cuts to a new shot.
  rig.fadeState = -1;
  // a = r x 1.5 pi - pi with r = 1/3: -pi/2, whose cosine equals the old angle's: turned by pi/4.
  SetRandom({0, 32767, 0, 10922});
  rig.Frame(0.25f);
  EXPECT_EQ(gRandomNext, 4u);
  EXPECT_FLOAT_EQ(rig.camera.shotPeriod, 3.0f);
  EXPECT_FLOAT_EQ(rig.camera.cameraDistance, 8.0f);
  EXPECT_FLOAT_EQ(rig.camera.cameraHeight, 1.7f);
  EXPECT_NEAR(rig.camera.cameraAngle, R(10922) * D3DX_PI * 1.5f - D3DX_PI + D3DX_PI / 4.0f, 1e-6);
  EXPECT_EQ(rig.camera.moveElapsed, 0.0f);
  // An angle whose cosine differs enough stays as drawn.
  rig.camera.moveElapsed = 100.0f;
  SetRandom({0, 0, 0, 32767});
  rig.Frame(0.25f);
  EXPECT_NEAR(rig.camera.cameraAngle, D3DX_PI * 0.5f, 1e-6);
}

TEST(CameraMotion, PauseSlowsStopsAndStartsAgain) {
  Rig rig;
  rig.settings.CamType = kCameraClockwise;
  SetRandom({});
  rig.Settle(0.25f);  // timeStep 0.1: pauseTimer grows by 0.2 a frame
  rig.paused = true;
  rig.pauseTransition = true;
  float angle = rig.camera.cameraAngle;
  const float speed = 30.0f * 0.0025f;
  // pauseTimer 0.2, 0.4, 0.6: the last slowing frame turns back a little and ends the slowing.
  const float slowing[] = {0.3f, 0.1f, -0.1f};
  for (float factor : slowing) {
    EXPECT_TRUE(rig.pauseTransition);
    rig.Frame(0.25f);
    EXPECT_NEAR(rig.camera.cameraAngle - angle, speed * factor / 0.5f, 1e-5);
    angle = rig.camera.cameraAngle;
  }
  EXPECT_FALSE(rig.pauseTransition);
  EXPECT_EQ(rig.camera.pauseTimer, 0.0f);
  angle = rig.camera.cameraAngle;
  for (int i = 0; i < 5; ++i) rig.Frame(0.25f);
  EXPECT_EQ(rig.camera.cameraAngle, angle);
  rig.paused = false;
  rig.pauseTransition = true;
  for (float factor : {0.2f, 0.4f}) {
    rig.Frame(0.25f);
    EXPECT_NEAR(rig.camera.cameraAngle - angle, speed * factor / 0.5f, 1e-5);
    angle = rig.camera.cameraAngle;
  }
  rig.Frame(0.25f);
  EXPECT_FALSE(rig.pauseTransition);
  angle = rig.camera.cameraAngle;
  rig.Frame(0.25f);
  EXPECT_NEAR(rig.camera.cameraAngle - angle, speed, 1e-6);
}

TEST(CameraMotion, PausedSweepResumesWhereItStopped) {
  Rig rig;
  rig.camera.moveDuration = 22.0f;
  SetRandom({0, 0, 0, 0, 0, 0});
  rig.Settle(0.25f);
  rig.paused = true;
  const float elapsed = rig.camera.moveElapsed;
  for (int i = 0; i < 20; ++i) rig.Frame(0.25f);
  EXPECT_EQ(rig.camera.moveElapsed, elapsed);
}

TEST(Fade, FadeInFromBlackLastsAboutThreeSeconds) {
  CameraState camera;
  int32_t state = -1;
  int32_t level = 255;
  int frames = 0;
  while (StepFade(camera, state, level, 0.0002f)) ++frames;  // 50 frames a second
  EXPECT_NEAR(frames / 50.0, 3.2, 0.03);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(camera.fadeAccumulator, 0.0f);
  // A fade-out past 255 turns into a fade-in.
  state = 1;
  int out = 0;
  while (StepFade(camera, state, level, 0.0002f)) ++out;
  EXPECT_EQ(state, -1);
  EXPECT_EQ(camera.fadeAccumulator, 255.0f);
  EXPECT_EQ(level, 256);
  EXPECT_NEAR(out / 50.0, 3.2, 0.03);
}

TEST(Fade, LevelZeroHoldsUntilTheAccumulatorPassesMinusOne) {
  CameraState camera;
  camera.fadeAccumulator = 0.5f;
  int32_t state = -1;
  int32_t level = 0;
  // Steps of -0.32: 0.18, -0.14, -0.46, -0.78 all truncate to 0; -1.1 ends the fade.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(StepFade(camera, state, level, 0.00004f)) << i;
    EXPECT_EQ(level, 0);
  }
  EXPECT_FALSE(StepFade(camera, state, level, 0.00004f));
  EXPECT_EQ(level, -1);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(camera.fadeAccumulator, 0.0f);
}

TEST(CameraMatrices, BillboardFacesTheEye) {
  for (float angle : {-1.5707964f, 0.0f, 0.7f, 2.0f, 3.0f, -2.5f}) {
    CameraState camera;
    camera.cameraAngle = angle;
    camera.cameraDistance = 7.0f;
    camera.cameraHeight = 2.0f;
    const D3DXVECTOR3 eye = CameraEye(camera);
    D3DXMATRIX projection, view, billboard;
    BuildCameraMatrices(camera, eye, projection, view, billboard);
    // The quad's normal turned by the billboard points along the horizontal view line.
    const D3DXVECTOR3 normal(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &normal, &billboard);
    const float cross = turned.x * eye.z - turned.z * eye.x;
    EXPECT_NEAR(cross, 0.0f, 1e-4) << angle;
    // The target projects to the centre of the view.
    const D3DXVECTOR3 target(0.0f, kLookAtHeight, 0.0f);
    D3DXVECTOR3 inView;
    D3DXVec3TransformCoord(&inView, &target, &view);
    EXPECT_NEAR(inView.x, 0.0f, 1e-5);
    EXPECT_NEAR(inView.y, 0.0f, 1e-5);
    EXPECT_NEAR(inView.z, std::sqrt(49.0f + 1.7f * 1.7f), 1e-4);
    // Near plane at distance / 2.2, far plane at 50.
    const D3DXVECTOR3 nearPoint(0.0f, 0.0f, 7.0f / 2.2f);
    const D3DXVECTOR3 farPoint(0.0f, 0.0f, 50.0f);
    D3DXVECTOR3 projected;
    D3DXVec3TransformCoord(&projected, &nearPoint, &projection);
    EXPECT_NEAR(projected.z, 0.0f, 1e-5);
    D3DXVec3TransformCoord(&projected, &farPoint, &projection);
    EXPECT_NEAR(projected.z, 1.0f, 1e-5);
  }
}

TEST(CameraMotion, FirstMoveDurationComesFromTheFirstDraw) {
  SetRandom({32767});
  EXPECT_FLOAT_EQ(FirstMoveDuration(ListRandom), 25.0f);
  SetRandom({0});
  EXPECT_FLOAT_EQ(FirstMoveDuration(ListRandom), 20.0f);
}

}  // namespace
