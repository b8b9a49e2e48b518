// The C3D model format of the saver, written from plain mesh data. The one writer of the tree:
// the content generators and the tests (which also write damaged files on purpose) use it.
// Reading goes through the saver's own reader (c3d_read.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

struct Vec2 {
  float u = 0, v = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Normalised(Vec3 a);

enum class C3dKind { Map, Car };

// Indices of one triangle: positions, first-set and (maps with a second set) second-set coordinates.
struct C3dFace {
  std::uint32_t p[3] = {};
  std::uint32_t t[3] = {};
  std::uint32_t s[3] = {};
};

// One mesh chunk. Texture coordinates are stored as the file holds them: v grows upwards
// (the saver turns v into 1 - v when it loads them). A map mesh has a second set when uv2
// is not empty; it then has as many entries as uv. Car meshes carry a normal per position.
struct C3dMesh {
  std::string name;  // at most 31 characters
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  std::vector<Vec2> uv2;
  std::vector<C3dFace> faces;
  std::uint32_t material = 0;       // 0-based index into the material list
  bool writesMaterialIndex = true;  // false leaves the section out (only a reader test wants that)
};

struct C3dMaterial {
  std::string texture;   // entry name in the same archive, empty for none; at most 31 characters
  std::string texture2;  // second texture (light map), only with a first texture
  float r = 1, g = 1, b = 1, a = 1;
  float reflectivity = 0;
};

struct C3dModelData {
  std::vector<C3dMesh> meshes;  // in file order
  std::vector<C3dMaterial> materials;
};

// Shares equal positions (with their normals) and equal coordinates between faces.
void ShareEqualVertices(C3dMesh& mesh);

// Encodes a model; returns an empty vector and a reason when the data breaks the format's limits.
std::vector<std::uint8_t> EncodeC3d(C3dKind kind, const C3dModelData& model, std::string& error);

// Writes the model as given, without checking a limit: counts are those of the vectors, a mesh
// with a second coordinate set writes its flag and run (faces carry second-set indices only in
// a map). For tests that need files the format does not allow.
std::vector<std::uint8_t> WriteC3dAsGiven(C3dKind kind, const C3dModelData& model);

}  // namespace media
