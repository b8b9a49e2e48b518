// The saver's one application object: the scene supplied through the base class's hooks.
#pragma once
#include <d3dx8.h>

#include <cstdint>

#include "c3d_model.h"
#include "camera_motion.h"
#include "music_player.h"
#include "particle_system.h"
#include "saver_application.h"
#include "saver_settings.h"
#include "scene_settings.h"
#include "sound_manager.h"

// The full-screen quad that darkens the frame during a fade: x, y, z, rhw, colour.
struct FadeVertex {
  float x, y, z, rhw;
  uint32_t colour;
};
static_assert(sizeof(FadeVertex) == 20);
inline constexpr DWORD kFadeVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
inline constexpr int kLampCount = 8;
extern const D3DXVECTOR3 kLampPositions[kLampCount];

class SceneApp : public SaverApplication {
 public:
  SceneApp();
  ~SceneApp() override;

  void SetDefaults() override;
  int32_t ReadSceneSettings() override;
  void ReservedHook2() override {}
  void ResetCarName() override;
  LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void ReservedHook7(uint32_t) override {}
  void UpdateMusic() override;
  void StartMusic() override;
  void StopMusic() override;
  int32_t QueryVertexShaderCaps() override;
  int32_t SetFixedRenderStates(IDirect3DDevice8* device) override;
  int32_t LoadScene(IDirect3DDevice8* device) override;
  int32_t OnSceneLoaded(IDirect3DDevice8* device) override;
  int32_t UpdateFrame(IDirect3DDevice8* device, float elapsedMilliseconds) override;
  int32_t RenderFrame(IDirect3DDevice8* device) override;
  int32_t OnExit() override;

  virtual int32_t UpdateFade(IDirect3DDevice8* device, float step);
  virtual int32_t DrawFadeOverlay(IDirect3DDevice8* device);
  virtual int32_t DrawSmoke(IDirect3DDevice8* device);
  virtual int32_t DrawFlares(IDirect3DDevice8* device);
  virtual int32_t CreateCarShader(IDirect3DDevice8* device);
  virtual int32_t SetShaderConstants(IDirect3DDevice8* device);

  void RestartTimer();
  // Adds the archives LoadScene reads (the map, the car file, the effects) to the media
  // prepared ahead of the loading, in the order it reads them.
  void AddSceneArchivesToPrepare();
  // The mirror and normal passes of a frame, between its clear and its fade overlay.
  void DrawScenePasses(IDirect3DDevice8* device);
  // The driver makes the programs for a frame's states, and uploads the textures and buffers
  // it draws, at their first draw. This draws the passes of a frame once into the back buffer
  // before the loading picture fades, so that this work is done while the picture fades, not
  // in the first frame. The fade's frames clear the depth buffer and cover the whole back buffer,
  // and the device's states are put back as they were, so nothing of this draw is ever seen.
  void DrawPreparationFrame(IDirect3DDevice8* device);

  // Members, in declaration order.
  CarRecord carRecord{};
  D3DXMATRIX projection{};
  D3DXMATRIX view{};
  D3DXMATRIX billboard{};
  float stepRing[kStepRingSize] = {};
  int32_t stepIndex = 0;
  DWORD carShader = 0;
  C3dModel mapModel;
  C3dModel carModel;
  ParticleSystem smoke{};
  ParticleSystem flare{};
  IDirect3DTexture8* smokeTexture = nullptr;
  IDirect3DTexture8* flareTexture = nullptr;
  IDirect3DCubeTexture8* cubeTexture = nullptr;
  IDirect3DVertexBuffer8* fadeOverlay = nullptr;
  D3DXVECTOR3 eye{};
  int32_t fadeState = 0;
  int32_t fadeLevel = 0;
  SceneSettings sceneSettings{};
  SoundManager soundManager;
  uint32_t musicStream = 0;
  uint8_t musicLoaded = 0;
  char trackPaths[kMaxTracks][kTrackPathSize] = {};
  uint8_t trackPlayed[kMaxTracks] = {};
  int32_t trackCount = 0;
  int32_t currentTrack = 0;

 private:
  // True once StartMusic has opened the audio library in this run.
  bool musicStarted = false;
  // Writes the fade level into the overlay's four vertices (black with that alpha).
  void WriteFadeColour(uint32_t colour);
  int32_t CreateFadeOverlay(IDirect3DDevice8* device);
  int32_t LoadCar(IDirect3DDevice8* device);
  int32_t LoadEffects(IDirect3DDevice8* device);
  void CreateParticles(IDirect3DDevice8* device);
};

// The camera's state for the process.
extern CameraState sceneCamera;
// The random numbers of the scene: the C library's generator, never seeded.
int SceneRandom();
// Draws the first sweep's duration; runs once, right after the application object is made.
void InitCameraMoveDuration();
// True when the path names an existing file or folder.
bool FileExists(const char* path);
