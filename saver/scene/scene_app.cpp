// The scene application: construction, per-run defaults, scene settings, exit hook.
#include "scene_app.h"

#include <car_list.h>

#include <cstdlib>
#include <cstring>

#include "app_timer.h"
#include "registry_values.h"

CameraState sceneCamera;

int SceneRandom() { return std::rand(); }

// The first sweep's duration is drawn from the same unseeded generator as the rest of the scene.
void InitCameraMoveDuration() { sceneCamera.moveDuration = FirstMoveDuration(SceneRandom); }

// GetFileAttributesA fails for any path it cannot query, and that also counts as not existing.
bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

namespace {
constexpr char kReinstallText[] = "Please reinstall the program!";
constexpr char kReinstallCaption[] = "Error!!";
// SetDefaults copies these seven values into hudLayout.
constexpr float kHudLayout[kHudLayoutCount] = {0.06375f, 0.047f, 0.79f, 0.69f, 0.92f, 0.01f, 0.01f};
}  // namespace

SceneApp::SceneApp() = default;

SceneApp::~SceneApp() = default;

void SceneApp::SetDefaults() {
  hudColour[0] = 200;
  hudColour[1] = 200;
  hudColour[2] = 0;
  for (int i = 0; i < kHudLayoutCount; ++i) hudLayout[i] = kHudLayout[i];
  forceWindowed = false;
  loggingEnabled = false;
  fadeState = -1;
  fadeLevel = 255;
  sceneSettings = DefaultSceneSettings();
  for (float& step : stepRing) step = 0.0f;
  helpAnimating = true;
  clockAnimating = true;
  pauseTransition = false;
  paused = false;
  // A trackStep of 0 means no key step is pending, so UpdateMusic moves on only when a track ends.
  trackStep = 0;
}

// Stored values override the defaults only when the key opens. The car name is copied only when it
// is non-empty, and the static_assert guarantees that the copy fits. The car record is read in
// either case. A disabled car shows the message and ends the process with status 0. The archives
// are queued last because that step checks carRecord.Enabled.
int32_t SceneApp::ReadSceneSettings() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char car[kPathSize] = {};
    if (ReadRegistryText(key, "Car", car) && car[0] != '\0') {
      static_assert(sizeof(car) <= sizeof(sceneSettings.Car));
      std::memcpy(sceneSettings.Car, car, sizeof(car));
    }
    ApplyStoredCamSpeed(sceneSettings, ReadRegistryDword(key, "CamSpeed"));
    ApplyStoredCamHeight(sceneSettings, ReadRegistryDword(key, "CamHeight"));
    ApplyStoredCamDistance(sceneSettings, ReadRegistryDword(key, "CamDistance"));
    ApplyStoredCamType(sceneSettings, ReadRegistryDword(key, "CamType"));
    RegCloseKey(key);
  }
  ReadCarRecord(sceneSettings.Car, carRecord);
  if (carRecord.Enabled == 0) {
    MessageBoxA(nullptr, kReinstallText, kReinstallCaption, MB_OK);
    std::exit(0);
  }
  AddSceneArchivesToPrepare();
  return 0;
}

void SceneApp::ResetCarName() { sceneSettings = DefaultSceneSettings(); }

LRESULT SceneApp::DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

int32_t SceneApp::OnExit() {
  // The timer is stopped first. The registry is written only when settings.CCar is set, and a key
  // that cannot be created is skipped silently.
  AppTimer(Stop);
  if (settings.CCar == 0) return 0;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return 0;
  }
  // The built-in car that follows the current one is stored, so the next run shows a different
  // car.
  WriteRegistryText(key, "Car", kBuiltInCars[NextCarIndex(sceneSettings.Car)].name);
  RegCloseKey(key);
  return 0;
}
