/*
 * Checks the 256-entry gamma ramp built for each byte value: fixed reference values at entries 0,
 * 128 and 255, and a constant, positive step for every input.
 */
#include "gamma_ramp.h"

#include <gtest/gtest.h>

namespace {
TEST(GammaRampTest, ReferenceValues) {
  struct Case {
    uint8_t g;
    uint16_t first, middle, last;
  };
  // Each case is a straight line. For 10 the step is 76 (128 × 76 = 9728, 255 × 76 = 19380) and
  // for 100 it is 256. From 101 on, the ramp starts above zero and ends at 65355, for example 585
  // + 255 × 254.
  const Case cases[] = {
      {10, 0, 9728, 19380},     {50, 0, 19968, 39780},      {100, 0, 32768, 65280},
      {101, 585, 33097, 65355}, {150, 19200, 42368, 65355}, {200, 38325, 51893, 65355},
  };
  for (const Case& c : cases) {
    uint16_t ramp[kGammaRampSize];
    BuildGammaRamp(c.g, ramp);
    EXPECT_EQ(ramp[0], c.first) << "g " << int(c.g);
    EXPECT_EQ(ramp[128], c.middle) << "g " << int(c.g);
    EXPECT_EQ(ramp[255], c.last) << "g " << int(c.g);
  }
}

TEST(GammaRampTest, EveryRampRisesEvenlyWithoutWrapping) {
  for (int g = 0; g <= 255; ++g) {
    uint16_t ramp[kGammaRampSize];
    BuildGammaRamp(static_cast<uint8_t>(g), ramp);
    const int step = ramp[1] - ramp[0];
    EXPECT_GT(step, 0) << "g " << g;
    // Any step that differs from the first one, or an entry that wraps past 65535, breaks this
    // equality.
    for (int i = 1; i < kGammaRampSize; ++i) ASSERT_EQ(ramp[i] - ramp[i - 1], step) << "g " << g << " i " << i;
  }
}
}  // namespace
