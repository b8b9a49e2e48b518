// Scene loading: the map and the car, the textures, the particle systems, the fade overlay and
// the car's vertex shader; the device hooks that set fixed states and query the shader caps.
#include <build_values.h>

#include <cstdlib>

#include "app_timer.h"
#include "car_shader_text.h"
#include "media_preparation.h"
#include "media_resource.h"
#include "scene_app.h"
#include "whole_file.h"

namespace {

// AddSceneArchivesToPrepare and the loaders load the same resources by these ids, so the
// preparation reads exactly what the loading reads.
constexpr unsigned kMapArchiveId = 473;
constexpr unsigned kEffectsArchiveId = 453;
// Every car failure returns this value, and LoadScene passes it on unchanged.
constexpr int32_t kCarNotLoaded = 125;
// This colour is written into the overlay's four vertices when the overlay is created, before any
// fade level is set.
constexpr uint32_t kFadeColourAtCreation = 0xC8000000u;

// The car shader's inputs: position v0, normal v3, texture coordinates v7 from stream 0.
constexpr DWORD kCarShaderDeclaration[] = {
    D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_FLOAT3), D3DVSD_REG(7, D3DVSDT_FLOAT2),
    D3DVSD_END(),
};

// An extracted entry, freed when it goes out of scope.
struct HeapBytes {
  unsigned char* data = nullptr;
  uint32_t size = 0;
  ~HeapBytes() { Free(); }
  void Free() {
    std::free(data);
    data = nullptr;
    size = 0;
  }
  // The previous entry is freed first, so one object can be reused for several entries. Only a
  // result of 1 counts as success.
  bool Extract(const char* name, MemoryArchive* archive, const char* password) {
    Free();
    return ExtractArchiveEntry(&data, &size, name, archive, password) == 1;
  }
};

}  // namespace

// One archive object is reused for the map and then the effects. The car file is added by its
// path, and only for an enabled car.
void SceneApp::AddSceneArchivesToPrepare() {
  MemoryArchive archive;
  LoadMediaResource(&archive, kMapArchiveId);
  mediaPreparation.AddArchive(archive, build_values::kPassword473);
  if (carRecord.Enabled != 0) mediaPreparation.AddArchiveFile(carRecord.Path, build_values::kPasswordCars);
  LoadMediaResource(&archive, kEffectsArchiveId);
  mediaPreparation.AddArchive(archive, build_values::kPassword453);
}

// Only the result of the call is returned. The caps of adapter 0's HAL device are read and then
// dropped.
int32_t SceneApp::QueryVertexShaderCaps() {
  if (enumeration.direct3D == nullptr) return E_FAIL;
  D3DCAPS8 caps;
  return enumeration.direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
}

// These states are set on the device directly rather than through frameStates: alpha blend
// factors, depth test and writes, and linear filtering on stages 0 and 1.
int32_t SceneApp::SetFixedRenderStates(IDirect3DDevice8* target) {
  target->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  target->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  target->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  target->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  for (DWORD stage = 0; stage < 2; ++stage) {
    target->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    target->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  }
  return 0;
}

// The order is required because CreateParticles uses the smoke and flare textures that LoadEffects
// makes. A failed fade overlay is ignored. The timer restarts last, so the first frame's elapsed
// time does not include loading.
int32_t SceneApp::LoadScene(IDirect3DDevice8* target) {
  MemoryArchive mapArchive;
  LoadMediaResource(&mapArchive, kMapArchiveId);
  if (mapModel.Load(&mapArchive, build_values::kPassword473, "map.c3d", target, kC3dMap) != 0) {
    log.WriteLine("Cannot load map!");
    return E_FAIL;
  }
  log.WriteLine("Map loaded!");

  const int32_t car = LoadCar(target);
  if (car != 0) return car;
  const int32_t effects = LoadEffects(target);
  if (effects != 0) return effects;
  CreateParticles(target);
  CreateFadeOverlay(target);
  if (CreateCarShader(target) != 0) return E_FAIL;
  DrawPreparationFrame(target);
  DrawLoadingScreen(target, 1);
  RestartTimer();
  return 0;
}

int32_t SceneApp::LoadCar(IDirect3DDevice8* target) {
  if (carRecord.Enabled == 0) {
    log.WriteLine("Current car is not enabled!");
    return kCarNotLoaded;
  }
  log.WriteLine("Current car enabled!");
  // The archive points into carFile's bytes, which stay alive until carModel.Load has returned.
  FileBytes carFile;
  if (!ReadWholeFile(carRecord.Path, carFile)) {
    log.WriteLine("Cannot read car file!");
    return kCarNotLoaded;
  }
  MemoryArchive carArchive;
  carArchive.data = carFile.data();
  carArchive.size = carFile.size();
  carArchive.offset = 0;
  ColourFromRegistry(carRecord.Color, 1.0f, carModel.bodyColour);
  // Transparency is scaled from 0..255 to 0..1; for example, 128 gives 0.502.
  ColourFromRegistry(carRecord.WColor, static_cast<float>(carRecord.Transp / 255.0), carModel.windowColour);
  if (carModel.Load(&carArchive, build_values::kPasswordCars, "car.c3d", target, kC3dCar) != 0) {
    log.WriteLine("Cannot create car!");
    return kCarNotLoaded;
  }
  log.WriteLine("Car created!");
  return 0;
}

int32_t SceneApp::LoadEffects(IDirect3DDevice8* target) {
  MemoryArchive effects;
  LoadMediaResource(&effects, kEffectsArchiveId);
  const char* password = build_values::kPassword453;
  HeapBytes image;
  // A missing smoke or flare texture is fatal. A failed cube texture is only logged and left null,
  // and loading goes on.
  if (!image.Extract("Texture\\smoke.png", &effects, password)) return E_FAIL;
  HRESULT created = D3DXCreateTextureFromFileInMemory(target, image.data, image.size, &smokeTexture);
  // Each image's bytes are freed as soon as its texture has been made from them.
  image.Free();
  if (FAILED(created)) {
    log.WriteLine("Cannot create smoke.png");
    return E_FAIL;
  }
  if (!image.Extract("Texture\\map.dds", &effects, password)) {
    log.WriteLine("Cannot extract cube texture!");
    return E_FAIL;
  }
  created = D3DXCreateCubeTextureFromFileInMemory(target, image.data, image.size, &cubeTexture);
  image.Free();
  if (FAILED(created)) {
    cubeTexture = nullptr;
    log.WriteLine("Cannot create Cube texture!");
  }
  if (!image.Extract("Texture\\flare.tga", &effects, password)) return E_FAIL;
  created = D3DXCreateTextureFromFileInMemory(target, image.data, image.size, &flareTexture);
  image.Free();
  if (FAILED(created)) {
    log.WriteLine("Cannot create flare.tga");
    return E_FAIL;
  }
  return 0;
}

void SceneApp::CreateParticles(IDirect3DDevice8* target) {
  smoke.count = 40;
  // fadeRate and the colours are set after Create, because Reset inside it sets fadeRate to 1 and
  // the colour to white. No texture file is named, so the texture is assigned here.
  smoke.Create(target, nullptr, 0.0f);
  smoke.emitterPosition = D3DXVECTOR3(3.95f, 0.75f, 6.55f);
  smoke.baseAlpha = 200;
  smoke.texture = smokeTexture;
  smoke.fadeRate = 120;
  for (int i = 0; i < 40; ++i) {
    const float r1 = RandomUnit(SceneRandom);
    const float r2 = RandomUnit(SceneRandom);
    const float r3 = RandomUnit(SceneRandom);
    // Each smoke particle starts at its own random age, so the column does not restart all at
    // once.
    smoke.Emit(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(r1 * 0.4f - 0.2f, r2 + 1.0f, 0.0f), 1.0f, r3);
  }

  flare.count = 1;
  flare.Create(target, nullptr, 0.0f);
  flare.emitterPosition = D3DXVECTOR3(-7.8f, 2.5f, -4.0f);
  flare.baseAlpha = 60;
  flare.colourRed = 231;
  flare.colourGreen = 227;
  flare.colourBlue = 130;
  flare.texture = flareTexture;
  // A zero velocity gives speed 0, so the flare's alpha stays at 60 and it never restarts.
  // Update(0.02) brings its age to 0.52 and its size to 6 + 6·0.52·4 = 18.48.
  flare.Emit(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 6.0f, 0.5f);
  flare.Update(0.02f);
}

int32_t SceneApp::CreateFadeOverlay(IDirect3DDevice8* target) {
  // Without the overlay the scene runs without fades.
  IDirect3DVertexBuffer8* buffer = nullptr;
  // If this fails, fadeOverlay stays null and LoadScene ignores the error.
  if (FAILED(target->CreateVertexBuffer(4 * sizeof(FadeVertex), D3DUSAGE_WRITEONLY, kFadeVertexFvf, D3DPOOL_MANAGED,
                                        &buffer))) {
    return E_FAIL;
  }
  D3DDISPLAYMODE mode{};
  target->GetDisplayMode(&mode);
  const float width = static_cast<float>(mode.Width);
  const float height = static_cast<float>(mode.Height);
  BYTE* bytes = nullptr;
  // On a failed lock the buffer is released, so fadeOverlay is never set to a buffer without
  // vertices.
  if (FAILED(buffer->Lock(0, 4 * sizeof(FadeVertex), &bytes, 0))) {
    buffer->Release();
    return E_FAIL;
  }
  FadeVertex* vertices = reinterpret_cast<FadeVertex*>(bytes);
  // The quad covers the whole display mode in screen coordinates with rhw 1, with its corners
  // ordered bottom-left, top-left, top-right, bottom-right.
  vertices[0] = {0.0f, height, 0.0f, 1.0f, kFadeColourAtCreation};
  vertices[1] = {0.0f, 0.0f, 0.0f, 1.0f, kFadeColourAtCreation};
  vertices[2] = {width, 0.0f, 0.0f, 1.0f, kFadeColourAtCreation};
  vertices[3] = {width, height, 0.0f, 1.0f, kFadeColourAtCreation};
  buffer->Unlock();
  fadeOverlay = buffer;
  return 0;
}

int32_t SceneApp::OnSceneLoaded(IDirect3DDevice8*) { return 0; }

int32_t SceneApp::CreateCarShader(IDirect3DDevice8* target) {
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  // The shader text is assembled with no flags. Any error buffer is released on both paths.
  if (FAILED(D3DXAssembleShader(kCarShaderText, kCarShaderTextLength, 0, nullptr, &code, &errors))) {
    if (errors != nullptr) errors->Release();
    return E_FAIL;
  }
  const HRESULT created = target->CreateVertexShader(
      kCarShaderDeclaration, static_cast<const DWORD*>(code->GetBufferPointer()), &carShader, 0);
  code->Release();
  if (errors != nullptr) errors->Release();
  if (FAILED(created)) {
    // carShader is set back to 0 so that a failed creation leaves no handle.
    carShader = 0;
    return E_FAIL;
  }
  return 0;
}

void SceneApp::RestartTimer() {
  // The timer is started and then reset, so timing counts from the end of loading.
  AppTimer(Start);
  AppTimer(Reset);
}
