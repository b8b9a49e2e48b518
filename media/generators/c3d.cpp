/*
 * Encodes the saver's C3D model format from plain mesh data. EncodeC3d checks the material limits
 * and each mesh through CheckMesh, then hands the model to WriteC3dAsGiven, which writes the model
 * with no checks. The writer leaves a zero in the header for the material block's offset, writes
 * each mesh chunk with a zero next-chunk offset that is patched once the chunk ends, then patches
 * the header and appends the material block. Writer only ever appends bytes, or overwrites four
 * bytes it has already written. ShareEqualVertices is separate: it merges duplicate positions and
 * coordinates in one mesh and remaps its faces.
 */
#include "c3d.h"

#include <array>
#include <cmath>
#include <map>
#include <cstring>

namespace media {

namespace {

// Each section of a chunk, and the material block, starts with one of these 16-bit markers.
constexpr std::uint16_t kChunkMarker = 0xABCD;
constexpr std::uint16_t kPositionMarker = 0x2FF2;
constexpr std::uint16_t kCoordinateMarker = 0x2EE2;
constexpr std::uint16_t kFaceMarker = 0x3FF3;
constexpr std::uint16_t kMaterialIndexMarker = 0x1FF1;
constexpr std::uint16_t kMaterialBlockMarker = 0x8777;
// Name() also writes a terminating zero, so a name of the longest allowed length takes 32 bytes.
constexpr size_t kMaxName = 31;
constexpr size_t kMaxMaterials = 99;

// PatchU32 needs four bytes already written at `at`; the writer fills its zero placeholders this
// way once the real offset is known.
class Writer {
 public:
  std::vector<std::uint8_t> bytes;
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) { Raw(&v, 2); }
  void U32(std::uint32_t v) { Raw(&v, 4); }
  void F32(float v) { Raw(&v, 4); }
  // The zero terminator is written too: "wheel" takes 6 bytes.
  void Name(const std::string& s) { Raw(s.c_str(), s.size() + 1); }
  void PatchU32(size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); }

 private:
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);  // the format is little-endian, as this machine
  }
};

// Stops at the first broken rule and prefixes the reason with the mesh name. Faces are checked
// corner by corner, and second-set indices are checked only when uv2 is present.
bool CheckMesh(C3dKind kind, const C3dMesh& mesh, size_t materialCount, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = "mesh \"" + mesh.name + "\": " + why;
    return false;
  };
  if (mesh.name.empty() || mesh.name.size() > kMaxName) return fail("name must have 1 to 31 characters");
  if (mesh.faces.empty()) return fail("no faces");
  if (kind == C3dKind::Car && mesh.normals.size() != mesh.positions.size())
    return fail("a normal is needed per position");
  if (kind == C3dKind::Car && !mesh.uv2.empty()) return fail("car meshes have one coordinate set");
  if (!mesh.uv2.empty() && mesh.uv2.size() != mesh.uv.size()) return fail("both coordinate sets need the same count");
  // With an empty material list, this fails for every mesh.
  if (mesh.material >= materialCount) return fail("material index out of range");
  for (const C3dFace& f : mesh.faces)
    for (int c = 0; c < 3; ++c) {
      if (f.p[c] >= mesh.positions.size() || f.t[c] >= mesh.uv.size()) return fail("face index out of range");
      if (!mesh.uv2.empty() && f.s[c] >= mesh.uv2.size()) return fail("second-set index out of range");
    }
  return true;
}

}  // namespace

// The `share` helper keeps the first occurrence of each key and maps every old index to a new one.
// For example, positions A, B, A give kept {0, 1} and index {0, 1, 0}. Positions are keyed
// together with their normals, so equal positions with different normals stay apart. When the
// normal count differs from the position count, normals are left untouched and a zero normal goes
// into the key.
void ShareEqualVertices(C3dMesh& mesh) {
  auto share = [](auto& values, auto key, auto remap) {
    std::map<decltype(key(0)), std::uint32_t> seen;
    std::vector<std::uint32_t> index(values.size());
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // A new index, the next slot in `kept`, is handed out only when the key has not been seen; a
      // repeated key gets the index of its first occurrence.
      auto [it, added] = seen.try_emplace(key(i), static_cast<std::uint32_t>(kept.size()));
      if (added) kept.push_back(i);
      index[i] = it->second;
    }
    remap(index, kept);
  };
  const bool withNormals = mesh.normals.size() == mesh.positions.size();
  share(
      mesh.positions,
      [&](std::size_t i) {
        const Vec3 p = mesh.positions[i], n = withNormals ? mesh.normals[i] : Vec3{};
        return std::array<float, 6>{p.x, p.y, p.z, n.x, n.y, n.z};
      },
      [&](const std::vector<std::uint32_t>& index, const std::vector<std::size_t>& kept) {
        std::vector<Vec3> positions, normals;
        for (std::size_t i : kept) {
          positions.push_back(mesh.positions[i]);
          if (withNormals) normals.push_back(mesh.normals[i]);
        }
        mesh.positions = std::move(positions);
        if (withNormals) mesh.normals = std::move(normals);
        for (C3dFace& f : mesh.faces)
          for (auto& p : f.p) p = index[p];
      });
  // Merging uv alone would leave uv2 with a different count, which CheckMesh rejects.
  if (!mesh.uv2.empty()) return;  // two parallel coordinate sets stay as they are
  share(
      mesh.uv,
      [&](std::size_t i) {
        return std::array<float, 2>{mesh.uv[i].u, mesh.uv[i].v};
      },
      [&](const std::vector<std::uint32_t>& index, const std::vector<std::size_t>& kept) {
        std::vector<Vec2> uv;
        for (std::size_t i : kept) uv.push_back(mesh.uv[i]);
        mesh.uv = std::move(uv);
        for (C3dFace& f : mesh.faces)
          for (auto& t : f.t) t = index[t];
      });
}

// A zero-length vector comes back as straight up, (0, 1, 0), instead of dividing by zero.
Vec3 Normalised(Vec3 a) {
  const float length = std::sqrt(Dot(a, a));
  return length > 0 ? a * (1.0f / length) : Vec3{0, 1, 0};
}

// On success `error` is left as it was. The checks run in order: material count, texture names,
// then meshes.
std::vector<std::uint8_t> EncodeC3d(C3dKind kind, const C3dModelData& model, std::string& error) {
  if (model.materials.size() > kMaxMaterials) {
    error = "more than 99 materials";
    return {};
  }
  for (const C3dMaterial& m : model.materials) {
    if (m.texture.size() > kMaxName || m.texture2.size() > kMaxName || (m.texture.empty() && !m.texture2.empty())) {
      error = "texture names must have at most 31 characters, and a second texture needs a first";
      return {};
    }
  }
  for (const C3dMesh& mesh : model.meshes)
    if (!CheckMesh(kind, mesh, model.materials.size(), error)) return {};
  return WriteC3dAsGiven(kind, model);
}

// The header is 'C', '3', 'D', a 16-bit 1, and a 32-bit placeholder for the material block's
// offset.
std::vector<std::uint8_t> WriteC3dAsGiven(C3dKind kind, const C3dModelData& model) {
  Writer w;
  w.U8('C');
  w.U8('3');
  w.U8('D');
  w.U16(1);
  const size_t materialOffsetAt = w.bytes.size();
  w.U32(0);
  for (const C3dMesh& mesh : model.meshes) {
    const bool secondSet = !mesh.uv2.empty();
    // A car mesh whose normal count does not match its position count gets (0, 1, 0) for every
    // position, instead of reading past the end of `normals`.
    const bool carNormals = kind == C3dKind::Car && mesh.normals.size() == mesh.positions.size();
    w.U16(kChunkMarker);
    w.Name(mesh.name);
    w.U32(static_cast<std::uint32_t>(mesh.faces.size()));
    w.U32(static_cast<std::uint32_t>(mesh.uv.size()));
    w.U32(static_cast<std::uint32_t>(mesh.positions.size()));
    w.U8(secondSet ? 1 : 0);
    // Patched after the chunk is written, with the absolute offset of the byte that follows the
    // chunk.
    const size_t nextChunkAt = w.bytes.size();
    w.U32(0);
    w.U16(kPositionMarker);
    w.U32(static_cast<std::uint32_t>(mesh.positions.size()));
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      w.F32(mesh.positions[i].x);
      w.F32(mesh.positions[i].y);
      w.F32(mesh.positions[i].z);
      // A car record is 24 bytes (position and normal); a map record is 12.
      if (kind == C3dKind::Car) {
        const Vec3 n = carNormals ? mesh.normals[i] : Vec3{0, 1, 0};
        w.F32(n.x);
        w.F32(n.y);
        w.F32(n.z);
      }
    }
    w.U16(kCoordinateMarker);
    w.U32(static_cast<std::uint32_t>(mesh.uv.size()));
    for (const Vec2& t : mesh.uv) {
      w.F32(t.u);
      w.F32(t.v);
    }
    // The second set follows the first as one run, with no count of its own: it uses the uv count
    // written above.
    if (secondSet)
      for (const Vec2& t : mesh.uv2) {
        w.F32(t.u);
        w.F32(t.v);
      }
    w.U16(kFaceMarker);
    w.U32(static_cast<std::uint32_t>(mesh.faces.size()));
    for (const C3dFace& f : mesh.faces) {
      for (std::uint32_t i : f.p) w.U32(i);
      for (std::uint32_t i : f.t) w.U32(i);
      // A face takes 24 bytes, or 36 for a map mesh with a second set; a car never writes `s`.
      if (secondSet && kind == C3dKind::Map)
        for (std::uint32_t i : f.s) w.U32(i);
    }
    if (mesh.writesMaterialIndex) {
      w.U16(kMaterialIndexMarker);
      w.U32(mesh.material);
    }
    w.PatchU32(nextChunkAt, static_cast<std::uint32_t>(w.bytes.size()));
  }
  // The absolute offset of the material block, which starts right after the last chunk.
  w.PatchU32(materialOffsetAt, static_cast<std::uint32_t>(w.bytes.size()));
  w.U16(kMaterialBlockMarker);
  w.U32(static_cast<std::uint32_t>(model.materials.size()));
  for (const C3dMaterial& m : model.materials) {
    // The second texture's flag is written only when a first texture exists.
    w.U8(m.texture.empty() ? 0 : 1);
    if (!m.texture.empty()) {
      w.Name(m.texture);
      w.U8(m.texture2.empty() ? 0 : 1);
      if (!m.texture2.empty()) w.Name(m.texture2);
    }
    w.F32(m.r);
    w.F32(m.g);
    w.F32(m.b);
    w.F32(m.a);
    w.F32(m.reflectivity);
  }
  return w.bytes;
}

}  // namespace media
