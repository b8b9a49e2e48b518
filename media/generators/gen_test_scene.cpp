// Writes the small scene the scene tests under Wine load: a map of a floor and a back wall, the
// smoke, flare and environment pictures, and a box-shaped car with a body and a window mesh.
//   gen_test_scene OUTPUT_FOLDER
// Output: 473/ (map.c3d, floor.bmp, wall.bmp, floor_glaze.tga), 453/Texture/ (smoke.png,
// flare.tga, map.dds) and car/car.c3d.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "c3d.h"
#include "image.h"
#include "shapes.h"

using namespace media;

namespace {

// The scene draws counter-clockwise faces in its normal pass: every triangle is given clockwise
// as seen from its front, so its corners are written in the other order.
C3dFace Written(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t ta, std::uint32_t tb,
                std::uint32_t tc) {
  C3dFace face;
  const std::uint32_t p[3] = {a, c, b}, t[3] = {ta, tc, tb};
  for (int k = 0; k < 3; ++k) face.p[k] = p[k], face.t[k] = face.s[k] = t[k];
  return face;
}

// A quad with one picture over it (and the same coordinates as second set when asked).
C3dMesh Quad(const std::string& name, const std::vector<Vec3>& corners, std::uint32_t material, bool secondSet) {
  C3dMesh mesh;
  mesh.name = name;
  mesh.positions = corners;
  mesh.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  if (secondSet) mesh.uv2 = mesh.uv;
  mesh.faces = {Written(0, 1, 2, 0, 1, 2), Written(0, 2, 3, 0, 2, 3)};
  mesh.material = material;
  return mesh;
}

// Twelve outward-facing triangles (clockwise seen from outside, as Direct3D culls).
C3dMesh Box(const std::string& name, Vec3 low, Vec3 high, std::uint32_t material) {
  C3dMesh mesh;
  mesh.name = name;
  for (float x : {low.x, high.x})
    for (float y : {low.y, high.y})
      for (float z : {low.z, high.z}) {
        mesh.positions.push_back({x, y, z});
        mesh.normals.push_back({0, 1, 0});
      }
  mesh.uv = {{0, 0}};
  // Corner index = xi * 4 + yi * 2 + zi.
  const std::uint32_t sides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& s : sides) {
    mesh.faces.push_back(Written(s[0], s[1], s[2], 0, 0, 0));
    mesh.faces.push_back(Written(s[0], s[2], s[3], 0, 0, 0));
  }
  mesh.material = material;
  return mesh;
}

// A sprite of the given colour whose alpha falls from the centre to the edge.
Image Radial(int size, Colour inner) {
  Image image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float cx = (x + 0.5f) / size * 2 - 1, cy = (y + 0.5f) / size * 2 - 1;
      const float d = std::min(1.0f, std::sqrt(cx * cx + cy * cy));
      const int alpha = d < 1 ? static_cast<int>(255 * (1 - d)) : 0;
      image.at(x, y) = {inner.r, inner.g, inner.b, alpha / 255.0f};
    }
  return image;
}

bool WriteModel(C3dKind kind, const C3dModelData& model, const std::string& path) {
  std::string error;
  const std::vector<std::uint8_t> bytes = EncodeC3d(kind, model, error);
  if (bytes.empty()) {
    std::fprintf(stderr, "gen_test_scene: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return WriteFile(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_test_scene OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string out = argv[1];
  if (!MakeDirectories(out + "/473") || !MakeDirectories(out + "/453/Texture") || !MakeDirectories(out + "/car"))
    return 1;
  bool ok = true;

  // Map: "0floor" sorts first, so it is drawn last over the mirror image; it blends through the
  // alpha of its second texture. A dark back wall stands behind the car.
  C3dModelData map;
  map.meshes.push_back(Quad("0floor", {{-12, 0, -12}, {-12, 0, 12}, {12, 0, 12}, {12, 0, -12}}, 0, true));
  map.meshes.push_back(Quad("wall", {{-12, 0, 11}, {-12, 6, 11}, {12, 6, 11}, {12, 0, 11}}, 1, false));
  map.materials.push_back({"floor.bmp", "floor_glaze.tga", 1, 1, 1, 1, 0});
  map.materials.push_back({"wall.bmp", "", 1, 1, 1, 1, 0});
  ok &= WriteModel(C3dKind::Map, map, out + "/473/map.c3d");
  ok &= WriteBmp24(Image(8, 8, Rgb(90, 90, 96)), out + "/473/floor.bmp");
  ok &= WriteBmp24(Image(8, 8, Rgb(40, 40, 44)), out + "/473/wall.bmp");
  ok &= WriteTga(Image(8, 8, Rgb(255, 255, 255, 110 / 255.0f)), out + "/473/floor_glaze.tga");

  // Effects.
  ok &= WritePng(Radial(16, Rgb(200, 200, 200)), out + "/453/Texture/smoke.png", true);
  ok &= WriteTga(Radial(16, Rgb(255, 255, 255)), out + "/453/Texture/flare.tga");
  const Colour sky = Rgb(200, 200, 255);
  const Image faces[6] = {
      Image(8, 8, sky), Image(8, 8, sky), Image(8, 8, Rgb(255, 255, 255)), Image(8, 8, Rgb(60, 60, 60)),
      Image(8, 8, sky), Image(8, 8, sky)};
  ok &= WriteDdsCube(faces, out + "/453/Texture/map.dds");

  // Car: a body box and a window box on top; the mesh names give the colours.
  C3dModelData car;
  car.meshes.push_back(Box("1body", {-1.0f, 0.0f, -2.0f}, {1.0f, 0.8f, 2.0f}, 0));
  car.meshes.push_back(Box("window", {-0.8f, 0.8f, -1.0f}, {0.8f, 1.3f, 1.0f}, 1));
  car.materials.push_back({"", "", 1, 1, 1, 1, 0.2f});
  car.materials.push_back({"", "", 0, 0, 0, 1, 0.5f});
  ok &= WriteModel(C3dKind::Car, car, out + "/car/car.c3d");
  return ok ? 0 : 1;
}
