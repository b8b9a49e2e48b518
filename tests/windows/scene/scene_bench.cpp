// Benchmark of the scene: the saver's own application, resources and media, started in Test
// mode in an 800 x 600 window. It reports, in one run, the load time (process start to the
// first scene frame, without the loading picture's fade), the mean time of a scene frame, and
// the mean time of an empty frame (clear and present only) as the baseline. The figures go to
// the file named by HALDEN_BENCH_REPORT. HALDEN_BENCH_FRAMES sets the number of measured frames
// of each kind for a short run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "scene_app.h"

namespace {

constexpr int kWarmUpFrames = 30;
constexpr int kMeasuredFrames = 300;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

int MeasuredFrames() {
  const char* text = std::getenv("HALDEN_BENCH_FRAMES");
  const int frames = text != nullptr ? std::atoi(text) : 0;
  return frames > 0 ? frames : kMeasuredFrames;
}

double Now() {
  LARGE_INTEGER counter;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds since the process was created.
double SecondsSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER a, b;
  a.LowPart = created.dwLowDateTime;
  a.HighPart = created.dwHighDateTime;
  b.LowPart = now.dwLowDateTime;
  b.HighPart = now.dwHighDateTime;
  return static_cast<double>(b.QuadPart - a.QuadPart) / 1e7;
}

class BenchScene : public SceneApp {
 public:
  int32_t DrawLoadingScreen(IDirect3DDevice8* target, uint8_t fade) override {
    const double start = Now();
    const int32_t result = SceneApp::DrawLoadingScreen(target, fade);
    loadingScreenSeconds += Now() - start;
    return result;
  }

  int32_t UpdateFrame(IDirect3DDevice8* target, float elapsed) override {
    if (phase_ == Phase::Empty) return 0;
    return SceneApp::UpdateFrame(target, elapsed);
  }

  int32_t RenderFrame(IDirect3DDevice8* target) override {
    if (frames_ == 0) loadSeconds = SecondsSinceProcessStart() - loadingScreenSeconds;
    if (phase_ == Phase::Scene) {
      SceneApp::RenderFrame(target);
    } else {
      target->BeginScene();
      target->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
      target->EndScene();
      target->Present(nullptr, nullptr, nullptr, nullptr);
    }
    ++frames_;
    if (frames_ == kWarmUpFrames) start_ = Now();
    if (frames_ == kWarmUpFrames + measuredFrames_) {
      const double mean = (Now() - start_) / measuredFrames_;
      frames_ = 1;  // the load time is taken once
      if (phase_ == Phase::Scene) {
        sceneFrameSeconds = mean;
        phase_ = Phase::Empty;
      } else {
        emptyFrameSeconds = mean;
        Report();
        PostMessageA(mainWindow, WM_CLOSE, 0, 0);
        quitRequested = true;
      }
    }
    return 0;
  }

  void Report() const {
    D3DSURFACE_DESC description{};
    IDirect3DSurface8* backBuffer = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
      backBuffer->GetDesc(&description);
      backBuffer->Release();
    }
    const char* path = std::getenv("HALDEN_BENCH_REPORT");
    FILE* out = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (out == nullptr) return;
    std::fprintf(out, "frame size: %u x %u\n", description.Width, description.Height);
    std::fprintf(out, "loading picture fade: %.3f s (left out of the load time)\n", loadingScreenSeconds);
    std::fprintf(out, "load time: %.3f s\n", loadSeconds);
    std::fprintf(out, "scene frame: %.3f ms (%d frames)\n", sceneFrameSeconds * 1000.0, measuredFrames_);
    std::fprintf(out, "empty frame: %.3f ms (%d frames)\n", emptyFrameSeconds * 1000.0, measuredFrames_);
    std::fprintf(out, "ratio scene / empty: %.2f\n", sceneFrameSeconds / emptyFrameSeconds);
    std::fclose(out);
  }

  double loadingScreenSeconds = 0.0;
  double loadSeconds = 0.0;
  double sceneFrameSeconds = 0.0;
  double emptyFrameSeconds = 0.0;

 private:
  enum class Phase { Scene, Empty };
  Phase phase_ = Phase::Scene;
  int measuredFrames_ = MeasuredFrames();
  int frames_ = 0;
  double start_ = 0.0;
};

BenchScene bench;

struct CameraStart {
  CameraStart() { InitCameraMoveDuration(); }
} cameraStart;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  LoadKeyboardLayoutA("00000409", KLF_ACTIVATE);
  bench.CreateSaver(instance);
  // The benchmark's frame size: the test window's client area made 800 x 600.
  if (bench.mainWindow != nullptr) {
    RECT frame = {0, 0, kWidth, kHeight};
    AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongA(bench.mainWindow, GWL_STYLE)), FALSE);
    SetWindowPos(bench.mainWindow, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOMOVE);
  }
  bench.RunSaver();
  return 0;
}
