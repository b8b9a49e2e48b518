// A saver whose hooks record the order in which the run cycle calls them, into "events.txt" in
// the current folder. After three frames it shuts the saver down twice and records what the
// shutdowns left. Environment: RECORDER_LOADSCENE=<n> makes LoadScene return n;
// RECORDER_KEEP_FORCED=1 leaves forceWindowed as the base class sets it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "saver_application.h"

namespace {
// Opened lazily by the first Record and kept open for the whole process. The path is relative, so
// it lands in the working folder the test runner chose.
FILE* events = nullptr;

void Record(const char* format, ...) {
  // Mode "w" truncates any earlier events.txt. If the open fails, every record is silently
  // dropped.
  if (events == nullptr) events = std::fopen("events.txt", "w");
  if (events == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(events, format, arguments);
  va_end(arguments);
  std::fputc('\n', events);
  // Flushing after each line keeps the events written so far even if the process is ended on a
  // timeout.
  std::fflush(events);
}

int EnvironmentNumber(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable, or one that is not a number, gives 0, so LoadScene succeeds by default.
  return value != nullptr ? std::atoi(value) : 0;
}

class RecorderSaver : public SaverApplication {
 public:
  void SetDefaults() override {
    Record("SetDefaults");
    // Clearing forceWindowed lets the command-line mode stand. With RECORDER_KEEP_FORCED=1, the
    // test expects /c to report mode=2.
    if (EnvironmentNumber("RECORDER_KEEP_FORCED") == 0) forceWindowed = false;
  }
  int32_t ReadSceneSettings() override {
    Record("ReadSceneSettings");
    return 0;
  }
  int32_t QueryVertexShaderCaps() override {
    Record("QueryVertexShaderCaps mode=%d", static_cast<int>(mode));
    return 0;
  }
  void UpdateMusic() override { Record("UpdateMusic"); }
  void StartMusic() override { Record("StartMusic"); }
  void StopMusic() override { Record("StopMusic"); }
  int32_t SetFixedRenderStates(IDirect3DDevice8* d) override {
    Record("SetFixedRenderStates");
    return SaverApplication::SetFixedRenderStates(d);
  }
  int32_t LoadScene(IDirect3DDevice8* d) override {
    Record("LoadScene device=%d", d != nullptr);
    // Any non-zero value is expected to end the run right after LoadScene, before music or frames.
    return EnvironmentNumber("RECORDER_LOADSCENE");
  }
  int32_t OnSceneLoaded(IDirect3DDevice8*) override {
    Record("OnSceneLoaded");
    return 0;
  }
  int32_t UpdateFrame(IDirect3DDevice8* d, float elapsed) override {
    Record("UpdateFrame elapsed_ok=%d", elapsed >= 0.0f);
    return SaverApplication::UpdateFrame(d, elapsed);
  }
  int32_t RenderFrame(IDirect3DDevice8* d) override {
    ++frames_;
    Record("RenderFrame parity=%d", frameParity);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 64), 1.0f, 0);
    d->Present(nullptr, nullptr, nullptr, nullptr);
    // On the third frame the saver is shut down twice in a row. Each round records which resources
    // are left and whether quit was requested, so the test can check that a second shutdown finds
    // nothing to release.
    if (frames_ == 3) {
      for (int round = 1; round <= 2; ++round) {
        ShutdownSaver();
        Record("Shutdown %d device=%d direct3d=%d password=%d verify=%d quit=%d", round, device != nullptr,
               enumeration.direct3D != nullptr, passwordLibrary != nullptr, verifyPassword != nullptr, quitRequested);
      }
    }
    return 0;
  }
  int32_t OnExit() override {
    Record("OnExit device=%d", device != nullptr);
    return 0;
  }

 private:
  int frames_ = 0;
};

// A global instance, so the hooks' object exists before WinMain runs and for as long as the
// process lives.
RecorderSaver application;
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  application.CreateSaver(instance);
  // Recorded after CreateSaver returns, so every hook it ran appears above this line.
  Record("CreateSaver ready=%d mode=%d window=%d", application.ready, static_cast<int>(application.mode),
         application.mainWindow != nullptr);
  application.RunSaver();
  Record("RunSaver done");
  if (events != nullptr) std::fclose(events);
  return 0;
}
