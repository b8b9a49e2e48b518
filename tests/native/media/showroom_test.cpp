// The scene map as the saver loads and draws it: the floor first by name and translucent, the
// room's faces turned to a camera inside it, lamps and the smoke source where the frame render
// and the particle set-up put their sprites.
#include <gtest/gtest.h>

#include <build_values.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content_test_support.h"

namespace {

struct Box {
  float lo[3] = {1e9f, 1e9f, 1e9f};
  float hi[3] = {-1e9f, -1e9f, -1e9f};
  void Add(float x, float y, float z) {
    const float p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
};

// Edge cross product (q1 - q0) x (q2 - q0) of triangle i: it points away from a viewer who sees
// the triangle counter-clockwise, as the normal pass (culling clockwise) needs.
void EdgeCross(const MapVertex* v, float out[3]) {
  const float a[3] = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
  const float b[3] = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

class Showroom : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static ArchiveFile archive(ContentPath("MediaData473.rar"));
    archive_ = &archive;
    model_ = new LoadedModel(LoadModel(archive, "map.c3d", build_values::kPassword473, kC3dMap, {}));
  }
  static void TearDownTestSuite() { delete model_; }
  static ArchiveFile* archive_;
  static LoadedModel* model_;
};

ArchiveFile* Showroom::archive_ = nullptr;
LoadedModel* Showroom::model_ = nullptr;

}  // namespace

TEST_F(Showroom, LoadsWithEveryTexture) {
  ASSERT_EQ(model_->result, kC3dLoaded);
  EXPECT_TRUE(model_->missingTextures.empty()) << model_->missingTextures.front();
  EXPECT_GE(model_->meshes.size(), 6u);
  // Base textures and baked light maps on the second coordinate set for the room's shell.
  int lightMapped = 0;
  for (const LoadedMesh& mesh : model_->meshes) {
    const C3dMaterial& m = model_->materials[mesh.info.materialIndex];
    EXPECT_TRUE(m.hasTexture[0]) << mesh.info.name;
    if (m.hasTexture[1] && mesh.info.hasSecondUV) ++lightMapped;
  }
  EXPECT_GE(lightMapped, 6) << "floor, ceiling and four walls";
}

TEST_F(Showroom, FloorIsTheFirstMeshAtHeightZeroAndTranslucent) {
  ASSERT_EQ(model_->result, kC3dLoaded);
  const LoadedMesh& floor = model_->meshes.front();
  for (const MapVertex& v : floor.map) EXPECT_EQ(v.y, 0.0f);
  for (size_t i = 0; i + 2 < floor.map.size(); i += 3) {
    float n[3];
    EdgeCross(&floor.map[i], n);
    EXPECT_LT(n[1], 0) << "floor face " << i / 3 << " is culled for a camera above it";
  }
  // The floor covers the camera's circle (radius up to 8) where it lies inside the room.
  Box box;
  for (const MapVertex& v : floor.map) box.Add(v.x, v.y, v.z);
  EXPECT_LE(box.lo[0], -8.1f);
  EXPECT_GE(box.hi[0], 8.1f);
  EXPECT_LE(box.lo[2], -6.5f);
  EXPECT_GE(box.hi[2], 6.7f);
  // Its light map's alpha lets the mirror pass show through.
  const C3dMaterial& material = model_->materials[floor.info.materialIndex];
  ASSERT_TRUE(material.hasTexture[1]);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(archive_->Extract(material.textureName[1], build_values::kPassword473, bytes));
  d3dx8::Image lightMap;
  ASSERT_TRUE(DecodePicture(bytes, lightMap));
  const d3dx8::Surface& s = lightMap.At(0, 0);
  for (std::uint32_t y = 0; y < s.height; y += 7)
    for (std::uint32_t x = 0; x < s.width; x += 7) {
      ASSERT_GT(s.PixelAt(x, y)[3], 64);
      ASSERT_LT(s.PixelAt(x, y)[3], 224);
    }
}

TEST_F(Showroom, RoomFacesTurnToACameraInside) {
  ASSERT_EQ(model_->result, kC3dLoaded);
  // Walls and ceiling: seen from the middle of the room, every face runs counter-clockwise.
  for (const char* name : {"ceiling", "wall_back", "wall_front", "wall_left", "wall_right"}) {
    const LoadedMesh* mesh = FindMesh(*model_, name);
    ASSERT_NE(mesh, nullptr) << name;
    for (size_t i = 0; i + 2 < mesh->map.size(); i += 3) {
      float n[3];
      EdgeCross(&mesh->map[i], n);
      const float toFace[3] = {mesh->map[i].x, mesh->map[i].y - 2.0f, mesh->map[i].z};
      EXPECT_GT(n[0] * toFace[0] + n[1] * toFace[1] + n[2] * toFace[2], 0) << name;
    }
  }
}

TEST_F(Showroom, LampsAndSmokeSourceStandWhereTheirSpritesAre) {
  ASSERT_EQ(model_->result, kC3dLoaded);
  const float lamps[8][3] = {{-8.1f, 2.6f, -4.0f},  {-8.1f, 2.6f, 4.0f}, {8.07f, 2.6f, 1.0f},   {8.07f, 2.6f, -3.74f},
                             {5.27f, 2.6f, -6.55f}, {3.0f, 2.6f, 6.7f},  {-1.1f, 2.6f, -6.55f}, {-6.12f, 2.6f, -6.55f}};
  Box room;
  for (const LoadedMesh& mesh : model_->meshes)
    for (const MapVertex& v : mesh.map) room.Add(v.x, v.y, v.z);
  auto nearestVertex = [&](const char* meshPrefix, const float p[3]) {
    float best = 1e9f;
    for (const LoadedMesh& mesh : model_->meshes) {
      if (std::string(mesh.info.name).rfind(meshPrefix, 0) != 0) continue;
      for (const MapVertex& v : mesh.map) best = std::min(best, std::hypot(v.x - p[0], v.y - p[1], v.z - p[2]));
    }
    return best;
  };
  for (const auto& lamp : lamps) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_GT(lamp[i], room.lo[i]);
      EXPECT_LT(lamp[i], room.hi[i]);
    }
    EXPECT_LT(nearestVertex("lamps", lamp), 0.4f) << "no lamp body at " << lamp[0] << ", " << lamp[2];
  }
  const float outlet[3] = {3.95f, 0.75f, 6.55f};
  EXPECT_LT(nearestVertex("machine", outlet), 0.15f);
  // The smoke rises about three units above its source; the ceiling leaves it room.
  EXPECT_GT(room.hi[1], outlet[1] + 3.5f);
}
