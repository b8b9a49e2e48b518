// The saver's car and camera settings.
#include "scene_settings.h"

#include <car_list.h>

#include <cstring>

namespace {
SceneSettings MakeDefaults() {
  SceneSettings defaults{};
  // This check keeps the memcpy below inside the Car field at compile time.
  static_assert(sizeof(kBuiltInCars[0].name) <= sizeof(defaults.Car));
  std::memcpy(defaults.Car, kBuiltInCars[0].name, sizeof(kBuiltInCars[0].name));
  defaults.CamHeight = 20;
  defaults.CamDistance = 70;
  defaults.CamType = kCameraChangeable;
  defaults.CamSpeed = 30;
  defaults.spare = 0;
  return defaults;
}
}  // namespace

const SceneSettings& DefaultSceneSettings() {
  // A function-local static is built once, on the first call, and later calls return the same
  // object.
  static const SceneSettings defaults = MakeDefaults();
  return defaults;
}

void ApplyStoredCamSpeed(SceneSettings& settings, uint32_t value) {
  // Values outside the range leave the setting unchanged: 4 or 71 keeps the old speed, 5 or 70 is
  // taken.
  if (value >= 5 && value <= 70) settings.CamSpeed = static_cast<int32_t>(value);
}

void ApplyStoredCamHeight(SceneSettings& settings, uint32_t value) {
  if (value >= 17 && value <= 32) settings.CamHeight = static_cast<int32_t>(value);
}

void ApplyStoredCamDistance(SceneSettings& settings, uint32_t value) {
  if (value >= 50 && value <= 75) settings.CamDistance = static_cast<int32_t>(value);
}

void ApplyStoredCamType(SceneSettings& settings, uint32_t value) {
  const int32_t type = static_cast<int32_t>(value);
  // Read as signed, a stored 0xFFFFFFFF becomes -1 and falls back to kCameraChangeable, like 4
  // does.
  settings.CamType = type > kCameraStatic || type < 0 ? kCameraChangeable : type;
}

int NextCarIndex(const char* current) {
  // Starting past the end makes a name that is not found wrap to 0 below.
  int index = kBuiltInCarCount;
  for (int i = 0; i < kBuiltInCarCount; ++i) {
    if (std::strncmp(kBuiltInCars[i].name, current, kCarNameSize) == 0) {
      index = i;
      break;
    }
  }
  ++index;
  // The last car, at index N-1, becomes N and wraps to 0; a name that is not found gives N+1,
  // which also wraps to 0.
  return index >= kBuiltInCarCount ? 0 : index;
}

void ColourFromRegistry(uint32_t rgb, float alpha, float (&out)[4]) {
  // For example, 0x00FF8000 gives 1.0, 128/255 ≈ 0.502 and 0.0.
  out[0] = static_cast<float>(((rgb >> 16) & 0xFF) / 255.0);
  out[1] = static_cast<float>(((rgb >> 8) & 0xFF) / 255.0);
  out[2] = static_cast<float>((rgb & 0xFF) / 255.0);
  out[3] = alpha;
}
