// Renders one generated car alone from six sides into one picture, for looking the content over
// (not part of the build's content):
//   car_views CAR_FOLDER BODY_COLOUR WINDOW_COLOUR OUTPUT_PNG [SIZE]
// The colours are 0xRRGGBB as the car list holds them. The views, each SIZE x 3/4 SIZE: left
// side, right side, front three-quarters, rear three-quarters, from above, and the front.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "c3d.h"
#include "c3d_read.h"
#include "image.h"
#include "scene_render.h"

using namespace media;

namespace {

Colour FromHex(const char* text, float alpha) {
  const unsigned long v = std::strtoul(text, nullptr, 16);
  return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, alpha};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: car_views CAR_FOLDER BODY_COLOUR WINDOW_COLOUR OUTPUT_PNG [SIZE]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int size = argc == 6 ? std::atoi(argv[5]) : 480;
  std::vector<std::uint8_t> bytes;
  C3dModelData car;
  std::string error;
  if (!ReadFile(folder + "/car.c3d", bytes) || !ReadC3d(C3dKind::Car, bytes, car, error)) {
    std::fprintf(stderr, "car_views: cannot read %s/car.c3d: %s\n", folder.c_str(), error.c_str());
    return 1;
  }
  FolderTextures textures(folder);
  SceneRenderer scene;
  scene.AddCar(car, [&](const std::string& name) { return textures.Get(name); },
               {FromHex(argv[2], 1), FromHex(argv[3], 0.6f)});
  // A soft studio: light above, darker towards the floor.
  Image faces[6];
  for (int f = 0; f < 6; ++f) {
    faces[f] = Image(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const float up = CubeDirection(f, x, y, 16).y;
        const float v = 0.35f + 0.45f * (up + 1) / 2;
        faces[f].at(x, y) = {v, v, v * 1.05f, 1};
      }
  }
  scene.SetEnvironment(faces);
  scene.Build();
  const int w = size, h = size * 3 / 4;
  const Vec3 target{0, 0.55f, 0};
  const Vec3 eyes[6] = {{0, 0.9f, -5.6f},    {0, 0.9f, 5.6f},       {3.9f, 2.0f, -3.3f},
                        {-3.9f, 2.0f, 3.3f}, {-0.6f, 6.2f, -0.01f}, {5.2f, 1.1f, 0.01f}};
  Image sheet(w * 3, h * 2);
  for (int v = 0; v < 6; ++v) {
    const Image view = scene.RenderView(eyes[v], target, 0.62f, w, h, 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) sheet.at((v % 3) * w + x, (v / 3) * h + y) = view.at(x, y);
  }
  return WritePng(sheet, argv[4], false) ? 0 : 1;
}
