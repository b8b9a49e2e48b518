// The saver's car and camera settings, their accepted ranges, the car rotation at exit and the
// registry colour encoding. Portable.
#pragma once
#include <cstdint>

inline constexpr int kCarNameSize = 260;

// The current car name and the camera values (distance and height in tenths of a unit).
struct SceneSettings {
  char Car[kCarNameSize];
  int32_t CamHeight;
  int32_t CamDistance;
  int32_t CamType;  // 0 Changeable, 1 Clockwise, 2 AntiClockwise, 3 Static
  int32_t CamSpeed;
  int32_t spare;
};
static_assert(sizeof(SceneSettings) == 280);

enum CameraType : int32_t { kCameraChangeable = 0, kCameraClockwise = 1, kCameraAntiClockwise = 2, kCameraStatic = 3 };

// The defaults: the first car of the built-in list, height 20, distance 70, type 0, speed 30.
const SceneSettings& DefaultSceneSettings();

// Stored camera values: each is taken only inside its range; a type outside 0..3 becomes 0.
void ApplyStoredCamSpeed(SceneSettings& settings, uint32_t value);
void ApplyStoredCamHeight(SceneSettings& settings, uint32_t value);
void ApplyStoredCamDistance(SceneSettings& settings, uint32_t value);
void ApplyStoredCamType(SceneSettings& settings, uint32_t value);

// The index of the car that follows `current` in the built-in list (the last wraps to the
// first; a name not in the list gives the first).
int NextCarIndex(const char* current);

// A registry colour 0x00RRGGBB as red, green, blue (each byte / 255) and the given alpha; the
// top byte plays no part.
void ColourFromRegistry(uint32_t rgb, float alpha, float (&out)[4]);
