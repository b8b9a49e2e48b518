// Small C3D files for the tests, described as flat arrays and written by the content
// generators' writer as given (damaged files included).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "c3d.h"

struct FixtureFace {
  uint32_t p[3];
  uint32_t t[3];
  uint32_t s[3];
};

struct FixtureMesh {
  std::string name;
  std::vector<float> positions;  // 6 floats a record for a car (position, normal), 3 for a map
  std::vector<float> texCoords;  // u, v pairs
  std::vector<float> secondTexCoords;
  std::vector<FixtureFace> faces;
  bool secondSet = false;
  bool writeMaterialIndex = true;
  uint32_t materialIndex = 0;
};

struct FixtureMaterial {
  std::string texture;        // empty: first-texture flag 0
  std::string secondTexture;  // empty: second-texture flag 0
  float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float reflectivity = 0.0f;
};

class C3dFixture {
 public:
  bool car = true;
  std::vector<FixtureMesh> meshes;
  std::vector<FixtureMaterial> materials;

  std::vector<uint8_t> Build() const {
    media::C3dModelData model;
    for (const FixtureMesh& from : meshes) model.meshes.push_back(Mesh(from));
    for (const FixtureMaterial& from : materials) {
      model.materials.push_back({from.texture, from.texture.empty() ? std::string() : from.secondTexture, from.rgba[0],
                                 from.rgba[1], from.rgba[2], from.rgba[3], from.reflectivity});
    }
    return media::WriteC3dAsGiven(car ? media::C3dKind::Car : media::C3dKind::Map, model);
  }

 private:
  static std::vector<media::Vec2> Pairs(const std::vector<float>& values) {
    std::vector<media::Vec2> pairs;
    for (size_t i = 0; i + 1 < values.size(); i += 2) pairs.push_back({values[i], values[i + 1]});
    return pairs;
  }

  media::C3dMesh Mesh(const FixtureMesh& from) const {
    media::C3dMesh mesh;
    mesh.name = from.name;
    const size_t record = car ? 6 : 3;
    for (size_t i = 0; i + record <= from.positions.size(); i += record) {
      const float* p = &from.positions[i];
      mesh.positions.push_back({p[0], p[1], p[2]});
      if (car) mesh.normals.push_back({p[3], p[4], p[5]});
    }
    mesh.uv = Pairs(from.texCoords);
    if (from.secondSet) mesh.uv2 = Pairs(from.secondTexCoords);
    for (const FixtureFace& face : from.faces) {
      media::C3dFace f;
      for (int c = 0; c < 3; ++c) f.p[c] = face.p[c], f.t[c] = face.t[c], f.s[c] = face.s[c];
      mesh.faces.push_back(f);
    }
    mesh.material = from.materialIndex;
    mesh.writesMaterialIndex = from.writeMaterialIndex;
    return mesh;
  }
};

// A car mesh of one triangle at the given height, with material index `material`.
inline FixtureMesh CarTriangle(const std::string& name, uint32_t material, float height = 0.0f) {
  FixtureMesh mesh;
  mesh.name = name;
  mesh.positions = {0, height, 0, 0, 0, 0, 1, height, 0, 0, 0, 0, 0, height + 1, 0, 0, 0, 0};
  mesh.texCoords = {0.0f, 0.25f};
  mesh.faces = {{{0, 1, 2}, {0, 0, 0}, {0, 0, 0}}};
  mesh.materialIndex = material;
  return mesh;
}
