// Camera value ranges, the next car at exit and the registry colour encoding.
#include "scene_settings.h"

#include <car_list.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SceneSettings, DefaultsAreTheFirstCarAndTheConfiguratorsCamera) {
  const SceneSettings& defaults = DefaultSceneSettings();
  EXPECT_STREQ(defaults.Car, kBuiltInCars[0].name);
  EXPECT_EQ(defaults.CamHeight, 20);
  EXPECT_EQ(defaults.CamDistance, 70);
  EXPECT_EQ(defaults.CamType, 0);
  EXPECT_EQ(defaults.CamSpeed, 30);
}

TEST(SceneSettings, StoredCameraValuesOutsideTheirRangesAreIgnored) {
  // Each case names a setter and, through a pointer to member, the field it writes, so one loop
  // checks every range.
  struct Case {
    void (*apply)(SceneSettings&, uint32_t);
    int32_t SceneSettings::*field;
    uint32_t value;
    int32_t expected;
  };
  // Accepted ranges: CamSpeed 5 to 70, CamHeight 17 to 32, CamDistance 50 to 75, CamType up to 3;
  // a value outside leaves the default, and 0xFFFFFFFF checks that the largest unsigned value is
  // refused too.
  const Case cases[] = {
      {ApplyStoredCamSpeed, &SceneSettings::CamSpeed, 4, 30},
      {ApplyStoredCamSpeed, &SceneSettings::CamSpeed, 5, 5},
      {ApplyStoredCamSpeed, &SceneSettings::CamSpeed, 70, 70},
      {ApplyStoredCamSpeed, &SceneSettings::CamSpeed, 71, 30},
      {ApplyStoredCamSpeed, &SceneSettings::CamSpeed, 0xFFFFFFFF, 30},
      {ApplyStoredCamHeight, &SceneSettings::CamHeight, 16, 20},
      {ApplyStoredCamHeight, &SceneSettings::CamHeight, 17, 17},
      {ApplyStoredCamHeight, &SceneSettings::CamHeight, 32, 32},
      {ApplyStoredCamHeight, &SceneSettings::CamHeight, 33, 20},
      {ApplyStoredCamDistance, &SceneSettings::CamDistance, 49, 70},
      {ApplyStoredCamDistance, &SceneSettings::CamDistance, 50, 50},
      {ApplyStoredCamDistance, &SceneSettings::CamDistance, 75, 75},
      {ApplyStoredCamDistance, &SceneSettings::CamDistance, 76, 70},
      {ApplyStoredCamType, &SceneSettings::CamType, 3, 3},
      {ApplyStoredCamType, &SceneSettings::CamType, 4, 0},
      {ApplyStoredCamType, &SceneSettings::CamType, 0xFFFFFFFF, 0},
      {ApplyStoredCamType, &SceneSettings::CamType, 2, 2},
  };
  for (const Case& c : cases) {
    SceneSettings settings = DefaultSceneSettings();
    c.apply(settings, c.value);
    EXPECT_EQ(settings.*(c.field), c.expected) << c.value;
  }
}

TEST(SceneSettings, NextCarFollowsTheListAndWraps) {
  EXPECT_EQ(NextCarIndex(kBuiltInCars[0].name), 1);
  EXPECT_EQ(NextCarIndex(kBuiltInCars[5].name), 6);
  // The last car wraps to index 0, and so do an unknown name and an empty one.
  EXPECT_EQ(NextCarIndex(kBuiltInCars[kBuiltInCarCount - 1].name), 0);
  EXPECT_EQ(NextCarIndex("no such car"), 0);
  EXPECT_EQ(NextCarIndex(""), 0);
  // The comparison is exact and case-sensitive.
  char changed[kCarNameSize];
  // strncpy leaves no terminator when the name fills the buffer, so the last byte is set by hand.
  std::strncpy(changed, kBuiltInCars[3].name, sizeof(changed) - 1);
  changed[sizeof(changed) - 1] = '\0';
  // Flipping bit 0x20 of the first byte swaps the case of an ASCII letter, so a name differing
  // only in case must not match.
  changed[0] = static_cast<char>(changed[0] ^ 0x20);
  EXPECT_EQ(NextCarIndex(changed), 0);
}

TEST(SceneSettings, RegistryColours) {
  float colour[4];
  // Red, green and blue come from bits 16-23, 8-15 and 0-7 divided by 255, and alpha equals the
  // second argument in both calls.
  ColourFromRegistry(0xFF00145Au, 1.0f, colour);
  EXPECT_EQ(colour[0], 0.0f);
  EXPECT_FLOAT_EQ(colour[1], 20.0f / 255.0f);
  EXPECT_FLOAT_EQ(colour[2], 90.0f / 255.0f);
  EXPECT_EQ(colour[3], 1.0f);
  ColourFromRegistry(0x00FF0000u, 0.0f, colour);
  EXPECT_EQ(colour[0], 1.0f);
  EXPECT_EQ(colour[1], 0.0f);
  EXPECT_EQ(colour[3], 0.0f);
}

}  // namespace
