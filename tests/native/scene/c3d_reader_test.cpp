// The C3D reader: results, materials and texture sharing, mesh order, car colours, geometry.
#include "c3d_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "c3d_fixture.h"
#include "d3dx8/d3dx_math.h"

namespace {

// Holds one mesh as the builder received it. It is linked into the list at head, in name order,
// while the builder's nodes vector keeps file order. Only one of car and map is filled, depending
// on the kind.
struct MeshNode {
  char name[kC3dNameSize];
  MeshNode* next;
  MeshNode* prev;
  C3dMeshInfo info;
  std::vector<CarVertex> car;
  std::vector<MapVertex> map;
};

// One LoadTexture call. In the expected tables sharedFrom is -1 for a fresh load, or else the
// earlier material the texture is reused from.
struct TextureCall {
  int material;
  int slot;
  std::string name;
  int sharedFrom;
};

// Records every callback the reader makes. The failingTextures and refuseMeshes fields let a test
// make the builder fail on purpose.
class RecordingBuilder : public C3dModelBuilder {
 public:
  explicit RecordingBuilder(C3dKind kind) : kind_(kind) {}

  bool LoadTexture(int material, int textureSlot, const char* name, int sharedFrom) override {
    textures.push_back({material, textureSlot, name, sharedFrom});
    // Returns false for listed names; TextureFlagsAndSharing expects this to turn the whole load
    // into kC3dBadMaterials.
    return failingTextures.count(name) == 0;
  }
  void MaterialsRead(int count) override { materialCount = count; }
  bool AddMesh(const C3dMeshInfo& info, const C3dMeshGeometry& geometry) override {
    auto node = std::make_unique<MeshNode>();
    node->info = info;
    // Copies the full fixed-size name buffer, so NamesInOrder can read it as a C string.
    std::memcpy(node->name, info.name, sizeof(node->name));
    if (kind_ == kC3dCar) {
      node->car.resize(geometry.VertexCount());
      geometry.WriteCar(node->car.data());
    } else {
      node->map.resize(geometry.VertexCount());
      geometry.WriteMap(node->map.data());
    }
    // The node is linked before its ownership moves into nodes. The heap object does not move, so
    // the list pointers stay valid.
    InsertByName(head, node.get());
    nodes.push_back(std::move(node));
    // The node is stored even when the mesh is refused.
    return !refuseMeshes;
  }

  std::vector<std::string> NamesInOrder() const {
    std::vector<std::string> names;
    for (const MeshNode* n = head; n != nullptr; n = n->next) names.push_back(n->name);
    return names;
  }
  // at() throws on an index past the meshes received, instead of reading out of range.
  const MeshNode& Mesh(size_t fileIndex) const { return *nodes.at(fileIndex); }

  std::vector<TextureCall> textures;
  std::set<std::string> failingTextures;
  int materialCount = -1;
  bool refuseMeshes = false;
  MeshNode* head = nullptr;
  std::vector<std::unique_ptr<MeshNode>> nodes;

 private:
  C3dKind kind_;
};

// Body and window colours that differ from every fixture colour, so replacing a material colour
// can be seen. The window alpha is 0.25.
constexpr C3dCarColours kColours = {{0.1f, 0.2f, 0.3f, 1.0f}, {0.4f, 0.5f, 0.6f, 0.25f}};

struct Loaded {
  C3dLoadResult result;
  // As the tests read it, slot 0 is the default material and file material i lands in slot i + 1.
  C3dMaterial materials[kC3dMaterialSlots];
  std::unique_ptr<RecordingBuilder> builder;
};

// The failing names are placed in the builder before reading. The builder is returned with the
// result, so its mesh nodes outlive the call.
std::unique_ptr<Loaded> Load(const std::vector<uint8_t>& file, C3dKind kind, std::set<std::string> failing = {}) {
  auto loaded = std::make_unique<Loaded>();
  loaded->builder = std::make_unique<RecordingBuilder>(kind);
  loaded->builder->failingTextures = std::move(failing);
  // Zeroing first means a slot the reader leaves alone reads as 0.
  std::memset(loaded->materials, 0, sizeof(loaded->materials));
  loaded->result = ReadC3dModel(file.data(), file.size(), kind, kColours, loaded->materials, *loaded->builder);
  return loaded;
}

// Material i gets red 0.1 * (i + 1), so slot 2 is recognised by red 0.2 and slot 4 by red 0.4.
C3dFixture CarWithMaterials(int count) {
  C3dFixture fixture;
  for (int i = 0; i < count; ++i) {
    FixtureMaterial material;
    material.rgba[0] = 0.1f * static_cast<float>(i + 1);
    fixture.materials.push_back(material);
  }
  return fixture;
}

TEST(C3dReader, ResultsOfDamagedFiles) {
  C3dFixture good = CarWithMaterials(1);
  good.meshes.push_back(CarTriangle("a", 0));
  const std::vector<uint8_t> file = good.Build();
  ASSERT_EQ(Load(file, kC3dCar)->result, kC3dLoaded);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    C3dLoadResult expected;
  };
  std::vector<Case> cases;
  auto changed = [&file](size_t at, uint8_t value) {
    std::vector<uint8_t> copy = file;
    copy.at(at) = value;
    return copy;
  };
  // Bytes 5 to 8 hold the little-endian offset of the material block, which the "material marker"
  // case corrupts.
  const uint32_t materialOffset = static_cast<uint32_t>(file[5] | file[6] << 8 | file[7] << 16 | file[8] << 24);
  // Byte 2 is the last character of the magic.
  cases.push_back({"bad magic", changed(2, 'X'), kC3dBadMagic});
  cases.push_back({"magic ended early", changed(2, 0), kC3dBadMagic});
  cases.push_back({"two bytes", {'C', '3'}, kC3dBadMagic});
  cases.push_back({"empty", {}, kC3dBadMagic});
  // A valid magic but only six bytes, so the material block cannot be reached.
  cases.push_back({"header cut short", {'C', '3', 'D', 0, 0, 9}, kC3dBadMaterials});
  cases.push_back({"material marker", changed(materialOffset, 0x78), kC3dBadMaterials});
  // Byte 8 is the offset's top byte; 0x40 puts the offset at 0x40000000 or more, far past the
  // file.
  cases.push_back({"material block past the end", changed(8, 0x40), kC3dBadMaterials});
  cases.push_back({"material block cut", std::vector<uint8_t>(file.begin(), file.end() - 1), kC3dBadMaterials});
  // Byte 9, right after the header, is the first mesh chunk's marker.
  cases.push_back({"mesh marker", changed(9, 0), kC3dBadMesh});
  // Offset 9 + 2 + 2 + 12 + 1 + 4 = 30 inside the first mesh chunk.
  cases.push_back({"position marker", changed(9 + 2 + 2 + 12 + 1 + 4, 0), kC3dBadMesh});
  {
    C3dFixture many = CarWithMaterials(100);
    cases.push_back({"100 materials", many.Build(), kC3dBadMaterials});
  }
  {
    C3dFixture fixture = CarWithMaterials(1);
    fixture.materials[0].texture = std::string(32, 'x');
    // Together with the mesh-name cases below, 31 characters load while 32 fail.
    cases.push_back({"texture name of 32 characters", fixture.Build(), kC3dBadMaterials});
  }
  {
    C3dFixture fixture = CarWithMaterials(1);
    fixture.meshes.push_back(CarTriangle(std::string(32, 'm'), 0));
    cases.push_back({"mesh name of 32 characters", fixture.Build(), kC3dBadMesh});
  }
  {
    C3dFixture fixture = CarWithMaterials(1);
    fixture.meshes.push_back(CarTriangle(std::string(31, 'm'), 0));
    cases.push_back({"mesh name of 31 characters", fixture.Build(), kC3dLoaded});
  }
  {
    C3dFixture fixture = CarWithMaterials(1);
    fixture.meshes.push_back(CarTriangle("a", 0));
    // CarTriangle has three positions, 0 to 2, so 3 is one past the end.
    fixture.meshes[0].faces[0].p[2] = 3;
    cases.push_back({"position index out of range", fixture.Build(), kC3dBadMesh});
  }
  {
    C3dFixture fixture = CarWithMaterials(1);
    fixture.meshes.push_back(CarTriangle("a", 0));
    // Only one texture coordinate pair exists, so index 1 is out of range.
    fixture.meshes[0].faces[0].t[1] = 1;
    cases.push_back({"coordinate index out of range", fixture.Build(), kC3dBadMesh});
  }
  {
    C3dFixture fixture = CarWithMaterials(1);
    fixture.car = false;
    FixtureMesh mesh;
    mesh.name = "floor";
    mesh.positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    mesh.texCoords = {0, 0};
    mesh.secondTexCoords = {0, 0};
    mesh.secondSet = true;
    // The second set also has one pair; the third corner's index 1 is out of range.
    mesh.faces = {{{0, 1, 2}, {0, 0, 0}, {0, 0, 1}}};
    fixture.meshes.push_back(mesh);
    cases.push_back({"second-set index out of range", fixture.Build(), kC3dBadMesh});
  }
  {
    C3dFixture fixture = CarWithMaterials(1);
    fixture.meshes.push_back(CarTriangle("a", 0));
    fixture.meshes[0].writeMaterialIndex = false;
    cases.push_back({"chunk without material index before the block", fixture.Build(), kC3dBadMesh});
  }
  {
    // A face count far beyond the file: the section check stops it before any read.
    std::vector<uint8_t> bytes = file;
    const size_t faceCountAt = 9 + 2 + 2;
    // This sets the top byte of the face count, making it at least 0x10000000.
    bytes[faceCountAt + 3] = 0x10;
    cases.push_back({"face count beyond the file", bytes, kC3dBadMesh});
  }
  for (const Case& c : cases) {
    // Each case is loaded on its own as a car, with a fresh builder.
    EXPECT_EQ(Load(c.bytes, kC3dCar)->result, c.expected) << c.what;
  }
}

TEST(C3dReader, MaterialsAndIndices) {
  // Index 0 is the file's first material (slot 1); N and 0xFFFFFFFF are the default material.
  C3dFixture fixture = CarWithMaterials(2);
  fixture.materials[1].reflectivity = 0.2f;
  fixture.materials[1].rgba[3] = 0.5f;
  // With two materials, indices 0 and 1 map to slots 1 and 2. Index 2 equals the count and, like
  // 0xFFFFFFFF and 0x7FFFFFFF, gives slot 0 (see expected).
  for (uint32_t index : {0u, 1u, 2u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
    fixture.meshes.push_back(CarTriangle("m" + std::to_string(fixture.meshes.size()), index));
  }
  const auto loaded = Load(fixture.Build(), kC3dCar);
  ASSERT_EQ(loaded->result, kC3dLoaded);
  EXPECT_EQ(loaded->builder->materialCount, 2);
  const int expected[] = {1, 2, 0, 0, 0};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(loaded->builder->Mesh(i).info.materialIndex, expected[i]) << i;

  // The default slot has white diffuse, colour alpha 0 and power 0.
  const C3dMaterial& defaults = loaded->materials[0];
  EXPECT_EQ(defaults.diffuse[0], 1.0f);
  EXPECT_EQ(defaults.diffuse[3], 1.0f);
  EXPECT_EQ(defaults.colour[3], 0.0f);
  EXPECT_EQ(defaults.power, 0.0f);
  const C3dMaterial& second = loaded->materials[2];
  EXPECT_EQ(second.colour[0], 0.2f);
  EXPECT_EQ(second.colour[3], 0.5f);
  EXPECT_EQ(second.diffuse[3], 0.5f);
  // Power is 1 minus reflectivity: 0.8 here, and 1 for material 1 with reflectivity 0.
  EXPECT_EQ(second.power, 1.0f - 0.2f);
  EXPECT_EQ(loaded->materials[1].power, 1.0f);
}

TEST(C3dReader, NoMaterialsMeansDefaultMaterialEverywhere) {
  C3dFixture fixture;
  fixture.meshes.push_back(CarTriangle("a", 0));
  // With no materials every index, 5 included, falls back to slot 0.
  fixture.meshes.push_back(CarTriangle("b", 5));
  const auto loaded = Load(fixture.Build(), kC3dCar);
  ASSERT_EQ(loaded->result, kC3dLoaded);
  EXPECT_EQ(loaded->builder->Mesh(0).info.materialIndex, 0);
  EXPECT_EQ(loaded->builder->Mesh(1).info.materialIndex, 0);
}

TEST(C3dReader, TextureFlagsAndSharing) {
  C3dFixture fixture = CarWithMaterials(5);
  fixture.materials[0].texture = "paint.jpg";
  fixture.materials[1].rgba[0] = 0.75f;  // no texture: the next byte is already the red float
  fixture.materials[2].texture = "paint.jpg";
  fixture.materials[2].secondTexture = "light.jpg";
  fixture.materials[3].texture = "light.jpg";
  fixture.materials[4].texture = "other.jpg";
  fixture.materials[4].secondTexture = "light.jpg";
  const auto loaded = Load(fixture.Build(), kC3dCar);
  ASSERT_EQ(loaded->result, kC3dLoaded);
  EXPECT_EQ(loaded->materials[2].colour[0], 0.75f);
  EXPECT_EQ(loaded->materials[2].hasTexture[0], 0);
  EXPECT_EQ(loaded->materials[2].hasTexture[1], 0);
  const std::vector<TextureCall>& calls = loaded->builder->textures;
  // Material 2 has no texture, so there are six calls. Sharing needs the same name in the same
  // slot: light.jpg in slot 0 of material 4 loads fresh, while slot 1 of material 5 shares from
  // material 3.
  ASSERT_EQ(calls.size(), 6u);
  // Material 3 shares material 1's first texture; a name used in another slot loads again.
  const TextureCall expected[] = {{1, 0, "paint.jpg", -1}, {3, 0, "paint.jpg", 1},  {3, 1, "light.jpg", -1},
                                  {4, 0, "light.jpg", -1}, {5, 0, "other.jpg", -1}, {5, 1, "light.jpg", 3}};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].material, expected[i].material) << i;
    EXPECT_EQ(calls[i].slot, expected[i].slot) << i;
    EXPECT_EQ(calls[i].name, expected[i].name) << i;
    EXPECT_EQ(calls[i].sharedFrom, expected[i].sharedFrom) << i;
  }
  // A shared texture still records its name in the material that uses it.
  EXPECT_STREQ(loaded->materials[3].textureName[1], "light.jpg");

  // A texture that was found but could not be made fails the material block.
  EXPECT_EQ(Load(fixture.Build(), kC3dCar, {"light.jpg"})->result, kC3dBadMaterials);
}

TEST(C3dReader, MeshListInNameOrder) {
  C3dFixture fixture = CarWithMaterials(1);
  for (const char* name : {"b", "a", "B", "b", "1body", "a"}) fixture.meshes.push_back(CarTriangle(name, 0));
  const auto loaded = Load(fixture.Build(), kC3dCar);
  ASSERT_EQ(loaded->result, kC3dLoaded);
  // Byte order puts digits before capitals and capitals before lower case.
  EXPECT_EQ(loaded->builder->NamesInOrder(), (std::vector<std::string>{"1body", "B", "a", "a", "b", "b"}));
  // Equal names keep their file order.
  const MeshNode* firstA = loaded->builder->head->next->next;
  EXPECT_EQ(firstA, &loaded->builder->Mesh(1));
  EXPECT_EQ(firstA->next, &loaded->builder->Mesh(5));
  // Prev links are kept as well as next links.
  EXPECT_EQ(loaded->builder->head->next->prev, loaded->builder->head);
}

TEST(C3dReader, CarColoursReplaceMaterialColours) {
  C3dFixture fixture = CarWithMaterials(4);
  fixture.meshes.push_back(CarTriangle("1body", 2));   // slot 3
  fixture.meshes.push_back(CarTriangle("window", 0));  // slot 1
  // The window match is case-sensitive, so "Wind" keeps its file red: index 1, slot 2, 0.2.
  fixture.meshes.push_back(CarTriangle("Wind", 1));    // slot 2: not a window
  fixture.meshes.push_back(CarTriangle("wheel", 3));   // slot 4
  const auto car = Load(fixture.Build(), kC3dCar);
  ASSERT_EQ(car->result, kC3dLoaded);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(car->materials[3].colour[c], kColours.body[c]);
    EXPECT_EQ(car->materials[1].colour[c], kColours.window[c]);
  }
  EXPECT_FLOAT_EQ(car->materials[2].colour[0], 0.2f);
  EXPECT_FLOAT_EQ(car->materials[4].colour[0], 0.4f);
  // The Direct3D material keeps the file's colour.
  EXPECT_FLOAT_EQ(car->materials[3].diffuse[0], 0.3f);

  // A map takes no colours.
  fixture.car = false;
  // Map records are three floats each, without normals.
  for (FixtureMesh& mesh : fixture.meshes) mesh.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const auto map = Load(fixture.Build(), kC3dMap);
  ASSERT_EQ(map->result, kC3dLoaded);
  // A map leaves slot 3's colour at the file's 0.3.
  EXPECT_FLOAT_EQ(map->materials[3].colour[0], 0.3f);
}

TEST(C3dReader, CarGeometryNormalsAndCoordinates) {
  C3dFixture fixture;
  FixtureMesh mesh;
  mesh.name = "two";
  // Positions with file normals that must not be used.
  mesh.positions = {0, 0, 0, 9, 9, 9, 1, 0, 0, 9, 9, 9, 0, 1, 0, 9, 9, 9, 0, 0, 1, 9, 9, 9};
  mesh.texCoords = {0.5f, 0.25f, 1.0f, 0.0f};
  mesh.faces = {{{0, 1, 2}, {0, 1, 0}, {0, 0, 0}}, {{0, 3, 1}, {1, 1, 1}, {0, 0, 0}}};
  mesh.secondSet = true;  // a car skips the second run
  mesh.secondTexCoords = {7, 7, 7, 7};
  fixture.meshes.push_back(mesh);
  const auto loaded = Load(fixture.Build(), kC3dCar);
  ASSERT_EQ(loaded->result, kC3dLoaded);
  const std::vector<CarVertex>& v = loaded->builder->Mesh(0).car;
  ASSERT_EQ(v.size(), 6u);
  // The face normals are (0,0,1) and (0,1,0), as lone vertices v[2] and v[4] show. Smoothing runs
  // in vertex order, in place. Position 0 is first at v[0]: (0,0,1) + (0,1,0) normalises to (0,
  // .707, .707). At v[3] it is summed again with the updated v[0]: (0, 1.707, .707) normalises to
  // (0, .924, .383). Positions 1 and 3 pair up the same way as v[1] and v[5].
  const float expected[6][3] = {
      {0, 0.7071068f, 0.7071068f}, {0, 0.7071068f, 0.7071068f}, {0, 0, 1}, {0, 0.9238795f, 0.3826834f}, {0, 1, 0},
      {0, 0.9238795f, 0.3826834f}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(v[i].nx, expected[i][0], 1e-6) << i;
    EXPECT_NEAR(v[i].ny, expected[i][1], 1e-6) << i;
    EXPECT_NEAR(v[i].nz, expected[i][2], 1e-6) << i;
  }
  EXPECT_EQ(v[4].z, 1.0f);
  EXPECT_EQ(v[0].u, 0.5f);
  EXPECT_EQ(v[0].v, 0.75f);  // v = 1 - 0.25
  EXPECT_EQ(v[1].u, 1.0f);
  EXPECT_EQ(v[1].v, 1.0f);
}

TEST(C3dReader, MapGeometryWithAndWithoutSecondSet) {
  C3dFixture fixture;
  fixture.car = false;
  FixtureMesh plain;
  plain.name = "a";
  plain.positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  plain.texCoords = {0.25f, 0.25f};
  plain.faces = {{{0, 1, 2}, {0, 0, 0}, {0, 0, 0}}};
  FixtureMesh lit = plain;
  lit.name = "b";
  lit.secondSet = true;
  lit.texCoords = {0.25f, 0.25f, 0.5f, 0.5f};
  lit.secondTexCoords = {0.125f, 0.375f, 0.0f, 1.0f};
  lit.faces = {{{2, 1, 0}, {0, 1, 0}, {1, 0, 1}}};
  fixture.meshes = {plain, lit};
  const auto loaded = Load(fixture.Build(), kC3dMap);
  ASSERT_EQ(loaded->result, kC3dLoaded);
  const std::vector<MapVertex>& a = loaded->builder->Mesh(0).map;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1].x, 1.0f);
  // The coordinate (0.25, 0.25) gives v1 = 1 - 0.25. With no second set, u2 and v2 stay 0.
  EXPECT_EQ(a[1].v1, 0.75f);
  EXPECT_EQ(a[1].u2, 0.0f);
  EXPECT_EQ(a[1].v2, 0.0f);
  const std::vector<MapVertex>& b = loaded->builder->Mesh(1).map;
  EXPECT_EQ(b[0].z, 1.0f);
  EXPECT_EQ(b[0].u2, 0.0f);
  EXPECT_EQ(b[0].v2, 0.0f);  // 1 - 1
  EXPECT_EQ(b[1].u1, 0.5f);
  EXPECT_EQ(b[1].v1, 0.5f);
  EXPECT_EQ(b[1].u2, 0.125f);
  // b[1] takes second pair 0 = (0.125, 0.375), so v2 = 1 - 0.375 = 0.625.
  EXPECT_EQ(b[1].v2, 0.625f);
}

TEST(C3dReader, BuilderRefusalFailsTheMesh) {
  C3dFixture fixture = CarWithMaterials(1);
  fixture.meshes.push_back(CarTriangle("a", 0));
  auto builder = std::make_unique<RecordingBuilder>(kC3dCar);
  builder->refuseMeshes = true;
  C3dMaterial materials[kC3dMaterialSlots];
  const std::vector<uint8_t> file = fixture.Build();
  // A false return from AddMesh makes the whole read kBadMesh.
  EXPECT_EQ(ReadC3dModel(file.data(), file.size(), kC3dCar, kColours, materials, *builder), kC3dBadMesh);
}

// The smoothing in vertex order, as plainly as it is defined: the reference for the fast one.
void ReferenceSmoothing(std::vector<CarVertex>& v) {
  for (size_t j = 0; j < v.size(); ++j) {
    D3DXVECTOR3 sum(v[j].nx, v[j].ny, v[j].nz);
    for (size_t k = 0; k < v.size(); ++k) {
      if (k != j && v[k].x == v[j].x && v[k].y == v[j].y && v[k].z == v[j].z) {
        sum += D3DXVECTOR3(v[k].nx, v[k].ny, v[k].nz);
      }
    }
    D3DXVec3Normalize(&sum, &sum);
    v[j].nx = sum.x;
    v[j].ny = sum.y;
    v[j].nz = sum.z;
  }
}

TEST(C3dReader, SmoothingMatchesTheVertexOrderDefinition) {
  // A grid of quads with shared corners, -0 beside +0, and random-ish normals.
  std::vector<CarVertex> vertices;
  unsigned seed = 12345;
  auto next = [&seed] {
    // A linear congruential step; the result lies in -1 to 0.998, in steps of 0.002.
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 16) % 1000) / 500.0f - 1.0f;
  };
  for (int i = 0; i < 600; ++i) {
    CarVertex v{};
    v.x = static_cast<float>(i % 7);
    // y is always zero, -0 on every eleventh vertex and +0 otherwise, so the groups come from x (7
    // values) and z (3 values). That gives 21 positions of about 29 vertices each.
    v.y = (i % 11 == 0) ? -0.0f : static_cast<float>((i / 7) % 5) * 0.0f;
    v.z = static_cast<float>(i % 3);
    v.nx = next();
    v.ny = next();
    v.nz = next();
    vertices.push_back(v);
  }
  std::vector<CarVertex> reference = vertices;
  ReferenceSmoothing(reference);
  // The optimised version is checked against the reference bit for bit.
  SmoothCarNormals(vertices.data(), vertices.size());
  // Groups of up to 64 vertices follow the definition bit for bit.
  for (size_t i = 0; i < vertices.size(); ++i) {
    ASSERT_EQ(vertices[i].nx, reference[i].nx) << i;
    ASSERT_EQ(vertices[i].ny, reference[i].ny) << i;
    ASSERT_EQ(vertices[i].nz, reference[i].nz) << i;
  }
}

TEST(C3dReader, SmoothingOfLargeGroupsStaysClose) {
  std::vector<CarVertex> vertices(300);
  for (size_t i = 0; i < vertices.size(); ++i) {
    // All 300 vertices share (1, 2, 3), which makes one group well past 64, with normals (i % 3, i
    // % 5, 1).
    vertices[i] = CarVertex{1, 2, 3, static_cast<float>(i % 3), static_cast<float>(i % 5), 1, 0, 0};
  }
  // NaN equals nothing, so vertex 7 is left alone and only normalised.
  vertices[7].x = std::nanf("");
  std::vector<CarVertex> reference = vertices;
  ReferenceSmoothing(reference);
  SmoothCarNormals(vertices.data(), vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    // Large groups only need to stay within 1e-4 of the reference.
    EXPECT_NEAR(vertices[i].nx, reference[i].nx, 1e-4) << i;
    EXPECT_NEAR(vertices[i].ny, reference[i].ny, 1e-4) << i;
    EXPECT_NEAR(vertices[i].nz, reference[i].nz, 1e-4) << i;
  }
}

}  // namespace

namespace {

TEST(C3dReader, TriangleNormalIsTheReversedCross) {
  const D3DXVECTOR3 n = TriangleNormal(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 2, 0));
  // (0,2,0) x (1,0,0) = (0, 0, -2).
  EXPECT_EQ(n, D3DXVECTOR3(0, 0, -2));  // (c - a) x (b - a), not normalised
}

}  // namespace
