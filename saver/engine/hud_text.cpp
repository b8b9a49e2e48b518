/*
 * Turns the clock text and the frame rate into glyph indexes for the overlay, and steps the clock
 * fade and the help slide once per frame. At each end an animation flips its direction, stops, and
 * writes the show flag back through its reference, so the caller's settings follow the animation.
 */
#include "hud_text.h"

#include <cstdio>

namespace {
int GlyphOfCharacter(char c) {
  // In ASCII ':' is '0' + 10, so a colon maps to kGlyphColon. Anything outside '0' .. '0' + 14
  // becomes an empty slot.
  const int glyph = c - '0';
  return glyph >= 0 && glyph < kGlyphCount ? glyph : kNoGlyph;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

int BuildClockGlyphs(const char* time, bool twentyFourHour, int (&glyphs)[kClockSlots]) {
  for (int& glyph : glyphs) glyph = kNoGlyph;
  if (twentyFourHour) {
    // A shorter time leaves the rest of the slots empty, but 8 is still returned.
    for (int i = 0; i < 8 && time[i] != '\0'; ++i) glyphs[i] = GlyphOfCharacter(time[i]);
    return 8;
  }
  // A non-digit hour counts as 0, which shows as 12 AM.
  const int hour = IsDigit(time[0]) && IsDigit(time[1]) ? (time[0] - '0') * 10 + (time[1] - '0') : 0;
  const bool afternoon = hour >= 12;
  // For example 15 gives 3 PM, 00 gives 12 AM and 12 gives 12 PM.
  const int shown = hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
  const int tens = (shown / 10) % 10;
  glyphs[0] = tens == 0 ? kNoGlyph : tens;
  glyphs[1] = shown % 10;
  // Minutes and seconds with their colons, from the first colon on.
  int colon = 0;
  while (colon < 8 && time[colon] != '\0' && time[colon] != ':') ++colon;
  // Copies ":MM:SS" (six characters) into slots 2 to 7, stopping at the eighth character or the
  // terminator.
  for (int i = 0; i < 6 && colon + i < 8 && time[colon + i] != '\0'; ++i) {
    glyphs[2 + i] = GlyphOfCharacter(time[colon + i]);
  }
  glyphs[8] = afternoon ? kGlyphP : kGlyphA;
  glyphs[9] = kGlyphM;
  return kClockSlots;
}

int BuildCounterGlyphs(int32_t value, int (&glyphs)[kCounterSlots]) {
  char text[kCounterSlots + 1];
  // The 13-byte buffer holds 12 characters. A longer number is cut to its first 12, for example
  // -42 gives minus, 4, 2.
  const int written = std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
  const int length = written < 0 ? 0 : (written > kCounterSlots ? kCounterSlots : written);
  for (int i = 0; i < length; ++i) glyphs[i] = text[i] < '0' ? kGlyphMinus : GlyphOfCharacter(text[i]);
  for (int i = length; i < kCounterSlots; ++i) glyphs[i] = kNoGlyph;
  return length;
}

void StepClockFade(HudAnimation& state, float averageStep, bool& animating, int32_t& showTime) {
  // With a 20 ms frame, averageStep is 0.0002, so each frame moves the alpha by 4.
  if (animating) state.clockAlpha += 20000.0f * averageStep * state.clockFadeDirection;
  // The end checks run even when not animating, so an alpha outside 0 .. 255 is clamped and the
  // flag rewritten.
  if (state.clockAlpha < 0.0f) {
    state.clockAlpha = 0.0f;
    state.clockFadeDirection = -state.clockFadeDirection;
    animating = false;
    showTime = 0;
  } else if (state.clockAlpha > 255.0f) {
    state.clockAlpha = 255.0f;
    state.clockFadeDirection = -state.clockFadeDirection;
    animating = false;
    showTime = 1;
  }
}

void StepHelpSlide(HudAnimation& state, float averageStep, bool& animating, int32_t& showHelp) {
  // With a 20 ms frame this moves 0.006 per frame.
  if (animating) state.helpPictureX += 30.0f * averageStep * state.helpSlideDirection;
  if (state.helpPictureX > 0.0f) {
    state.helpPictureX = 0.0f;
    animating = false;
    state.helpSlideDirection = -state.helpSlideDirection;
    showHelp = 1;
  } else if (state.helpPictureX < -0.3f) {
    state.helpPictureX = -0.3f;
    animating = false;
    state.helpSlideDirection = -state.helpSlideDirection;
    showHelp = 0;
  }
}
