// The C3D writer of the content generators: what it writes the saver's reader reads back the
// same, what the format cannot hold is refused.
#include <gtest/gtest.h>

#include <string>

#include "c3d.h"
#include "c3d_read.h"

using namespace media;

namespace {

// Builds a one-face mesh whose corners use indices 0, 1 and 2 in the positions and in both
// coordinate sets. Normals are filled only for car meshes and the second set only when asked for.
C3dMesh Triangle(const std::string& name, std::uint32_t material, bool car, bool secondSet) {
  C3dMesh mesh;
  mesh.name = name;
  mesh.material = material;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  if (car) mesh.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  mesh.uv = {{0, 0}, {1, 0}, {0, 0.25f}};
  if (secondSet) mesh.uv2 = {{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 1}};
  C3dFace face;
  for (std::uint32_t c = 0; c < 3; ++c) face.p[c] = face.t[c] = face.s[c] = c;
  mesh.faces.push_back(face);
  return mesh;
}

// The meshes are listed as "b" with material 1 before "a" with material 0, so reading them back
// shows whether the file order is kept. Material 0 names a second texture only when the model has
// a second coordinate set.
C3dModelData TwoMaterialModel(bool car, bool secondSet) {
  C3dModelData model;
  model.materials.push_back({"BASE.JPG", secondSet ? "LIGHT.PNG" : "", 1, 0.5f, 0.25f, 1, 0.3f});
  model.materials.push_back({"", "", 0.2f, 0.3f, 0.4f, 0.5f, 0});
  model.meshes.push_back(Triangle("b", 1, car, secondSet));
  model.meshes.push_back(Triangle("a", 0, car, secondSet));
  return model;
}

}  // namespace

TEST(C3dWriter, ModelsReadBackFieldForField) {
  struct Case {
    const char* what;
    C3dKind kind;
    bool secondSet;
  };
  for (const Case& c : {Case{"map with light maps", C3dKind::Map, true}, Case{"map without", C3dKind::Map, false},
                        Case{"car", C3dKind::Car, false}}) {
    SCOPED_TRACE(c.what);
    const C3dModelData model = TwoMaterialModel(c.kind == C3dKind::Car, c.secondSet);
    std::string error;
    // A refused model gives an empty buffer, with the reason in error.
    const std::vector<std::uint8_t> bytes = EncodeC3d(c.kind, model, error);
    ASSERT_FALSE(bytes.empty()) << error;
    C3dModelData back;
    ASSERT_TRUE(ReadC3d(c.kind, bytes, back, error)) << error;
    ASSERT_EQ(back.meshes.size(), 2u);
    EXPECT_EQ(back.meshes[0].name, "b");  // file order is kept; sorting is the saver's job
    EXPECT_EQ(back.meshes[0].material, 1u);
    EXPECT_EQ(back.meshes[1].material, 0u);
    // One record per face corner, with the written positions and coordinates.
    const C3dMesh& written = model.meshes[0];
    const C3dMesh& read = back.meshes[0];
    ASSERT_EQ(read.faces.size(), 1u);
    for (int corner = 0; corner < 3; ++corner) {
      // Positions are compared through each side's face indices, so the check holds even when the
      // reader numbers the records differently from the written mesh.
      const Vec3 p = written.positions[written.faces[0].p[corner]], q = read.positions[read.faces[0].p[corner]];
      EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << corner;
      EXPECT_EQ(written.uv[written.faces[0].t[corner]].u, read.uv[read.faces[0].t[corner]].u) << corner;
      EXPECT_EQ(written.uv[written.faces[0].t[corner]].v, read.uv[read.faces[0].t[corner]].v) << corner;
      if (c.secondSet) {
        EXPECT_EQ(written.uv2[written.faces[0].s[corner]].v, read.uv2[read.faces[0].s[corner]].v);
      }
    }
    EXPECT_EQ(read.uv2.size(), c.secondSet ? 3u : 0u);
    EXPECT_EQ(read.normals.size(), c.kind == C3dKind::Car ? 3u : 0u);
    // The corners (0,0,0), (1,0,0) and (0,1,0) give (1,0,0) × (0,1,0) = (0,0,1). The z of 1
    // therefore differs from the written −1, which shows the normal was made from the corners.
    if (c.kind == C3dKind::Car) {
      // The saver makes normals from the corners, (q1 - q0) x (q2 - q0); the file's are not read.
      EXPECT_EQ(read.normals[0].z, 1.0f);
    }
    ASSERT_EQ(back.materials.size(), 2u);
    EXPECT_EQ(back.materials[0].texture, "BASE.JPG");
    EXPECT_EQ(back.materials[0].texture2, c.secondSet ? "LIGHT.PNG" : "");
    EXPECT_FLOAT_EQ(back.materials[0].reflectivity, 0.3f);
    EXPECT_EQ(back.materials[0].g, 0.5f);
    EXPECT_EQ(back.materials[1].texture, "");
    EXPECT_EQ(back.materials[1].a, 0.5f);
  }
}

TEST(C3dWriter, WritesAsGivenWhatTheCheckedEncoderRefuses) {
  // A mesh past the material list selects the saver's default material; a chunk without its
  // material index before the block is refused by the saver.
  C3dModelData model = TwoMaterialModel(true, false);
  // Material 7 lies past the two-entry list. The checked encoder refuses it, while WriteC3dAsGiven
  // writes it unchanged.
  model.meshes[1].material = 7;
  std::string error;
  EXPECT_TRUE(EncodeC3d(C3dKind::Car, model, error).empty());
  C3dModelData back;
  ASSERT_TRUE(ReadC3d(C3dKind::Car, WriteC3dAsGiven(C3dKind::Car, model), back, error)) << error;
  // The reader adds a third, untextured material at index 2, and the mesh with the out-of-range
  // index is pointed at it.
  ASSERT_EQ(back.materials.size(), 3u);
  EXPECT_EQ(back.meshes[1].material, 2u);
  EXPECT_EQ(back.materials[2].texture, "");
  // The same model without mesh 0's material index no longer reads at all.
  model.meshes[0].writesMaterialIndex = false;
  EXPECT_FALSE(ReadC3d(C3dKind::Car, WriteC3dAsGiven(C3dKind::Car, model), back, error));
}

TEST(C3dWriter, LayoutMatchesTheFormat) {
  // One map mesh with a second set: 9-byte header, chunk, then the material block.
  C3dModelData model;
  model.materials.push_back({"T.JPG", "L.JPG", 1, 1, 1, 1, 0});
  model.meshes.push_back(Triangle("m", 0, false, true));
  std::string error;
  const std::vector<std::uint8_t> bytes = EncodeC3d(C3dKind::Map, model, error);
  ASSERT_FALSE(bytes.empty());
  // Reads a little-endian 32-bit value. The top byte is widened before the shift by 24, so the
  // shift is done in an unsigned type.
  auto u32 = [&](size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
  };
  // The chunk's size is a sum of fixed parts. 3 * 12 covers three positions of three 4-byte
  // floats, and 2 * 3 * 8 covers two sets of three coordinate pairs.
  const size_t chunk = 2 + 2 + 4 * 3 + 1 + 4 + (6 + 3 * 12) + (6 + 2 * 3 * 8) + (6 + 36) + 6;
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "C3D");
  // The field at offset 5 of the header and the next-chunk field inside the chunk both point just
  // past the one chunk.
  EXPECT_EQ(u32(5), 9 + chunk);
  EXPECT_EQ(u32(9 + 2 + 2 + 12 + 1), 9 + chunk) << "next-chunk offset";
  // The material block that follows the chunk starts with the little-endian marker 0x8777.
  EXPECT_EQ(bytes[9 + chunk] | bytes[9 + chunk + 1] << 8, 0x8777);
  EXPECT_EQ(bytes.size(), 9 + chunk + 6 + 1 + 6 + 1 + 6 + 20);
}

TEST(C3dWriter, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    void (*spoil)(C3dModelData&);
  };
  // Each case spoils one field of an otherwise valid model. The encoder must return no bytes and
  // must also fill in error.
  const Case cases[] = {
      {"mesh name of 32 characters", [](C3dModelData& m) { m.meshes[0].name = std::string(32, 'n'); }},
      {"texture name of 32 characters", [](C3dModelData& m) { m.materials[0].texture = std::string(32, 't'); }},
      {"second texture without a first", [](C3dModelData& m) { m.materials[1].texture2 = "L.PNG"; }},
      {"material index past the list", [](C3dModelData& m) { m.meshes[0].material = 2; }},
      {"face index past the positions", [](C3dModelData& m) { m.meshes[0].faces[0].p[1] = 3; }},
      {"a hundred materials", [](C3dModelData& m) { m.materials.resize(100); }},
      {"mesh without faces", [](C3dModelData& m) { m.meshes[1].faces.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh model, so only one field is ever spoiled at a time.
    C3dModelData model = TwoMaterialModel(false, false);
    c.spoil(model);
    std::string error;
    EXPECT_TRUE(EncodeC3d(C3dKind::Map, model, error).empty());
    EXPECT_FALSE(error.empty());
  }
}

TEST(C3dWriter, DamagedFilesAreRefusedOnReading) {
  const C3dModelData model = TwoMaterialModel(true, false);
  std::string error;
  const std::vector<std::uint8_t> good = EncodeC3d(C3dKind::Car, model, error);
  ASSERT_FALSE(good.empty());
  C3dModelData back;
  // The file is cut inside the header, just after it, in the middle and one byte before the end.
  // Each shorter file must be refused instead of read in part.
  for (size_t cut : {size_t{0}, size_t{8}, size_t{20}, good.size() / 2, good.size() - 1}) {
    const std::vector<std::uint8_t> shorter(good.begin(), good.begin() + cut);
    EXPECT_FALSE(ReadC3d(C3dKind::Car, shorter, back, error)) << "cut at " << cut;
  }
  std::vector<std::uint8_t> badMarker = good;
  // Byte 9 is the first byte after the 9-byte header, where the first chunk begins.
  badMarker[9] ^= 0xFF;
  EXPECT_FALSE(ReadC3d(C3dKind::Car, badMarker, back, error));
  // Read as a map, the car's 24-byte position records no longer fit the chunk's counts.
  EXPECT_FALSE(ReadC3d(C3dKind::Map, good, back, error));
}

TEST(C3dWriter, SharingEqualVerticesKeepsEveryCorner) {
  C3dMesh mesh = Triangle("q", 0, true, false);
  // A second triangle that repeats two corners of the first as separate records.
  mesh.positions.push_back({1, 0, 0});
  mesh.positions.push_back({0, 1, 0});
  mesh.positions.push_back({1, 1, 0});
  // The second face needs normals for its records, since this is a car mesh.
  for (int i = 0; i < 3; ++i) mesh.normals.push_back({0, 0, -1});
  mesh.uv.push_back({1, 0});
  mesh.uv.push_back({0, 0.25f});
  mesh.uv.push_back({1, 1});
  C3dFace face;
  // Only the position and first-set indices of the second face are set; the mesh has no second
  // set.
  for (std::uint32_t c = 0; c < 3; ++c) face.p[c] = face.t[c] = 3 + c;
  mesh.faces.push_back(face);
  const C3dMesh before = mesh;
  // The six position records hold four distinct points, so sharing leaves four positions and four
  // coordinates. Each corner must still resolve to its old values.
  ShareEqualVertices(mesh);
  EXPECT_EQ(mesh.positions.size(), 4u);
  EXPECT_EQ(mesh.uv.size(), 4u);
  for (size_t f = 0; f < mesh.faces.size(); ++f)
    for (int c = 0; c < 3; ++c) {
      const Vec3 a = before.positions[before.faces[f].p[c]], b = mesh.positions[mesh.faces[f].p[c]];
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
      EXPECT_EQ(before.uv[before.faces[f].t[c]].v, mesh.uv[mesh.faces[f].t[c]].v);
    }
}
