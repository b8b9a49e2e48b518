#pragma once
#include <cstdint>

// The texts and animations of the overlay, apart from drawing.

// Glyph indexes: 0-9 the digits, then the colon, the minus sign and the letters A, M and P.
inline constexpr int kGlyphColon = 10;
inline constexpr int kGlyphMinus = 11;
inline constexpr int kGlyphA = 12;
inline constexpr int kGlyphM = 13;
inline constexpr int kGlyphP = 14;
inline constexpr int kGlyphCount = 15;
inline constexpr int kNoGlyph = -1;  // an empty slot

inline constexpr int kClockSlots = 10;
inline constexpr int kCounterSlots = 12;

// The clock's glyphs, one per slot, from the eight characters "HH:MM:SS" of a 24-hour time.
// 24-hour: the eight characters as they are (8 slots). 12-hour: the hour 1 .. 12 in slots 0
// and 1 (slot 0 empty for a single digit), minutes and seconds with their colons in slots 2 to
// 7, then A or P and M (10 slots); such a string starts two slots left of the clock's x.
// Returns the number of slots.
int BuildClockGlyphs(const char* time, bool twentyFourHour, int (&glyphs)[kClockSlots]);

// The frame counter's glyphs: the number in decimal, any character below '0' as the minus sign.
int BuildCounterGlyphs(int32_t value, int (&glyphs)[kCounterSlots]);

// The overlay's animation state, kept for the whole run.
struct HudAnimation {
  float clockAlpha = 0.0f;          // 0 .. 255
  float clockFadeDirection = 1.0f;  // +1 fades in, -1 fades out
  float helpPictureX = -0.3f;       // -0.3 hidden, 0 fully in
  float helpSlideDirection = 1.0f;  // +1 slides in, -1 slides out
};

// One frame of the clock's fade: 200 opacity steps per second of frame time (averageStep is
// 0.01 times the mean frame time in seconds). At either end the fade stops, turns round and
// stores whether the clock is shown.
void StepClockFade(HudAnimation& state, float averageStep, bool& animating, int32_t& showTime);

// One frame of the help picture's slide: 0.3 of the width per second; at either end it stops,
// turns round and stores whether the picture is shown.
void StepHelpSlide(HudAnimation& state, float averageStep, bool& animating, int32_t& showHelp);
