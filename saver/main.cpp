// The saver program: the one application object and the program entry.
#include <windows.h>

#include "scene_app.h"

// The global texture manager and geometry buffers are made before this object (their tables
// are constant-initialised); the first sweep's duration is drawn right after it.
SceneApp sceneApp;

namespace {
struct CameraStart {
  CameraStart() { InitCameraMoveDuration(); }
} cameraStart;
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  LoadKeyboardLayoutA("00000409", KLF_ACTIVATE);
  sceneApp.CreateSaver(instance);
  sceneApp.RunSaver();
  return 0;
}
