// The eleven car files as the saver loads them: "car.c3d" with its textures, the body and window
// meshes that take the user's colours, faces turned to the camera, wheels on the floor.
#include <gtest/gtest.h>

#include <build_values.h>
#include <car_list.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content_test_support.h"

namespace {

constexpr C3dCarColours kColours = {{0.1f, 0.2f, 0.3f, 1.0f}, {0.4f, 0.5f, 0.6f, 0.25f}};

bool SameColour(const float (&a)[4], const float (&b)[4]) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

class CarFile : public ::testing::TestWithParam<int> {
 protected:
  const BuiltInCar& car() const { return kBuiltInCars[GetParam()]; }
};

}  // namespace

TEST(CarList, NamesAreDistinctAndFit) {
  for (int i = 0; i < kBuiltInCarCount; ++i)
    for (int j = i + 1; j < kBuiltInCarCount; ++j) {
      EXPECT_STRNE(kBuiltInCars[i].name, kBuiltInCars[j].name);
      EXPECT_STRNE(kBuiltInCars[i].fileName, kBuiltInCars[j].fileName);
    }
  EXPECT_EQ(kBuiltInCarCount, 11);
}

TEST_P(CarFile, LoadsAsTheSceneLoadsIt) {
  ArchiveFile archive(ContentPath(std::string("cars/") + car().fileName));
  ASSERT_TRUE(archive.loaded());
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(archive.Extract("car.c3d", nullptr, bytes)) << "car files are encrypted";
  const LoadedModel model = LoadModel(archive, "car.c3d", build_values::kPasswordCars, kC3dCar, kColours);
  ASSERT_EQ(model.result, kC3dLoaded);
  EXPECT_TRUE(model.missingTextures.empty()) << model.missingTextures.front();

  // The painted body is drawn first and takes the body colour; the glazing the window colour.
  ASSERT_FALSE(model.meshes.empty());
  EXPECT_STREQ(model.meshes.front().info.name, "1body");
  EXPECT_TRUE(SameColour(model.materials[model.meshes.front().info.materialIndex].colour, kColours.body));
  int windows = 0;
  for (const LoadedMesh& mesh : model.meshes) {
    if (std::string(mesh.info.name).rfind("wind", 0) != 0) continue;
    ++windows;
    EXPECT_TRUE(SameColour(model.materials[mesh.info.materialIndex].colour, kColours.window)) << mesh.info.name;
  }
  EXPECT_GE(windows, 1);
  // Nothing else shares the paint: other meshes keep colours of their own.
  for (const LoadedMesh& mesh : model.meshes) {
    const std::string name = mesh.info.name;
    if (name.rfind("1body", 0) == 0 || name.rfind("wind", 0) == 0) continue;
    EXPECT_FALSE(SameColour(model.materials[mesh.info.materialIndex].colour, kColours.body)) << name;
  }
}

TEST_P(CarFile, StandsOnItsFourWheelsAtTheOrigin) {
  ArchiveFile archive(ContentPath(std::string("cars/") + car().fileName));
  const LoadedModel model = LoadModel(archive, "car.c3d", build_values::kPasswordCars, kC3dCar, kColours);
  ASSERT_EQ(model.result, kC3dLoaded);
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  bool touching[2][2] = {};
  for (const LoadedMesh& mesh : model.meshes)
    for (const CarVertex& v : mesh.car) {
      const float p[3] = {v.x, v.y, v.z};
      for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
      ASSERT_TRUE(std::isfinite(v.nx) && std::isfinite(v.ny) && std::isfinite(v.nz)) << mesh.info.name;
      if (v.y < 0.01f) touching[v.x > 0][v.z > 0] = true;
    }
  EXPECT_NEAR(lo[1], 0.0f, 0.005f) << "the car stands on the floor";
  EXPECT_TRUE(touching[0][0] && touching[0][1] && touching[1][0] && touching[1][1])
      << "a wheel per corner on the floor";
  EXPECT_NEAR((lo[0] + hi[0]) / 2, 0.0f, 0.6f);
  EXPECT_NEAR((lo[2] + hi[2]) / 2, 0.0f, 0.3f);
  // Sized for the camera's framing: about four units long.
  EXPECT_GT(hi[0] - lo[0], 3.0f);
  EXPECT_LT(hi[0] - lo[0], 4.5f);
  EXPECT_GT(hi[1], 0.8f);
  EXPECT_LT(hi[1], 1.5f);
}

TEST_P(CarFile, FacesSeenFromOutsideTurnToTheCameraUnderTheNormalPassCulling) {
  ArchiveFile archive(ContentPath(std::string("cars/") + car().fileName));
  const LoadedModel model = LoadModel(archive, "car.c3d", build_values::kPasswordCars, kC3dCar, kColours);
  ASSERT_EQ(model.result, kC3dLoaded);
  // The first opaque face a camera outside sees must run counter-clockwise on the screen, or
  // the normal pass, which culls clockwise faces, would show the inside of the car through it.
  int seen = 0, front = 0;
  for (const CarSight& sight : LookAtCar(model)) {
    if (std::string(sight.mesh->info.name).rfind("1body", 0) != 0) continue;
    ++seen;
    if (sight.facesCamera) ++front;
  }
  ASSERT_GT(seen, 500);
  EXPECT_GT(static_cast<double>(front) / seen, 0.97) << front << " of " << seen << " body hits face the camera";
}

INSTANTIATE_TEST_SUITE_P(Content, CarFile, ::testing::Range(0, kBuiltInCarCount),
                         [](const ::testing::TestParamInfo<int>& info) { return CarFileTestName(info.param); });
