// Software rendering of C3D models with their textures: the environment cube map of the
// showroom and small previews of the whole scene.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "c3d.h"
#include "image.h"
#include "raytrace.h"

namespace media {

using TextureLookup = std::function<const Image*(const std::string& name)>;

// The textures of a model's folder (a generated car's), read on demand by entry name, JPEG or
// PNG, and kept; null for one that cannot be read.
class FolderTextures {
 public:
  explicit FolderTextures(std::string folder) : folder_(std::move(folder)) {}
  const Image* Get(const std::string& name);

 private:
  std::string folder_;
  std::map<std::string, std::unique_ptr<Image>> cache_;
};

struct CarPaint {
  Colour body{0.66f, 0.08f, 0.11f, 1};
  Colour window{0.1f, 0.12f, 0.15f, 0.6f};
};

class SceneRenderer {
 public:
  // The map's first mesh in name order is its floor, which mirrors what stands on it.
  void AddMap(const C3dModelData& model, const TextureLookup& textures);
  void AddCar(const C3dModelData& model, const TextureLookup& textures, const CarPaint& paint);
  void SetEnvironment(const Image (&faces)[6]) { environment_ = faces; }
  void SetLamps(const std::vector<Vec3>& lamps, const Image* flare) { lamps_ = lamps, flare_ = flare; }
  void Build() { scene_.Build(); }

  Colour Trace(Vec3 origin, Vec3 direction, int depth) const;
  // Camera view as the saver sets it up: vertical field of view in radians, looking at target.
  Image RenderView(Vec3 eye, Vec3 target, float fovY, int width, int height, int samples) const;
  // Six faces in the order +X -X +Y -Y +Z -Z, as Direct3D lays out a cube texture.
  void RenderCube(Vec3 centre, int size, Image (&faces)[6]) const;

 private:
  struct Surface {
    const Image* texture = nullptr;
    const Image* lightMap = nullptr;
    Colour colour{1, 1, 1, 1};
    float reflectivity = 0;
    bool car = false;
    bool floor = false;
  };
  void AddModel(const C3dModelData& model, const TextureLookup& textures, bool car, const CarPaint& paint);
  Colour SampleEnvironment(Vec3 direction) const;

  RayScene scene_;
  std::vector<Surface> surfaces_;
  std::vector<bool> oneSided_;  // per surface: the car's, culled from behind as the saver culls
  const Image* environment_ = nullptr;
  std::vector<Vec3> lamps_;
  const Image* flare_ = nullptr;
};

// Direction through texel (x, y) of a cube face of the given size.
Vec3 CubeDirection(int face, float x, float y, int size);

// Sorts meshes by name the way the saver keeps its mesh list (byte-wise, stable).
std::vector<const C3dMesh*> MeshesInNameOrder(const C3dModelData& model);

}  // namespace media
