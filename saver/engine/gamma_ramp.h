#pragma once
#include <cstdint>

inline constexpr int kGammaRampSize = 256;

// The ramp of the "GmCntrl" setting g (0 .. 255), the same for red, green and blue:
// g <= 100: entry i = (2 g + 56) i; above 100: k = 256 - 1.5 (g - 100) truncated, and
// entry i = 65355 - k (255 - i), so the brighter ramps end at 65355.
void BuildGammaRamp(uint8_t g, uint16_t (&entries)[kGammaRampSize]);
