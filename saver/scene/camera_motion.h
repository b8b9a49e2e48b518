// Frame timing, the camera by its type, the pause transitions, the fade and the camera
// matrices. Portable: the timer and the random numbers are passed in.
#pragma once
#include <cstdint>

#include "d3dx8/d3dx_math.h"
#include "scene_settings.h"

inline constexpr int kStepRingSize = 100;
inline constexpr int kStepRingUsed = 11;

// The camera's state for the process, with its start values.
struct CameraState {
  float cameraDistance = 6.0f;
  float cameraHeight = 1.7f;
  float cameraAngle = -D3DX_PI / 2.0f;
  float cameraDirection = 1.0f;
  float shotPeriod = 5.0f;
  float moveDuration = 0.0f;  // set by the first draw (FirstMoveDuration)
  float moveElapsed = 0.0f;
  float shotTimer = 0.0f;
  float targetDistance = 0.0f;
  float targetHeight = 0.0f;
  float distanceDirection = 0.0f;
  float heightDirection = 0.0f;
  float pauseTimer = 0.0f;
  float timeStep = 0.0f;
  float fadeAccumulator = 255.0f;
};

// The random source: the C library's rand unless a test gives another.
using RandomFunction = int (*)();
// r = random() / 32767.
float RandomUnit(RandomFunction random);

// Duration of the first sweep: r x 5 + 20.
float FirstMoveDuration(RandomFunction random);

// Stores the step in the ring and returns the mean of its first 11 slots.
float PushFrameStep(float (&stepRing)[kStepRingSize], int32_t& stepIndex, float step);

// trunc(0.01 / averageStep); 0 while no time has been measured.
int32_t FramesPerSecond(float averageStep);

// The pause state of the base (key P): both set while slowing, `paused` alone while stopped,
// `pauseTransition` alone while starting again.
struct PauseState {
  bool& paused;
  bool& pauseTransition;
};

// Moves the camera for one frame by its type, or eases it through a pause transition.
// CamType 3 starts a fade-out (fadeState +1) at the end of a shot and cuts to a new shot once
// the fade has turned into a fade-in (-1).
void MoveCamera(CameraState& camera, const SceneSettings& settings, float averageStep, PauseState pause,
                int32_t& fadeState, RandomFunction random);

// The eye on its circle: (sin a x distance, height, cos a x distance).
D3DXVECTOR3 CameraEye(const CameraState& camera);

// The point the camera looks at.
inline constexpr float kLookAtHeight = 0.3f;

// Projection (fixed 4:3 aspect), view towards (0, 0.3, 0), and the rotation that turns the
// particle quads towards the eye.
void BuildCameraMatrices(const CameraState& camera, const D3DXVECTOR3& eye, D3DXMATRIX& projection, D3DXMATRIX& view,
                         D3DXMATRIX& billboard);

// One fade step. Returns true when the overlay's alpha is to be set to fadeLevel; false when
// the fade has ended (a finished fade-out turns into a fade-in).
bool StepFade(CameraState& camera, int32_t& fadeState, int32_t& fadeLevel, float step);
