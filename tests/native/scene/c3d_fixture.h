// Writes small C3D files for the tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct FixtureFace {
  uint32_t p[3];
  uint32_t t[3];
  uint32_t s[3];
};

struct FixtureMesh {
  std::string name;
  std::vector<float> positions;  // 6 floats a record for a car, 3 for a map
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
    std::vector<uint8_t> out;
    out.reserve(256);
    for (char c : {'C', '3', 'D'}) out.push_back(static_cast<uint8_t>(c));
    Put16(out, 1);
    const size_t offsetAt = out.size();
    Put32(out, 0);
    for (const FixtureMesh& mesh : meshes) {
      Put16(out, 0xABCD);
      PutName(out, mesh.name);
      Put32(out, static_cast<uint32_t>(mesh.faces.size()));
      Put32(out, static_cast<uint32_t>(mesh.texCoords.size() / 2));
      Put32(out, static_cast<uint32_t>(mesh.positions.size() / (car ? 6 : 3)));
      out.push_back(mesh.secondSet ? 1 : 0);
      Put32(out, 0);
      Put16(out, 0x2FF2);
      Put32(out, 0);
      for (float f : mesh.positions) PutFloat(out, f);
      Put16(out, 0x2EE2);
      Put32(out, 0);
      for (float f : mesh.texCoords) PutFloat(out, f);
      if (mesh.secondSet) {
        for (float f : mesh.secondTexCoords) PutFloat(out, f);
      }
      Put16(out, 0x3FF3);
      Put32(out, 0);
      for (const FixtureFace& face : mesh.faces) {
        for (uint32_t v : face.p) Put32(out, v);
        for (uint32_t v : face.t) Put32(out, v);
        if (!car && mesh.secondSet) {
          for (uint32_t v : face.s) Put32(out, v);
        }
      }
      if (mesh.writeMaterialIndex) {
        Put16(out, 0x1FF1);
        Put32(out, mesh.materialIndex);
      }
    }
    const uint32_t materialOffset = static_cast<uint32_t>(out.size());
    std::memcpy(out.data() + offsetAt, &materialOffset, 4);
    Put16(out, 0x8777);
    Put32(out, static_cast<uint32_t>(materials.size()));
    for (const FixtureMaterial& material : materials) {
      out.push_back(material.texture.empty() ? 0 : 1);
      if (!material.texture.empty()) {
        PutName(out, material.texture);
        out.push_back(material.secondTexture.empty() ? 0 : 1);
        if (!material.secondTexture.empty()) PutName(out, material.secondTexture);
      }
      for (float f : material.rgba) PutFloat(out, f);
      PutFloat(out, material.reflectivity);
    }
    return out;
  }

  static void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  static void PutFloat(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(out, bits);
  }
  static void PutName(std::vector<uint8_t>& out, const std::string& name) {
    for (char c : name) out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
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
