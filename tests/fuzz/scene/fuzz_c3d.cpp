// Feeds arbitrary bytes to the C3D reader as a car and as a map, writing every mesh it accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "c3d_reader.h"

namespace {

class WritingBuilder : public C3dModelBuilder {
 public:
  explicit WritingBuilder(C3dKind kind) : kind_(kind) {}
  bool LoadTexture(int material, int textureSlot, const char*, int sharedFrom) override {
    // Shared textures always come from an earlier material of the same slot.
    if (sharedFrom >= material || textureSlot < 0 || textureSlot > 1) __builtin_trap();
    return true;
  }
  void MaterialsRead(int count) override {
    if (count < 0 || count >= kC3dMaterialSlots) __builtin_trap();
  }
  bool AddMesh(const C3dMeshInfo& info, const C3dMeshGeometry& geometry) override {
    if (info.materialIndex < 0 || info.materialIndex >= kC3dMaterialSlots) __builtin_trap();
    if (geometry.VertexCount() > (1u << 20)) return false;
    if (kind_ == kC3dCar) {
      car_.resize(geometry.VertexCount());
      geometry.WriteCar(car_.data());
    } else {
      map_.resize(geometry.VertexCount());
      geometry.WriteMap(map_.data());
    }
    return true;
  }

 private:
  C3dKind kind_;
  std::vector<CarVertex> car_;
  std::vector<MapVertex> map_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so that any read past the end is caught.
  const std::vector<uint8_t> file(data, data + size);
  static C3dMaterial materials[kC3dMaterialSlots];
  const C3dCarColours colours = {{1, 0, 0, 1}, {0, 0, 1, 0.5f}};
  for (C3dKind kind : {kC3dCar, kC3dMap}) {
    WritingBuilder builder(kind);
    ReadC3dModel(file.data(), file.size(), kind, colours, materials, builder);
  }
  return 0;
}
