/*
 * Reads a C3D file back into plain mesh data by running the saver's ReadC3dModel with a
 * PlainModelBuilder. For each mesh the reader builds, the builder turns the expanded per-corner
 * vertex records into a C3dMesh. The reader fills material slots: slot 0 holds its default, and
 * the file's materials occupy slots 1 up to the count. After the read, ReadC3d converts those
 * slots into the material list and points meshes that use the default at one extra material
 * appended at the end.
 */
#include "c3d_read.h"

#include "c3d_reader.h"

namespace media {

namespace {

class PlainModelBuilder : public C3dModelBuilder {
 public:
  PlainModelBuilder(::C3dKind kind, C3dModelData& model) : kind_(kind), model_(model) {}

  // Accepts every texture without loading it, so reading needs no archive.
  bool LoadTexture(int, int, const char*, int) override { return true; }
  void MaterialsRead(int materialCount) override { materialCount_ = materialCount; }

  bool AddMesh(const C3dMeshInfo& info, const C3dMeshGeometry& geometry) override {
    C3dMesh mesh;
    mesh.name = info.name;
    // The reader's index 0 selects the default and file materials count from 1. The default is
    // marked kDefault until ReadC3d knows where it will land in the list.
    usesDefault_ |= info.materialIndex == 0;
    mesh.material = info.materialIndex == 0 ? kDefault : static_cast<std::uint32_t>(info.materialIndex - 1);
    const size_t count = geometry.VertexCount();
    if (kind_ == kC3dCar) {
      std::vector<CarVertex> vertices(count);
      geometry.WriteCar(vertices.data());
      for (const CarVertex& v : vertices) {
        mesh.positions.push_back({v.x, v.y, v.z});
        mesh.normals.push_back({v.nx, v.ny, v.nz});
        // Undoes the saver's 1 - v flip, so the mesh keeps the file's convention of v growing
        // upwards.
        mesh.uv.push_back({v.u, 1 - v.v});
      }
    } else {
      std::vector<MapVertex> vertices(count);
      geometry.WriteMap(vertices.data());
      for (const MapVertex& v : vertices) {
        mesh.positions.push_back({v.x, v.y, v.z});
        mesh.uv.push_back({v.u1, 1 - v.v1});
        if (info.hasSecondUV) mesh.uv2.push_back({v.u2, 1 - v.v2});
      }
    }
    // Three records make one face: a count of 9 gives faces {0,1,2}, {3,4,5}, {6,7,8}. Leftover
    // records beyond a multiple of three get no face. `s` is filled even when there is no second
    // set.
    for (std::uint32_t i = 0; i < count / 3; ++i) {
      C3dFace face;
      for (std::uint32_t c = 0; c < 3; ++c) face.p[c] = face.t[c] = face.s[c] = 3 * i + c;
      mesh.faces.push_back(face);
    }
    model_.meshes.push_back(std::move(mesh));
    return true;
  }

  int materialCount() const { return materialCount_; }
  bool usesDefault() const { return usesDefault_; }
  static constexpr std::uint32_t kDefault = 0xFFFFFFFFu;

 private:
  ::C3dKind kind_;
  C3dModelData& model_;
  int materialCount_ = 0;
  bool usesDefault_ = false;
};

// Reflectivity is 1 - power: a power of 0.25 gives 0.75.
C3dMaterial PlainMaterial(const ::C3dMaterial& record) {
  C3dMaterial material;
  if (record.hasTexture[0]) {
    material.texture = record.textureName[0];
    if (record.hasTexture[1]) material.texture2 = record.textureName[1];
  }
  // The diffuse colour keeps the file's values; the colour may carry a car's body colour.
  material.r = record.diffuse[0];
  material.g = record.diffuse[1];
  material.b = record.diffuse[2];
  material.a = record.diffuse[3];
  material.reflectivity = 1 - record.power;
  return material;
}

}  // namespace

bool ReadC3d(C3dKind kind, const std::vector<std::uint8_t>& bytes, C3dModelData& model, std::string& error) {
  // Cleared here and again on failure, so a refused file leaves no partial model.
  model = {};
  const ::C3dKind saverKind = kind == C3dKind::Car ? kC3dCar : kC3dMap;
  PlainModelBuilder builder(saverKind, model);
  ::C3dMaterial materials[kC3dMaterialSlots] = {};
  // Both car colours are passed as opaque white.
  const C3dCarColours colours = {{1, 1, 1, 1}, {1, 1, 1, 1}};
  const C3dLoadResult result = ReadC3dModel(bytes.data(), bytes.size(), saverKind, colours, materials, builder);
  if (result != kC3dLoaded) {
    // Any failure other than a bad magic or a bad material block is reported as a bad mesh chunk.
    error = result == kC3dBadMagic       ? "not a C3D file"
            : result == kC3dBadMaterials ? "bad material block"
                                         : "bad mesh chunk";
    model = {};
    return false;
  }
  // Slot m becomes list entry m - 1, which matches the index the builder stored.
  for (int m = 1; m <= builder.materialCount(); ++m) model.materials.push_back(PlainMaterial(materials[m]));
  if (builder.usesDefault()) {
    // The default goes right after the file's materials: with 3 materials, it sits at index 3.
    const std::uint32_t fallback = static_cast<std::uint32_t>(model.materials.size());
    model.materials.push_back(PlainMaterial(materials[0]));
    for (C3dMesh& mesh : model.meshes)
      if (mesh.material == PlainModelBuilder::kDefault) mesh.material = fallback;
  }
  return true;
}

}  // namespace media
