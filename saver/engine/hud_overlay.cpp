// The overlay over every frame: the clock, the frame counter and the sliding help picture.
#include <time.h>

#include "frame_states.h"
#include "geometry_buffers.h"
#include "hud_text.h"
#include "saver_application.h"
#include "texture_manager.h"

namespace {
// Indexes into hudLayout. Glyph sizes and positions are fractions of the viewport, as
// WriteScreenQuad takes them.
enum HudLayoutValue {
  kGlyphHeight = 0,
  kGlyphWidth = 1,
  kAdvanceFactor = 2,
  kClockX = 3,
  kClockY = 4,
  kCounterX = 5,
  kCounterY = 6,
};

// The shadow quad shares the glyph's top-left corner, so being 7% larger it extends to the right
// and downward.
constexpr float kShadowScale = 1.07f;
// A width of 0.3 matches the slide range -0.3 .. 0 of StepHelpSlide, so at -0.3 the picture lies
// just beyond the left edge.
constexpr float kHelpPictureY = 0.8f;
constexpr float kHelpPictureWidth = 0.3f;
constexpr float kHelpPictureHeight = 0.2f;

D3DCOLOR Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  // Each channel is masked to 8 bits, so out-of-range values wrap rather than spill into the next
  // channel.
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// Draws two triangles from vertex 0 of whatever stream is set. DrawHudOverlayAt binds hudQuad
// before any call.
void DrawQuad(IDirect3DDevice8* device) { frameStates.DrawPrimitive(device, D3DPT_TRIANGLESTRIP, 0, 2); }

// Draws a string of glyphs from (x, y): per glyph a shadow pass that darkens behind it and a
// face pass that adds it, weighted by the face colour's alpha.
void DrawGlyphString(IDirect3DDevice8* device, const SaverApplication& app, const int* glyphs, int count, float x,
                     float y, D3DCOLOR shadow, D3DCOLOR face) {
  const float width = app.hudLayout[kGlyphWidth];
  const float height = app.hudLayout[kGlyphHeight];
  // For example, width 0.02 with factor 1.5 gives an advance of 0.03, so slot 3 starts at x +
  // 0.09.
  const float advance = width * app.hudLayout[kAdvanceFactor];
  for (int slot = 0; slot < count; ++slot) {
    const int glyph = glyphs[slot];
    // Empty or unknown slots are skipped, but later slots keep their position, so an empty slot
    // leaves a gap.
    if (glyph < 0 || glyph >= kDigitTextureCount) continue;
    const float left = x + static_cast<float>(slot) * advance;
    textureManager.Bind(0, app.digitTextures[glyph]);
    // Shadow pass: the destination is scaled by one minus the source colour, which darkens the
    // frame behind the glyph.
    frameStates.SetRenderState(device, D3DRS_SRCBLEND, D3DBLEND_ZERO);
    frameStates.SetRenderState(device, D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    geometryBuffers.WriteScreenQuad(app.hudQuad, left, y, width * kShadowScale, height * kShadowScale, shadow, 0, 0, 1,
                                    1);
    DrawQuad(device);
    // Face pass: the source is added on top, scaled by its alpha.
    frameStates.SetRenderState(device, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    frameStates.SetRenderState(device, D3DRS_DESTBLEND, D3DBLEND_ONE);
    geometryBuffers.WriteScreenQuad(app.hudQuad, left, y, width, height, face, 0, 0, 1, 1);
    DrawQuad(device);
  }
}
}  // namespace

int32_t SaverApplication::DrawHudOverlay(IDirect3DDevice8* target) {
  char time[16] = {};
  // _strtime writes "HH:MM:SS" plus a terminator, nine bytes, which fits the 16-byte buffer.
  _strtime(time);
  return DrawHudOverlayAt(target, time);
}

int32_t SaverApplication::DrawHudOverlayAt(IDirect3DDevice8* target, const char* time) {
  frameStates.SetRenderState(target, D3DRS_ZENABLE, FALSE);
  frameStates.SetRenderState(target, D3DRS_ALPHABLENDENABLE, TRUE);
  frameStates.SetTexture(target, 0, nullptr);
  frameStates.SetTextureStageState(target, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  frameStates.SetTextureStageState(target, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  frameStates.SetTextureStageState(target, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // The face pass is weighted by the glyph's alpha times the diffuse alpha, so the clock fades.
  DWORD alphaOperation = D3DTOP_SELECTARG1;
  DWORD alphaArgument1 = D3DTA_TEXTURE;
  DWORD alphaArgument2 = D3DTA_CURRENT;
  // The device's current alpha stage settings are read straight from the device and restored at
  // the end, so later drawing keeps them.
  target->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOperation);
  target->GetTextureStageState(0, D3DTSS_ALPHAARG1, &alphaArgument1);
  target->GetTextureStageState(0, D3DTSS_ALPHAARG2, &alphaArgument2);
  frameStates.SetTextureStageState(target, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  frameStates.SetTextureStageState(target, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  frameStates.SetTextureStageState(target, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  // The stream is bound once. Every quad below rewrites the same four vertices of hudQuad before
  // its draw.
  geometryBuffers.SetStream(0, hudQuad);

  // The fade runs before ShowTime is tested, because at the end of a fade-out it clears ShowTime
  // and the clock stops being drawn that frame.
  StepClockFade(hudAnimation, averageStep, clockAnimating, settings.ShowTime);
  if (settings.ShowTime != 0) {
    // clockAlpha is truncated, for example 127.6 to 127. Shadow and face share this colour, so
    // both fade together.
    const D3DCOLOR colour = Argb(static_cast<uint32_t>(static_cast<int>(hudAnimation.clockAlpha)), hudColour[0],
                                 hudColour[1], hudColour[2]);
    int glyphs[kClockSlots];
    const bool twentyFourHour = settings.DigClock_24H != 0;
    const int count = BuildClockGlyphs(time, twentyFourHour, glyphs);
    float x = hudLayout[kClockX];
    // A 12-hour string has two more slots, so it starts two advances further left.
    if (!twentyFourHour) x -= 2.0f * hudLayout[kGlyphWidth] * hudLayout[kAdvanceFactor];
    DrawGlyphString(target, *this, glyphs, count, x, hudLayout[kClockY], colour, colour);
  }

  if (settings.ShowFPS != 0) {
    int glyphs[kCounterSlots];
    const int count = BuildCounterGlyphs(framesPerSecond, glyphs);
    // The counter's shadow is white, so behind each glyph the frame is darkened by the glyph's own
    // colour.
    DrawGlyphString(target, *this, glyphs, count, hudLayout[kCounterX], hudLayout[kCounterY], 0xFFFFFFFF,
                    Argb(255, hudColour[0], hudColour[1], hudColour[2]));
  }

  StepHelpSlide(hudAnimation, averageStep, helpAnimating, settings.ShowHelp);
  // The help picture is also drawn while it animates, so a slide-in shows before ShowHelp is set
  // and a slide-out stays visible until StepHelpSlide clears it.
  if (settings.ShowHelp != 0 || helpAnimating) {
    // x runs from -0.3 to 0, so the 0.3-wide picture slides in from the left edge.
    geometryBuffers.WriteScreenQuad(hudQuad, hudAnimation.helpPictureX, kHelpPictureY, kHelpPictureWidth,
                                    kHelpPictureHeight, 0xFFFFFFFF, 0, 0, 1, 1);
    frameStates.SetRenderState(target, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    frameStates.SetRenderState(target, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    textureManager.Bind(0, helpTexture);
    DrawQuad(target);
  }

  // Depth and blending are set to fixed values here, not to what they were before the overlay.
  frameStates.SetRenderState(target, D3DRS_ZENABLE, TRUE);
  frameStates.SetRenderState(target, D3DRS_ALPHABLENDENABLE, FALSE);
  frameStates.SetTextureStageState(target, 0, D3DTSS_ALPHAOP, alphaOperation);
  frameStates.SetTextureStageState(target, 0, D3DTSS_ALPHAARG1, alphaArgument1);
  frameStates.SetTextureStageState(target, 0, D3DTSS_ALPHAARG2, alphaArgument2);
  return 0;
}
