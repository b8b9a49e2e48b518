// The loading screen, drawn once at device creation and faded out when the scene is loaded,
// and the overlay's glyph and help pictures, all from the embedded media archive 452.
#include <build_values.h>
#include <d3dx8.h>

#include <cstdio>
#include <cstdlib>

#include "app_timer.h"
#include "geometry_buffers.h"
#include "media_preparation.h"
#include "media_resource.h"
#include "saver_application.h"
#include "screen_vertex.h"
#include "texture_manager.h"

namespace {
// The embedded archive that holds the loading picture, the glyph pictures and the help picture.
constexpr unsigned int kOverlayMediaArchive = 452;
constexpr char kLoadingPictureEntry[] = "Notif\\Loader.jpg";
constexpr char kHelpPictureEntry[] = "Notif\\help.JPG";
constexpr char kDigitsFolder[] = "Digits\\";
constexpr char kNotifFolder[] = "Notif\\";
constexpr char kHelpPictureName[] = "help.JPG";
// The order matches the glyph indexes of hud_text.h, so digitTextures[i] is the picture of glyph
// i.
constexpr char kDigitPictureNames[kDigitTextureCount][12] = {"digit_0.JPG", "digit_1.JPG", "digit_2.JPG", "digit_3.JPG",
                                                             "digit_4.JPG", "digit_5.JPG", "digit_6.JPG", "digit_7.JPG",
                                                             "digit_8.JPG", "digit_9.JPG", "digit_t.JPG", "digit_q.JPG",
                                                             "digit_A.JPG", "digit_M.JPG", "digit_P.JPG"};

// The depth and reciprocal w are written once when the quad is made. WriteScreenQuad leaves them
// unchanged on every later draw.
constexpr float kQuadDepth = 0.99f;
constexpr float kQuadReciprocalW = 0.5f;
// The grey level of the loading screen falls by this much per second while fading.
constexpr float kFadePerSecond = 240.0f;
constexpr DWORD kFrameSleepMilliseconds = 20;

}  // namespace

void SaverApplication::AddOverlayArchiveToPrepare() {
  // The archive is handed to mediaPreparation together with its build-time password.
  MemoryArchive archive;
  LoadMediaResource(&archive, kOverlayMediaArchive);
  mediaPreparation.AddArchive(archive, build_values::kPassword452);
}

namespace {

// A picture extracted from the archive; the buffer is the caller's to free.
struct ExtractedPicture {
  // Allocated by the extraction. Each user frees it with std::free once the texture is made.
  unsigned char* data = nullptr;
  uint32_t size = 0;
};

bool ExtractPicture(MemoryArchive& archive, const char* entryName, ExtractedPicture& picture) {
  // Success is only a return value of exactly 1.
  return ExtractArchiveEntry(&picture.data, &picture.size, entryName, &archive, build_values::kPassword452) == 1;
}

// The loading picture, at its own size, else 128 x 128 in 16 bits; null when neither works.
IDirect3DTexture8* CreateLoadingTexture(IDirect3DDevice8* device) {
  MemoryArchive archive;
  LoadMediaResource(&archive, kOverlayMediaArchive);
  ExtractedPicture picture;
  if (!ExtractPicture(archive, kLoadingPictureEntry, picture)) return nullptr;
  IDirect3DTexture8* texture = nullptr;
  // The first try keeps the picture's own size and format. The fallback asks for 128 × 128 in
  // R5G6B5.
  if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, picture.data, picture.size, 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                                 D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                 &texture))) {
    texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, picture.data, picture.size, 128, 128, 0, 0, D3DFMT_R5G6B5,
                                                   D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                   &texture))) {
      texture = nullptr;
    }
  }
  // Freed whether or not a texture was made.
  std::free(picture.data);
  return texture;
}
}  // namespace

int32_t SaverApplication::DrawLoadingScreen(IDirect3DDevice8* target, uint8_t fade) {
  log.WriteLine("Load Not_table_alpha texture complete");

  // Reset to -1 so a new slot is taken rather than an earlier one reused.
  hudQuad = -1;
  geometryBuffers.CreateVertexBuffer(hudQuad, kScreenVertexFormat, 4);
  if (auto* vertices = static_cast<ScreenVertex*>(geometryBuffers.Lock(hudQuad))) {
    // Positions start at zero. WriteScreenQuad fills them before each draw, in the same strip
    // order as its corners.
    vertices[0] = ScreenVertex(0, 0, kQuadDepth, kQuadReciprocalW, 0, 1, 0xFFFFFFFF);
    vertices[1] = ScreenVertex(0, 0, kQuadDepth, kQuadReciprocalW, 0, 0, 0xFFFFFFFF);
    vertices[2] = ScreenVertex(0, 0, kQuadDepth, kQuadReciprocalW, 1, 1, 0xFFFFFFFF);
    vertices[3] = ScreenVertex(0, 0, kQuadDepth, kQuadReciprocalW, 1, 0, 0xFFFFFFFF);
    geometryBuffers.Unlock(hudQuad);
  }

  // May be null. The quad is then drawn with no texture bound.
  IDirect3DTexture8* picture = CreateLoadingTexture(target);
  log.WriteLine("Load Loading Texture complete.");

  int level = 255;
  float fadingLevel = 255.0f;
  // The timer is started and reset here, so the fade counts from this point.
  AppTimer(Start);
  AppTimer(Reset);
  for (;;) {
    if (fade != 0) {
      float elapsed = AppTimer(ElapsedTime);
      if (elapsed < 0.0f) elapsed = 0.0f;
      fadingLevel -= kFadePerSecond * elapsed;
      if (fadingLevel < -1.0f) fadingLevel = -1.0f;  // keeps the conversion below in range
      // This tests the level of the previous frame, so the loop ends once a frame at level 4 or
      // below has been drawn.
      if (level <= 4) break;
      level = static_cast<int>(fadingLevel);
    }
    // Without fade, level stays 255, so one frame is drawn and the loop ends below.
    if (level < 3 || level > 255) break;

    // Only the depth buffer is cleared; the quad covers the whole viewport.
    target->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    target->BeginScene();
    target->SetRenderState(D3DRS_ZENABLE, FALSE);
    // The level is repeated in red, green and blue; for example, level 128 gives 0xFF808080.
    const D3DCOLOR grey = 0xFF000000u + static_cast<D3DCOLOR>(level & 0xFF) * 0x010101u;
    geometryBuffers.WriteScreenQuad(hudQuad, 0, 0, 1, 1, grey, 0, 0, 1, 1);
    geometryBuffers.SetStream(0, hudQuad);
    target->SetTexture(0, picture);
    target->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    target->SetRenderState(D3DRS_ZENABLE, TRUE);
    target->EndScene();
    // Toggled once per presented frame.
    frameParity = 1 - frameParity;
    target->Present(nullptr, nullptr, nullptr, nullptr);
    Sleep(kFrameSleepMilliseconds);
    if (fade == 0) break;
  }

  log.WriteLine("Draw Loading Screen complete.");
  if (picture != nullptr) {
    // The texture is unbound before release, so the device holds no pointer to it.
    target->SetTexture(0, nullptr);
    picture->Release();
  }
  log.WriteLine("Unload Loading Data complete.");
  log.WriteLine("");
  return 0;
}

int32_t SaverApplication::LoadDigitTextures(IDirect3DDevice8*) {
  MemoryArchive archive;
  LoadMediaResource(&archive, kOverlayMediaArchive);
  // A missing entry is skipped and leaves digitTextures[i] as it was.
  for (int i = 0; i < kDigitTextureCount; ++i) {
    char entryName[32];
    // For example, "Digits\\digit_0.JPG".
    std::snprintf(entryName, sizeof entryName, "%s%s", kDigitsFolder, kDigitPictureNames[i]);
    ExtractedPicture picture;
    if (!ExtractPicture(archive, entryName, picture)) continue;
    digitTextures[i] = textureManager.LoadFromMemory(picture.data, picture.size, kDigitPictureNames[i], kDigitsFolder);
    std::free(picture.data);
  }
  log.WriteLine("Load Digit textures complete");

  ExtractedPicture help;
  if (ExtractPicture(archive, kHelpPictureEntry, help)) {
    helpTexture = textureManager.LoadFromMemory(help.data, help.size, kHelpPictureName, kNotifFolder);
    std::free(help.data);
  }
  return 0;
}
