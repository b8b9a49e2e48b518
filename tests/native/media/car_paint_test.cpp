// The paint of the eleven car files as the saver loads it: no lettering, number, web address or
// logo of the source models, no colour of their liveries, and the skin's own colours only on
// lamps and small fittings.
#include <gtest/gtest.h>

#include <build_values.h>
#include <car_list.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "car_paint.h"
#include "content_test_support.h"

namespace {

constexpr C3dCarColours kColours = {{0.1f, 0.2f, 0.3f, 1.0f}, {0.4f, 0.5f, 0.6f, 0.25f}};

// The source model of each car file, from the car list.
std::string SourceOf(const std::string& fileName) {
  std::ifstream in(std::string(MEDIA_SOURCE_DIR) + "/car_list.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, '|');) fields.push_back(field);
    if (fields.size() == 6 && fields[1] == fileName) return fields[2];
  }
  return "";
}

float Luminance(const std::uint8_t* bgra) { return (0.3f * bgra[2] + 0.59f * bgra[1] + 0.11f * bgra[0]) / 255.0f; }

class CarPaint : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const BuiltInCar& car = kBuiltInCars[GetParam()];
    archive_ = std::make_unique<ArchiveFile>(ContentPath(std::string("cars/") + car.fileName));
    ASSERT_TRUE(archive_->loaded()) << car.fileName;
    source_ = SourceOf(car.fileName);
    ASSERT_FALSE(source_.empty()) << car.fileName << " is not in the car list";
  }

  // The body's paint picture as the saver decodes it.
  void ReadPaint(d3dx8::Image& paint) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(archive_->Extract("PAINT.JPG", build_values::kPasswordCars, bytes));
    ASSERT_TRUE(DecodePicture(bytes, paint));
    ASSERT_FALSE(paint.surfaces.empty());
  }

  std::unique_ptr<ArchiveFile> archive_;
  std::string source_;
};

}  // namespace

TEST_P(CarPaint, IsGreySoTheBodyColourShowsTrue) {
  d3dx8::Image paint;
  ReadPaint(paint);
  const d3dx8::Surface& s = paint.surfaces[0];
  int coloured = 0;
  for (std::uint32_t y = 0; y < s.height; ++y)
    for (std::uint32_t x = 0; x < s.width; ++x) {
      const std::uint8_t* p = s.PixelAt(x, y);
      if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 6) ++coloured;
    }
  EXPECT_EQ(coloured, 0) << "texels with a colour of their own";
  // Most of the picture is plain paint, near white.
  std::vector<float> values;
  for (std::uint32_t y = 0; y < s.height; ++y)
    for (std::uint32_t x = 0; x < s.width; ++x) values.push_back(Luminance(s.PixelAt(x, y)));
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  EXPECT_GT(values[values.size() / 2], 0.9f);
}

TEST_P(CarPaint, KnownDecalsHoldThePaintAroundThem) {
  std::vector<media::DecalArea> decals;
  std::string error;
  ASSERT_TRUE(media::ReadDecalAreas(std::string(MEDIA_SOURCE_DIR) + "/car_decals.txt", source_, decals, error))
      << error;
  ASSERT_FALSE(decals.empty()) << "every source skin carries lettering; none listed for " << source_;
  d3dx8::Image paint;
  ReadPaint(paint);
  const d3dx8::Surface& s = paint.surfaces[0];
  for (const media::DecalArea& decal : decals) {
    SCOPED_TRACE(decal.what + " at " + std::to_string(decal.left) + ", " + std::to_string(decal.top));
    const media::TexelBox inside = media::TexelsOf(decal, s.width, s.height, 0);
    const media::TexelBox near = media::TexelsOf(decal, s.width, s.height, 4);
    const media::TexelBox far = media::TexelsOf(decal, s.width, s.height, 8);
    // The paint around: the median of a ring a few texels out.
    std::vector<float> ring;
    for (int y = far.y0; y < far.y1; ++y)
      for (int x = far.x0; x < far.x1; ++x)
        if (x < near.x0 || x >= near.x1 || y < near.y0 || y >= near.y1) ring.push_back(Luminance(s.PixelAt(x, y)));
    ASSERT_FALSE(ring.empty());
    std::nth_element(ring.begin(), ring.begin() + ring.size() / 2, ring.end());
    const float around = ring[ring.size() / 2];
    float worst = 0;
    int differing = 0;
    for (int y = inside.y0; y < inside.y1; ++y)
      for (int x = inside.x0; x < inside.x1; ++x) {
        const float difference = std::fabs(Luminance(s.PixelAt(x, y)) - around);
        worst = std::max(worst, difference);
        if (difference > 0.05f) ++differing;
      }
    EXPECT_EQ(differing, 0) << "texels differ from the paint around (" << around << ") by up to " << worst;
  }
}

TEST_P(CarPaint, SkinColoursShowOnlyOnLampsAndSmallFittings) {
  const LoadedModel model = LoadModel(*archive_, "car.c3d", build_values::kPasswordCars, kC3dCar, kColours);
  ASSERT_EQ(model.result, kC3dLoaded);
  auto textureOf = [&](const LoadedMesh& mesh) {
    const C3dMaterial& material = model.materials[mesh.info.materialIndex];
    return material.hasTexture[0] ? std::string(material.textureName[0]) : std::string();
  };
  // The body is drawn through the clean paint; the skin itself only on lamps and fittings.
  ASSERT_FALSE(model.meshes.empty());
  EXPECT_EQ(textureOf(model.meshes.front()), "PAINT.JPG");
  for (const LoadedMesh& mesh : model.meshes) {
    const std::string name = mesh.info.name;
    if (textureOf(mesh) == "SKIN.JPG") {
      EXPECT_TRUE(name.rfind("lamps", 0) == 0 || name.rfind("trim", 0) == 0) << name;
    }
  }
  // From outside, the skin's own colours show on lamps, and on hardly anything else.
  int seen = 0, fittings = 0;
  std::map<std::string, int> stray;
  for (const CarSight& sight : LookAtCar(model)) {
    ++seen;
    if (textureOf(*sight.mesh) != "SKIN.JPG") continue;
    const std::string name = sight.mesh->info.name;
    if (name.rfind("lamps", 0) == 0) continue;
    if (name.rfind("trim", 0) == 0)
      ++fittings;
    else
      ++stray[name];
  }
  ASSERT_GT(seen, 1000);
  EXPECT_TRUE(stray.empty()) << stray.begin()->first << " shows the skin's colours";
  EXPECT_LT(fittings, seen / 100) << "small fittings in the skin's colours cover " << fittings << " of " << seen
                                  << " sights";
}

INSTANTIATE_TEST_SUITE_P(Content, CarPaint, ::testing::Range(0, kBuiltInCarCount),
                         [](const ::testing::TestParamInfo<int>& info) { return CarFileTestName(info.param); });
