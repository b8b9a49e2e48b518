// Benchmark of the scene: the saver's own application, resources and media, started in Test
// mode in an 800 x 600 window. In one run it reports
//   - the load time (process start to the first scene frame, without the loading picture's
//     fade) and where it goes: the steps of the start-up as the run passes them, then each step
//     of the scene loading done again on its own (archive extraction, picture decoding and
//     texture upload, C3D reading, smoothing and vertex buffers, shader assembly);
//   - the mean time of a scene frame and of an empty frame (clear and present only);
//   - the cost of each pass (a frame with that pass alone, less a frame with the frame update
//     alone), and the Direct3D calls and state changes of a frame.
// The figures go to the file named by HALDEN_BENCH_REPORT.
// With HALDEN_BENCH_STILL=<file> it instead renders one still frame (Static camera held, smoke
// as loaded, no fade, no overlay) over and over and writes it to <file> as a PPM picture; with
// HALDEN_BENCH_STILL_ANGLE=<radians> the held camera stands at that angle, 7 units away and 1.2
// high, instead of at its first shot.
#include <windows.h>

#include <build_values.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "app_timer.h"
#include "c3d_reader.h"
#include "car_shader_text.h"
#include "counting_device.h"
#include "frame_states.h"
#include "d3dx8/image.h"
#include "geometry_buffers.h"
#include "media_resource.h"
#include "scene_app.h"
#include "texture_manager.h"
#include "bench_clock.h"

namespace {

using bench_clock::Now;
using bench_clock::SecondsSinceProcessStart;

// Scene and Empty phases render this many frames before timing starts, so the first frames after
// loading or after a phase change are not measured; the frame-part phases use kPassWarmUpFrames
// instead.
constexpr int kWarmUpFrames = 30;
constexpr int kDefaultMeasuredFrames = 300;
constexpr int kPassWarmUpFrames = 10;
// In still mode the frame is rendered this many times as usual, then once more with capture on.
constexpr int kShotFrames = 20;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Frames measured of each kind: 300, or HALDEN_BENCH_FRAMES for a short run; each frame part
// is measured over half as many.
int MeasuredFrames() {
  // std::atoi gives 0 for text that is not a number, so "abc", "0" or "-5" all fall back to 300,
  // while "50" gives 50 frames per whole phase.
  const char* text = std::getenv("HALDEN_BENCH_FRAMES");
  const int frames = text != nullptr ? std::atoi(text) : 0;
  return frames > 0 ? frames : kDefaultMeasuredFrames;
}
// Computed during static initialisation, before WinMain runs, so the variable is read once per
// process.
const int kMeasuredFrames = MeasuredFrames();
// Half the measured frames, never less than one: 300 gives 150, 7 gives 3 and 1 gives 1 rather
// than 0, which would otherwise divide by zero in RenderFrame.
const int kPassMeasuredFrames = kMeasuredFrames / 2 > 0 ? kMeasuredFrames / 2 : 1;

// The phases of the run, in order: the whole scene, the empty frame, then one frame part at a
// time on top of the frame update.
enum class Phase { Scene, Empty, Update, Mirror, Map, Flares, Smoke, Car, Fade, Overlay, Done };
// The names follow the Phase values from Mirror to Overlay in order; Report pairs kPassNames[i]
// with phases_[Mirror + i], so both lists must change together and kPassCount must equal their
// length.
constexpr const char* kPassNames[] = {"mirror pass", "map", "flares", "smoke", "car", "fade", "overlay"};
constexpr int kPassCount = 7;

// Frames are also timed in batches of this many (or of all the frames measured, when fewer):
// the best batch is the figure least disturbed by other work on the machine.
constexpr int kBatchFrames = 30;
// For 150 measured frames batches hold 30 frames (5 batches); for 20 measured frames the single
// batch is all 20; for 50 only one batch of 30 completes and the last 20 frames are in no batch.
int BatchFrames(int measured) { return measured < kBatchFrames ? measured : kBatchFrames; }

// One per phase, stored in phases_ at the index of its Phase value.
struct PhaseFigures {
  // Mean over every measured frame of the phase, with the warm-up left out.
  double frameSeconds = 0.0;
  double bestBatchSeconds = 0.0;  // per frame, in the fastest batch
  DeviceCallCounts counts;        // per frame
};

// Where the scene loading goes, measured by doing each step again on its own.
struct LoadSteps {
  double mapArchive = 0, carFileRead = 0, carArchive = 0, effectsArchive = 0;  // extraction
  double textureExtract = 0;                                                   // the model textures' entries
  double decode = 0, textureCreate = 0;  // picture decoding; decoding + upload together
  int pictures = 0;
  // c3dTotal times the whole ReadC3dModel call, callbacks included; Report subtracts
  // callbacksInC3d to leave the reader alone.
  double c3dTotal = 0, writeVertices = 0, buffers = 0;  // ReadC3dModel; smoothing; buffers
  double callbacksInC3d = 0;                            // texture work inside ReadC3dModel
  double shaderAssembly = 0, shaderCreate = 0;
  // Index 0 is the map and index 1 the car, as chosen in TimingBuilder::AddMesh.
  size_t vertices[2] = {}, distinctVertices[2] = {};  // map, car: written, and distinct per mesh
  // The overlay's pictures of archive 452 as the texture manager makes them.
  double overlayExtract = 0, overlayDecode = 0, overlayTextures = 0;
  int overlayPictures = 0;
  // D3DFMT_UNKNOWN lets D3DX take the format from the picture file itself.
  D3DFORMAT overlayFormat = D3DFMT_UNKNOWN;
};

// Resets the archive's offset before each extraction, so entries can be read from one archive
// repeatedly in any order. A return of 1 counts as success; the entry is copied and its buffer
// freed, and on failure bytes is left empty, which callers treat as a missing entry. The time
// returned includes the copy.
double Extract(MemoryArchive& archive, const char* name, const char* password, std::vector<uint8_t>& bytes) {
  const double start = Now();
  unsigned char* data = nullptr;
  uint32_t size = 0;
  archive.offset = 0;
  if (ExtractArchiveEntry(&data, &size, name, &archive, password) == 1) {
    bytes.assign(data, data + size);
    std::free(data);
  } else {
    bytes.clear();
  }
  return Now() - start;
}

// Decodes a picture and makes its texture, as the loaders do; the texture is released again.
void TimePicture(IDirect3DDevice8* device, const std::vector<uint8_t>& bytes, bool cube, LoadSteps& steps) {
  // A missing entry adds no time and is not counted in pictures.
  if (bytes.empty()) return;
  double start = Now();
  // The decoded image is only timed and then discarded.
  d3dx8::Image image;
  d3dx8::DecodeImage(bytes.data(), bytes.size(), image);
  steps.decode += Now() - start;
  start = Now();
  // Only the effects archive's map.dds is passed as a cube texture.
  if (cube) {
    IDirect3DCubeTexture8* texture = nullptr;
    if (SUCCEEDED(
            D3DXCreateCubeTextureFromFileInMemory(device, bytes.data(), static_cast<UINT>(bytes.size()), &texture)))
      texture->Release();
  } else {
    IDirect3DTexture8* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemory(device, bytes.data(), static_cast<UINT>(bytes.size()), &texture)))
      texture->Release();
  }
  // The D3DX call decodes the picture again on its own, so this figure includes a second decode;
  // Report subtracts decode to estimate the upload alone.
  steps.textureCreate += Now() - start;
  ++steps.pictures;
}

// Reads a model as C3dModel::Load does, timing the reader, the textures it names, the vertex
// writing (the car's smoothing) and the vertex buffers apart.
class TimingBuilder : public C3dModelBuilder {
 public:
  // Holds references to the archive and steps, so both must outlive the builder; TimeModel keeps
  // all three on its stack for the one ReadC3dModel call.
  TimingBuilder(IDirect3DDevice8* device, MemoryArchive& archive, const char* password, bool car, LoadSteps& steps)
      : device_(device), archive_(archive), password_(password), car_(car), steps_(steps) {}

  bool LoadTexture(int, int, const char* name, int sharedFrom) override {
    // A non-negative sharedFrom means no picture is loaded here, so no extraction or creation time
    // is recorded.
    if (sharedFrom >= 0) return true;
    const double start = Now();
    std::vector<uint8_t> bytes;
    // Textures come from the same archive as the model; Extract resets its offset, so the reader's
    // earlier extraction does not interfere.
    steps_.textureExtract += Extract(archive_, name, password_, bytes);
    TimePicture(device_, bytes, false, steps_);
    // The whole callback is added so Report can subtract it from c3dTotal.
    steps_.callbacksInC3d += Now() - start;
    return true;
  }
  void MaterialsRead(int) override {}
  bool AddMesh(const C3dMeshInfo&, const C3dMeshGeometry& geometry) override {
    const double start = Now();
    // The vertex layout, and so the byte size per vertex, depends on whether a car or a map is
    // being read.
    const size_t vertexSize = car_ ? sizeof(CarVertex) : sizeof(MapVertex);
    std::vector<uint8_t> vertices(geometry.VertexCount() * vertexSize);
    if (car_) {
      geometry.WriteCar(reinterpret_cast<CarVertex*>(vertices.data()));
    } else {
      geometry.WriteMap(reinterpret_cast<MapVertex*>(vertices.data()));
    }
    // The timestamp separates vertex writing from the buffer work that follows.
    const double written = Now();
    steps_.writeVertices += written - start;
    // The set is per mesh, so a vertex repeated in two meshes counts as distinct in each; vertices
    // are equal only when all their bytes are equal.
    std::unordered_set<std::string> distinct;
    for (size_t i = 0; i < vertices.size(); i += vertexSize) {
      distinct.emplace(reinterpret_cast<const char*>(vertices.data() + i), vertexSize);
    }
    // Written and distinct counts accumulate over all meshes of the map or of the car.
    steps_.vertices[car_ ? 1 : 0] += geometry.VertexCount();
    steps_.distinctVertices[car_ ? 1 : 0] += distinct.size();
    IDirect3DVertexBuffer8* buffer = nullptr;
    const UINT length = static_cast<UINT>(vertices.size());
    // Car and map buffers are made with different usage, vertex format and pool, so each model's
    // creation cost is measured with its own settings.
    const HRESULT made =
        car_ ? device_->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, kCarVertexFvf, D3DPOOL_MANAGED, &buffer)
             : device_->CreateVertexBuffer(length, 0, kMapVertexFvf, D3DPOOL_DEFAULT, &buffer);
    if (SUCCEEDED(made)) {
      BYTE* target = nullptr;
      // The whole buffer is locked and filled with one copy; if creation or locking fails, no copy
      // happens but the time is still recorded.
      if (SUCCEEDED(buffer->Lock(0, length, &target, 0))) {
        std::memcpy(target, vertices.data(), length);
        buffer->Unlock();
      }
      // Released at once: only the cost of making and filling the buffer is kept.
      buffer->Release();
    }
    // Measured from the end of vertex writing.
    steps_.buffers += Now() - written;
    steps_.callbacksInC3d += Now() - start;
    return true;
  }

 private:
  IDirect3DDevice8* device_;
  MemoryArchive& archive_;
  const char* password_;
  bool car_;
  LoadSteps& steps_;
};

// Reads one model through TimingBuilder and adds the reader's full time, callbacks included, to
// c3dTotal.
void TimeModel(IDirect3DDevice8* device, MemoryArchive& archive, const char* password, const std::vector<uint8_t>& file,
               bool car, LoadSteps& steps) {
  // Zero-initialised material slots for the reader; nothing reads them afterwards.
  C3dMaterial materials[kC3dMaterialSlots] = {};
  // Fixed colour values passed to the reader; only the time of the read is used.
  const C3dCarColours colours = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.2f, 0.2f, 0.2f, 0.5f}};
  TimingBuilder builder(device, archive, password, car, steps);
  const double start = Now();
  ReadC3dModel(file.data(), file.size(), car ? kC3dCar : kC3dMap, colours, materials, builder);
  steps.c3dTotal += Now() - start;
}

// Returns true only when the whole file was read; the caller ignores the result, and if the file
// cannot be opened bytes keeps its earlier contents.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // With no high-part pointer only the low 32 bits of the size are returned.
  const DWORD length = GetFileSize(file, nullptr);
  bytes.resize(length);
  DWORD got = 0;
  const bool read = ::ReadFile(file, bytes.data(), length, &got, nullptr) && got == length;
  CloseHandle(file);
  return read;
}

// Writes a frame as a binary PPM picture.
bool WritePpm(const char* path, const CapturedFrame& frame) {
  // Binary mode keeps Windows from turning bytes equal to '\n' into "\r\n", which would corrupt
  // the pixel data.
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return false;
  // P6 header: width, height and a maximum sample value of 255, followed directly by the rows.
  std::fprintf(out, "P6\n%u %u\n255\n", frame.width, frame.height);
  // One row buffer is filled and written for each line of the picture, top to bottom.
  std::vector<uint8_t> row(static_cast<size_t>(frame.width) * 3);
  for (UINT y = 0; y < frame.height; ++y) {
    for (UINT x = 0; x < frame.width; ++x) {
      // Each 32-bit pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top
      // byte is dropped, so 0xFF336699 becomes the bytes 0x33, 0x66, 0x99.
      const uint32_t pixel = frame.pixels[static_cast<size_t>(y) * frame.width + x];
      row[x * 3] = static_cast<uint8_t>(pixel >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(pixel >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(pixel);
    }
    std::fwrite(row.data(), 1, row.size(), out);
  }
  // The fclose result also reports write errors that happen when the buffered rows are flushed.
  return std::fclose(out) == 0;
}

// Each override records a timestamp around its base call, so Report can split the start-up into
// the spans between these calls; RenderFrame then drives the measured phases in order.
class BenchScene : public SceneApp {
 public:
  void SetDefaults() override {
    // Taken before the base call, so the settings span starts at the beginning of SetDefaults.
    createStart_ = SecondsSinceProcessStart();
    SceneApp::SetDefaults();
  }

  int32_t ReadSceneSettings() override {
    const int32_t result = SceneApp::ReadSceneSettings();
    settingsDone_ = SecondsSinceProcessStart();
    return result;
  }

  int32_t QueryVertexShaderCaps() override {
    // Taken before the base call; Report treats this moment as the end of the Direct3D and device
    // catalog span.
    catalogDone_ = SecondsSinceProcessStart();
    return SceneApp::QueryVertexShaderCaps();
  }

  int32_t SetFixedRenderStates(IDirect3DDevice8* target) override {
    // Only the first call is recorded, so later calls do not move the end of device creation.
    if (deviceDone_ == 0.0) deviceDone_ = SecondsSinceProcessStart();
    return SceneApp::SetFixedRenderStates(target);
  }

  int32_t DrawLoadingScreen(IDirect3DDevice8* target, uint8_t fade) override {
    const double start = Now();
    const int32_t result = SceneApp::DrawLoadingScreen(target, fade);
    const double seconds = Now() - start;
    // Every draw of the loading screen is added here, so the load time can leave all of them out.
    loadingScreenSeconds += seconds;
    // Fade 0 is taken as the loading picture itself; any other fade counts as fading, and
    // fadeSeconds_ keeps only the most recent such call.
    if (fade == 0) {
      loadingPictureSeconds_ = seconds;
      loadingPictureDone_ = SecondsSinceProcessStart();
    } else {
      fadeSeconds_ = seconds;
    }
    return result;
  }

  int32_t LoadScene(IDirect3DDevice8* target) override {
    // From here on every call of the scene, the overlay and the frame goes through the
    // counting double.
    counter_ = new CountingDevice(target);
    // Pointing the device, the geometry buffers and the texture manager at the wrapper before
    // loading means that scene loading and every later frame are counted.
    device = counter_;
    geometryBuffers.device = counter_;
    textureManager.device = counter_;
    loadSceneStart_ = SecondsSinceProcessStart();
    // Loading-screen draws made inside LoadScene are removed from its time: a 2.0 s LoadScene with
    // 0.5 s of fading gives 1.5 s.
    const double loadingBefore = loadingScreenSeconds;
    const int32_t result = SceneApp::LoadScene(counter_);
    loadSceneSeconds_ = SecondsSinceProcessStart() - loadSceneStart_ - (loadingScreenSeconds - loadingBefore);
    return result;
  }

  // The still frame's settings are the run's own: they are not written back.
  void ReadShotSettings() {
    settingsWritten = true;
    settings.ShowTime = 0;
    settings.ShowFPS = 0;
    settings.ShowHelp = 0;
    // Clock and help animations and the pause transition are turned off, so nothing moves between
    // the rendered frames.
    clockAnimating = false;
    helpAnimating = false;
    sceneSettings.CamType = kCameraStatic;
    paused = true;  // held: the camera stays at its first shot
    pauseTransition = false;
    if (const char* angle = std::getenv("HALDEN_BENCH_STILL_ANGLE")) {
      // std::atof gives 0 for text that is not a number, so a bad value puts the camera at angle
      // 0.
      sceneCamera.cameraAngle = static_cast<float>(std::atof(angle));
      sceneCamera.cameraDistance = 7.0f;
      sceneCamera.cameraHeight = 1.2f;
    }
  }

  void StartMusic() override {
    const double start = Now();
    SceneApp::StartMusic();
    musicSeconds_ = Now() - start;
    musicDone_ = SecondsSinceProcessStart();
    // Applied after music starts and before the first frame, so the first frame already uses the
    // still settings; this only happens in still mode.
    if (shotPath_ != nullptr) ReadShotSettings();
  }

  int32_t UpdateFrame(IDirect3DDevice8* target, float elapsed) override {
    // Empty and Done frames skip the update entirely, so the Empty phase measures clear and
    // present alone and the Update phase adds only the update.
    if (phase_ == Phase::Empty || phase_ == Phase::Done) return 0;
    if (shotPath_ != nullptr) {
      // The smoke pool is copied once, at the first update after loading.
      if (!smokeSaved_) {
        smokeAtLoad_ = static_cast<const ParticlePool&>(smoke);
        smokeSaved_ = true;
      }
      SceneApp::UpdateFrame(target, elapsed);
      // The saved pool is restored after every update, so the smoke stays as it was loaded while
      // the rest of the update still runs.
      static_cast<ParticlePool&>(smoke) = smokeAtLoad_;
      // Zero fade state keeps the fade out of the still frame; 0 is returned whatever the base
      // update returned.
      fadeState = 0;
      return 0;
    }
    return SceneApp::UpdateFrame(target, elapsed);
  }

  int32_t RenderFrame(IDirect3DDevice8* target) override {
    // The first frame is taken apart from the phases: it ends the load time, and since frames_
    // becomes 1 it counts as the first Scene warm-up frame.
    if (firstFrameDone_ == 0.0) {
      if (shotPath_ == nullptr) {
        SceneApp::RenderFrame(target);
      } else {
        RenderShot(target);
      }
      firstFrameDone_ = SecondsSinceProcessStart();
      // Time since process start less every loading-screen draw: a first frame at 3.2 s with 0.7 s
      // of loading screen gives 2.5 s.
      loadSeconds = firstFrameDone_ - loadingScreenSeconds;
      ++frames_;
      return 0;
    }
    // Still mode stays out of the phases and only counts shot frames.
    if (shotPath_ != nullptr) return RenderShot(target);
    if (phase_ == Phase::Scene) {
      SceneApp::RenderFrame(target);
    } else {
      // As in the scene's frame, the states go through frameStates.
      frameStates.Begin(target);
      target->BeginScene();
      target->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
      // Relies on the enum order: Empty and Update draw nothing, and every phase from Mirror on
      // draws its own part.
      if (phase_ >= Phase::Mirror) DrawPass(target, phase_);
      frameStates.End();
      target->EndScene();
      target->Present(nullptr, nullptr, nullptr, nullptr);
    }
    ++frames_;
    const bool wholePhase = phase_ == Phase::Scene || phase_ == Phase::Empty;
    const int warmUp = wholePhase ? kWarmUpFrames : kPassWarmUpFrames;
    const int measured = wholePhase ? kMeasuredFrames : kPassMeasuredFrames;
    // Timing, the batch clock and the call counts all start when the warm-up ends.
    if (frames_ == warmUp) {
      start_ = Now();
      batchStart_ = start_;
      bestBatch_ = 1e9;
      countsAtStart_ = counter_->counts;
    } else if (frames_ > warmUp && (frames_ - warmUp) % BatchFrames(measured) == 0) {
      const double now = Now();
      if (now - batchStart_ < bestBatch_) bestBatch_ = now - batchStart_;
      batchStart_ = now;
    }
    // At the end of the phase, frames_ is reset so the next phase runs its own warm-up before
    // timing starts.
    if (frames_ == warmUp + measured) {
      PhaseFigures& figures = phases_[static_cast<int>(phase_)];
      figures.frameSeconds = (Now() - start_) / measured;
      figures.bestBatchSeconds = bestBatch_ / BatchFrames(measured);
      figures.counts = PerFrame(countsAtStart_, counter_->counts, measured);
      frames_ = 0;
      phase_ = static_cast<Phase>(static_cast<int>(phase_) + 1);
      // After the Overlay phase the load steps are timed again, the report is written and the
      // window is asked to close.
      if (phase_ == Phase::Done) {
        TimeLoadSteps();
        Report();
        PostMessageA(mainWindow, WM_CLOSE, 0, 0);
        quitRequested = true;
      }
    }
    return 0;
  }

  // Public so WinMain can set the timestamps and the still path before the saver runs.
  double loadingScreenSeconds = 0.0;
  double loadSeconds = 0.0;
  double winMainStart = 0.0;
  double runStart = 0.0;
  const char* shotPath_ = nullptr;

 private:
  // Averages each counter over the frames between the warm-up snapshot and the end of the phase.
  static DeviceCallCounts PerFrame(const DeviceCallCounts& a, const DeviceCallCounts& b, int frames) {
    DeviceCallCounts c;
    c.calls = (b.calls - a.calls) / frames;
    c.stateCalls = (b.stateCalls - a.stateCalls) / frames;
    c.redundantCalls = (b.redundantCalls - a.redundantCalls) / frames;
    c.draws = (b.draws - a.draws) / frames;
    c.primitives = (b.primitives - a.primitives) / frames;
    return c;
  }

  int32_t RenderShot(IDirect3DDevice8* target) {
    SceneApp::RenderFrame(target);
    // The capture happens only on frame 20; earlier frames let the scene settle under the held
    // settings.
    if (++shotFrames_ == kShotFrames) {
      // The frame again, read back before it is presented.
      counter_->captureBeforePresent = true;
      SceneApp::RenderFrame(target);
      const bool written = WritePpm(shotPath_, counter_->captured);
      const char* path = std::getenv("HALDEN_BENCH_REPORT");
      // In still mode the report holds only this line, and it is left unwritten when
      // HALDEN_BENCH_REPORT is unset.
      if (FILE* out = path != nullptr ? std::fopen(path, "w") : nullptr) {
        std::fprintf(out, "still frame: %u x %u %s\n", counter_->captured.width, counter_->captured.height,
                     written ? "written" : "not written");
        std::fclose(out);
      }
      PostMessageA(mainWindow, WM_CLOSE, 0, 0);
      quitRequested = true;
    }
    return 0;
  }

  // One part of the frame, with the states the frame render sets before it.
  void DrawPass(IDirect3DDevice8* target, Phase pass) {
    // Combines the car's world matrix with the given view and the projection, transposes it as
    // vertex shader constants expect, and stores it in the four registers starting at 4.
    auto clip = [&](const D3DXMATRIX& viewOfPass) {
      D3DXMATRIX product;
      D3DXMatrixMultiply(&product, &carModel.world, &viewOfPass);
      D3DXMatrixMultiply(&product, &product, &projection);
      D3DXMATRIX transposed;
      D3DXMatrixTranspose(&transposed, &product);
      frameStates.SetVertexShaderConstant(target, 4, &transposed, 4);
    };
    // Restores the normal view and the culling and blending states that the mirror pass changes,
    // so each pass is measured from the same starting point.
    auto normalPassStates = [&] {
      frameStates.SetTransform(target, D3DTS_VIEW, view);
      frameStates.SetRenderState(target, D3DRS_CULLMODE, D3DCULL_CW);
      frameStates.SetRenderState(target, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      frameStates.SetRenderState(target, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      frameStates.SetRenderState(target, D3DRS_ALPHABLENDENABLE, TRUE);
    };
    switch (pass) {
      case Phase::Mirror: {
        D3DXPLANE floor;
        const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        // The floor plane through the origin with an upward normal, that is the plane y = 0.
        D3DXPlaneFromPointNormal(&floor, &origin, &up);
        D3DXMATRIX reflection;
        D3DXMatrixReflect(&reflection, &floor);
        D3DXMATRIX mirroredView;
        // The reflection is applied before the view, so the map and car are drawn mirrored below
        // the floor.
        D3DXMatrixMultiply(&mirroredView, &reflection, &view);
        frameStates.SetTransform(target, D3DTS_VIEW, mirroredView);
        frameStates.SetRenderState(target, D3DRS_AMBIENT, 0xFFFFFFFF);
        // Mirroring flips triangle winding, so culling is reversed for this pass.
        frameStates.SetRenderState(target, D3DRS_CULLMODE, D3DCULL_CCW);
        mapModel.DrawRest(nullptr, 0);
        mapModel.DrawFirst(nullptr, 0);
        clip(mirroredView);
        carModel.DrawFirst(cubeTexture, carShader);
        carModel.DrawRest(cubeTexture, carShader);
        break;
      }
      case Phase::Map:
        normalPassStates();
        mapModel.DrawRest(nullptr, 0);
        mapModel.DrawFirst(nullptr, 0);
        break;
      case Phase::Flares:
        normalPassStates();
        DrawFlares(target);
        break;
      case Phase::Smoke:
        normalPassStates();
        DrawSmoke(target);
        break;
      case Phase::Car:
        normalPassStates();
        clip(view);
        carModel.DrawFirst(cubeTexture, carShader);
        carModel.DrawRest(cubeTexture, carShader);
        // The pass ends by clearing stage 1's texture and setting culling back to CCW.
        frameStates.SetTexture(target, 1, nullptr);
        frameStates.SetRenderState(target, D3DRS_CULLMODE, D3DCULL_CCW);
        break;
      case Phase::Fade:
        normalPassStates();
        DrawFadeOverlay(target);
        break;
      case Phase::Overlay:
        // The overlay is drawn without the normal pass states.
        DrawHudOverlay(target);
        break;
      default:
        break;
    }
  }

  // The steps of LoadScene, each done again on its own with the run's device and media.
  void TimeLoadSteps() {
    // Uses the wrapped device, so the repeated load steps bypass the counting double.
    IDirect3DDevice8* target = counter_->inner();
    std::vector<uint8_t> bytes;

    // The overlay's glyphs and help picture, in the format the texture manager asks for.
    MemoryArchive overlay;
    LoadMediaResource(&overlay, 452);
    // The compressed format is used only when it is both supported and enabled; otherwise each
    // picture keeps its own format.
    const bool compressed = textureManager.compressionSupported && textureManager.compressionEnabled;
    steps_.overlayFormat = compressed ? textureManager.compressedFormat : D3DFMT_UNKNOWN;
    // Sixteen overlay pictures: a missing entry still adds its extraction time but is neither
    // decoded nor counted.
    const char* glyphs[] = {"Digits\\digit_0.JPG", "Digits\\digit_1.JPG", "Digits\\digit_2.JPG", "Digits\\digit_3.JPG",
                            "Digits\\digit_4.JPG", "Digits\\digit_5.JPG", "Digits\\digit_6.JPG", "Digits\\digit_7.JPG",
                            "Digits\\digit_8.JPG", "Digits\\digit_9.JPG", "Digits\\digit_t.JPG", "Digits\\digit_q.JPG",
                            "Digits\\digit_A.JPG", "Digits\\digit_M.JPG", "Digits\\digit_P.JPG", "Notif\\help.JPG"};
    for (const char* name : glyphs) {
      steps_.overlayExtract += Extract(overlay, name, build_values::kPassword452, bytes);
      if (bytes.empty()) continue;
      double start = Now();
      d3dx8::Image image;
      d3dx8::DecodeImage(bytes.data(), bytes.size(), image);
      steps_.overlayDecode += Now() - start;
      start = Now();
      IDirect3DTexture8* texture = nullptr;
      // Sizes and mip levels come from the file, and the texture goes to the managed pool in the
      // chosen format.
      if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(target, bytes.data(), static_cast<UINT>(bytes.size()), 0, 0, 0,
                                                        0, steps_.overlayFormat, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                        D3DX_DEFAULT, 0, nullptr, nullptr, &texture))) {
        texture->Release();
      }
      steps_.overlayTextures += Now() - start;
      ++steps_.overlayPictures;
    }

    MemoryArchive map;
    LoadMediaResource(&map, 473);
    // bytes now holds map.c3d, which TimeModel reads; the model's textures are extracted from the
    // same archive.
    steps_.mapArchive = Extract(map, "map.c3d", build_values::kPassword473, bytes);
    TimeModel(target, map, build_values::kPassword473, bytes, false, steps_);

    double start = Now();
    std::vector<uint8_t> carFile;
    // The car archive comes from the car file on disk rather than from a resource; failure to read
    // it is not checked here.
    ReadWholeFile(carRecord.Path, carFile);
    steps_.carFileRead = Now() - start;
    MemoryArchive car;
    // The archive points into carFile's buffer, so carFile must live until the car has been read.
    car.data = carFile.data();
    car.size = static_cast<uint32_t>(carFile.size());
    car.offset = 0;
    steps_.carArchive = Extract(car, "car.c3d", build_values::kPasswordCars, bytes);
    TimeModel(target, car, build_values::kPasswordCars, bytes, true, steps_);

    MemoryArchive effects;
    LoadMediaResource(&effects, 453);
    const char* names[] = {"Texture\\smoke.png", "Texture\\map.dds", "Texture\\flare.tga"};
    for (const char* name : names) {
      steps_.effectsArchive += Extract(effects, name, build_values::kPassword453, bytes);
      // Only map.dds is made as a cube texture; the other two are plain textures.
      TimePicture(target, bytes, std::strcmp(name, "Texture\\map.dds") == 0, steps_);
    }

    start = Now();
    ID3DXBuffer* code = nullptr;
    const HRESULT assembled = D3DXAssembleShader(kCarShaderText, kCarShaderTextLength, 0, nullptr, &code, nullptr);
    steps_.shaderAssembly = Now() - start;
    if (SUCCEEDED(assembled)) {
      // The shader is created from this declaration and deleted at once, so only creation time is
      // kept; if assembly failed, shaderCreate stays 0.
      static constexpr DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                              D3DVSD_REG(3, D3DVSDT_FLOAT3), D3DVSD_REG(7, D3DVSDT_FLOAT2),
                                              D3DVSD_END()};
      start = Now();
      DWORD shader = 0;
      if (SUCCEEDED(
              target->CreateVertexShader(declaration, static_cast<const DWORD*>(code->GetBufferPointer()), &shader, 0)))
        target->DeleteVertexShader(shader);
      steps_.shaderCreate = Now() - start;
      code->Release();
    }
  }

  void Report() const {
    D3DSURFACE_DESC description{};
    IDirect3DSurface8* backBuffer = nullptr;
    // The frame size comes from the device's back buffer; it stays 0 x 0 if the query fails.
    if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
      backBuffer->GetDesc(&description);
      backBuffer->Release();
    }
    const char* path = std::getenv("HALDEN_BENCH_REPORT");
    FILE* out = path != nullptr ? std::fopen(path, "w") : nullptr;
    // Without HALDEN_BENCH_REPORT, or if the file cannot be opened, nothing is written.
    if (out == nullptr) return;
    const auto ms = [](double seconds) { return seconds * 1000.0; };
    std::fprintf(out, "frame size: %u x %u\n", description.Width, description.Height);
    std::fprintf(out, "load time: %.3f s\n", loadSeconds);
    std::fprintf(out, "loading picture fade: %.3f s (left out of the load time)\n", fadeSeconds_);
    std::fprintf(out, "\nload, as the run passed it (ms)\n");
    // Each span runs between two timestamps taken by the overrides, so consecutive spans meet end
    // to end except for the loading picture, which is left out.
    std::fprintf(out, "  process start to WinMain                      %8.1f\n", ms(winMainStart));
    std::fprintf(out, "  settings and the car list                     %8.1f\n", ms(settingsDone_ - createStart_));
    std::fprintf(out, "  Direct3D and the device catalog               %8.1f\n", ms(catalogDone_ - settingsDone_));
    std::fprintf(out, "  monitors and windows                          %8.1f\n", ms(runStart - catalogDone_));
    std::fprintf(out, "  device creation                               %8.1f\n", ms(deviceDone_ - runStart));
    std::fprintf(out, "  loading picture (decoded and drawn once)      %8.1f (left out)\n", ms(loadingPictureSeconds_));
    std::fprintf(out, "  clock glyphs and help picture                 %8.1f\n",
                 ms(loadSceneStart_ - loadingPictureDone_));
    std::fprintf(out, "  scene loading (without the fade)              %8.1f\n", ms(loadSceneSeconds_));
    std::fprintf(out, "  music start                                   %8.1f\n", ms(musicSeconds_));
    std::fprintf(out, "  first frame                                   %8.1f\n", ms(firstFrameDone_ - musicDone_));
    std::fprintf(out, "\noverlay pictures, again on their own (ms; %d pictures, texture format %#lx)\n",
                 steps_.overlayPictures, static_cast<unsigned long>(steps_.overlayFormat));
    std::fprintf(out, "  extraction                                    %8.1f\n", ms(steps_.overlayExtract));
    std::fprintf(out, "  picture decoding                              %8.1f\n", ms(steps_.overlayDecode));
    std::fprintf(out, "  texture creation (decoding included)          %8.1f\n", ms(steps_.overlayTextures));
    std::fprintf(out, "\nscene loading, each step again on its own (ms)\n");
    std::fprintf(out, "  map archive: map.c3d extraction               %8.1f\n", ms(steps_.mapArchive));
    std::fprintf(out, "  car file read                                 %8.1f\n", ms(steps_.carFileRead));
    std::fprintf(out, "  car archive: car.c3d extraction               %8.1f\n", ms(steps_.carArchive));
    std::fprintf(out, "  model textures' extraction (both archives)    %8.1f\n", ms(steps_.textureExtract));
    std::fprintf(out, "  effects archive: three pictures' extraction   %8.1f\n", ms(steps_.effectsArchive));
    std::fprintf(out, "  picture decoding (%2d pictures)                %8.1f\n", steps_.pictures, ms(steps_.decode));
    std::fprintf(out, "  texture creation and upload                   %8.1f\n",
                 ms(steps_.textureCreate - steps_.decode));
    std::fprintf(out, "  C3D reading (map and car)                     %8.1f\n",
                 ms(steps_.c3dTotal - steps_.callbacksInC3d));
    std::fprintf(out, "  vertex writing and the car's smoothing        %8.1f\n", ms(steps_.writeVertices));
    std::fprintf(out, "  vertex buffers                                %8.1f\n", ms(steps_.buffers));
    std::fprintf(out, "  (vertices: map %zu, %zu distinct within their meshes; car %zu, %zu distinct)\n",
                 steps_.vertices[0], steps_.distinctVertices[0], steps_.vertices[1], steps_.distinctVertices[1]);
    std::fprintf(out, "  shader assembly                               %8.1f\n", ms(steps_.shaderAssembly));
    std::fprintf(out, "  shader creation                               %8.1f\n", ms(steps_.shaderCreate));

    const PhaseFigures& scene = phases_[static_cast<int>(Phase::Scene)];
    const PhaseFigures& empty = phases_[static_cast<int>(Phase::Empty)];
    const PhaseFigures& update = phases_[static_cast<int>(Phase::Update)];
    std::fprintf(out, "\nscene frame: %.3f ms (%d frames)\n", ms(scene.frameSeconds), kMeasuredFrames);
    std::fprintf(out, "empty frame: %.3f ms (%d frames)\n", ms(empty.frameSeconds), kMeasuredFrames);
    // Both ratios show how much the scene adds to a bare clear-and-present frame.
    std::fprintf(out, "ratio scene / empty: %.2f\n", scene.frameSeconds / empty.frameSeconds);
    std::fprintf(out, "best batch of %d frames: scene %.3f ms, empty %.3f ms, ratio %.2f\n",
                 BatchFrames(kMeasuredFrames), ms(scene.bestBatchSeconds), ms(empty.bestBatchSeconds),
                 scene.bestBatchSeconds / empty.bestBatchSeconds);
    std::fprintf(out,
                 "\nframe parts (ms; the best batch of frames with the part alone less that of frames with the\n"
                 "update alone; calls, state calls, redundant ones and draws per frame likewise)\n");
    std::fprintf(out, "  %-12s %8s %7s %7s %9s %6s\n", "part", "ms", "calls", "states", "redundant", "draws");
    std::fprintf(out, "  %-12s %8.3f %7llu %7llu %9llu %6llu\n", "frame update",
                 ms(update.bestBatchSeconds - empty.bestBatchSeconds),
                 static_cast<unsigned long long>(update.counts.calls - empty.counts.calls),
                 static_cast<unsigned long long>(update.counts.stateCalls - empty.counts.stateCalls),
                 static_cast<unsigned long long>(update.counts.redundantCalls - empty.counts.redundantCalls),
                 static_cast<unsigned long long>(update.counts.draws - empty.counts.draws));
    // The sum of the update and all the parts is printed beside the scene less empty frame, to
    // compare the split with the whole.
    double sum = update.bestBatchSeconds - empty.bestBatchSeconds;
    for (int i = 0; i < kPassCount; ++i) {
      // Indexed from Mirror, relying on the parts following it in the enum in the order of
      // kPassNames.
      const PhaseFigures& pass = phases_[static_cast<int>(Phase::Mirror) + i];
      sum += pass.bestBatchSeconds - update.bestBatchSeconds;
      std::fprintf(out, "  %-12s %8.3f %7llu %7llu %9llu %6llu\n", kPassNames[i],
                   ms(pass.bestBatchSeconds - update.bestBatchSeconds),
                   static_cast<unsigned long long>(pass.counts.calls - update.counts.calls),
                   static_cast<unsigned long long>(pass.counts.stateCalls - update.counts.stateCalls),
                   static_cast<unsigned long long>(pass.counts.redundantCalls - update.counts.redundantCalls),
                   static_cast<unsigned long long>(pass.counts.draws - update.counts.draws));
    }
    std::fprintf(out, "  %-12s %8.3f (the scene frame less the empty frame, best batches: %.3f)\n", "sum", ms(sum),
                 ms(scene.bestBatchSeconds - empty.bestBatchSeconds));
    std::fprintf(
        out,
        "\nDirect3D calls per scene frame: %llu (state calls %llu, of which redundant %llu; draws %llu, "
        "primitives %llu)\n",
        static_cast<unsigned long long>(scene.counts.calls), static_cast<unsigned long long>(scene.counts.stateCalls),
        static_cast<unsigned long long>(scene.counts.redundantCalls),
        static_cast<unsigned long long>(scene.counts.draws), static_cast<unsigned long long>(scene.counts.primitives));
    std::fclose(out);
  }

  CountingDevice* counter_ = nullptr;
  Phase phase_ = Phase::Scene;
  // Ten entries, one per phase before Done.
  PhaseFigures phases_[static_cast<int>(Phase::Done)];
  DeviceCallCounts countsAtStart_;
  LoadSteps steps_;
  int frames_ = 0;
  int shotFrames_ = 0;
  double start_ = 0.0;
  double batchStart_ = 0.0;
  double bestBatch_ = 0.0;
  double createStart_ = 0.0, settingsDone_ = 0.0, catalogDone_ = 0.0, deviceDone_ = 0.0;
  double loadingPictureSeconds_ = 0.0, loadingPictureDone_ = 0.0, fadeSeconds_ = 0.0;
  double loadSceneStart_ = 0.0, loadSceneSeconds_ = 0.0;
  double musicSeconds_ = 0.0, musicDone_ = 0.0, firstFrameDone_ = 0.0;
  // Smoke as it was at the first update, restored after each update in still mode.
  ParticlePool smokeAtLoad_{};
  bool smokeSaved_ = false;
};

// Global, so it is constructed before WinMain and the overrides see the saver's whole run.
BenchScene bench;

struct CameraStart {
  // Constructed after bench in this file, during static initialisation, so the camera move
  // duration is set up before WinMain.
  CameraStart() { InitCameraMoveDuration(); }
} cameraStart;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Taken first, so the span from process start to WinMain does not include any of the saver's
  // work.
  bench.winMainStart = SecondsSinceProcessStart();
  // Read before the saver is created, because StartMusic and the frames check it during the run.
  bench.shotPath_ = std::getenv("HALDEN_BENCH_STILL");
  LoadKeyboardLayoutA("00000409", KLF_ACTIVATE);
  bench.CreateSaver(instance);
  // The benchmark's frame size: the test window's client area made 800 x 600.
  if (bench.mainWindow != nullptr) {
    // AdjustWindowRect enlarges the rectangle by the window style's borders and caption, so the
    // client area, not the outer window, becomes 800 x 600.
    RECT frame = {0, 0, kWidth, kHeight};
    AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongA(bench.mainWindow, GWL_STYLE)), FALSE);
    // The window keeps its position and order in the stack; only its size changes.
    SetWindowPos(bench.mainWindow, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOMOVE);
  }
  // Taken after the resize: it ends the monitors and windows span and starts device creation.
  bench.runStart = SecondsSinceProcessStart();
  // RunSaver returns once the window closes, after the report or the still frame has been written;
  // the exit code is 0 either way.
  bench.RunSaver();
  return 0;
}
