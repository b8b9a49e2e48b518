/*
 * Fills one 256-entry ramp from the brightness setting; for example g = 0 gives slope 56, so the
 * last entry is 56 × 255 = 14280.
 */
#include "gamma_ramp.h"

void BuildGammaRamp(uint8_t g, uint16_t (&entries)[kGammaRampSize]) {
  if (g <= 100) {
    const int k = 2 * g + 56;
    for (int i = 0; i < kGammaRampSize; ++i) entries[i] = static_cast<uint16_t>(k * i);
    return;
  }
  const int k = static_cast<int>(256.0 - (g - 100) * 1.5);
  for (int i = 0; i < kGammaRampSize; ++i) entries[i] = static_cast<uint16_t>(65355 - k * (255 - i));
}
