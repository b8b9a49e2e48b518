// Writes the showroom: "MAP.C3D" with its base textures and baked light maps, the environment
// cube map "TEXTURE/MAP.DDS" seen from the car's place, and, given a car folder, the preview
// bitmap of the scene.
//   gen_showroom MAP_FOLDER TEXTURE_FOLDER [CAR_FOLDER PREVIEW_BMP [LARGE_PREVIEW_PNG]]
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "c3d.h"
#include "c3d_read.h"
#include "image.h"
#include "noise.h"
#include "scene_render.h"
#include "shapes.h"
#include "text.h"

using namespace media;

namespace {

// Room bounds: the camera circles at 6 to 8 units and may stand outside the front and back
// walls; its near plane (distance / 2.2) then cuts them away.
constexpr float kMinX = -8.45f, kMaxX = 8.45f, kMinZ = -6.9f, kMaxZ = 7.05f, kHeight = 5.0f;

// The eight lamp flares of the frame render, each on a wall bracket.
const Vec3 kLamps[8] = {{-8.1f, 2.6f, -4.0f},  {-8.1f, 2.6f, 4.0f}, {8.07f, 2.6f, 1.0f},   {8.07f, 2.6f, -3.74f},
                        {5.27f, 2.6f, -6.55f}, {3.0f, 2.6f, 6.7f},  {-1.1f, 2.6f, -6.55f}, {-6.12f, 2.6f, -6.55f}};
const Vec3 kSmokeOutlet{3.95f, 0.75f, 6.55f};

// A rectangle o, o+u, o+u+v, o+v; u points right and v up as seen from its visible side.
struct Quad {
  Vec3 o, u, v;
  float tileU = 0, tileV = 0;  // texture repeat in scene units; 0 stretches the texture once over the edge
  Vec3 normal() const { return Normalised(Cross(v, u)); }
};

struct Part {
  std::string mesh;
  std::string texture;    // entry name of the base texture
  std::string lightName;  // entry name of the light map, empty for self-lit parts
  std::vector<Quad> quads;
  Image lightMap;
};

float Length(Vec3 v) { return std::sqrt(Dot(v, v)); }

// Box faces with outward normals.
void AddBox(Part& part, Vec3 lo, Vec3 hi, float tile) {
  const Vec3 d = hi - lo;
  auto quad = [&](Vec3 o, Vec3 u, Vec3 v) { part.quads.push_back({o, u, v, tile, tile}); };
  quad({lo.x, lo.y, lo.z}, {d.x, 0, 0}, {0, d.y, 0});   // front, facing -z
  quad({hi.x, lo.y, hi.z}, {-d.x, 0, 0}, {0, d.y, 0});  // back, facing +z
  quad({lo.x, lo.y, hi.z}, {0, 0, -d.z}, {0, d.y, 0});  // left, facing -x
  quad({hi.x, lo.y, lo.z}, {0, 0, d.z}, {0, d.y, 0});   // right, facing +x
  quad({lo.x, hi.y, lo.z}, {d.x, 0, 0}, {0, 0, d.z});   // top, facing +y
  quad({lo.x, lo.y, hi.z}, {d.x, 0, 0}, {0, 0, -d.z});  // bottom, facing -y
}

// ---- light ----

Colour Tone(Colour c) {
  auto f = [](float v) { return 1 - std::exp(-v * 1.25f); };
  return {f(c.r), f(c.g), f(c.b), c.a};
}

// Light arriving at a point of the room's surfaces (before the texture), from the eight wall
// lamps, a soft overhead panel above the car and a little bounce light.
Colour LightAt(Vec3 p, Vec3 n, bool floor) {
  Colour sum{0.13f, 0.14f, 0.17f, 1};
  const Colour lampColour{1.0f, 0.86f, 0.64f, 1};
  for (const Vec3& lamp : kLamps) {
    const Vec3 d = lamp - p;
    const float distance = Length(d);
    const float facing = Dot(n, d) / std::max(distance, 1e-3f);
    if (facing > 0) sum = Add(sum, Scale(lampColour, 2.6f * facing / (1 + 0.32f * distance * distance)));
    // Wall wash: the bracket throws a fan of light up and down the wall it hangs on.
    const float offWall = std::fabs(Dot(d, n));
    if (!floor && offWall < 0.6f && facing < 0.7f) {
      const Vec3 along = d - n * Dot(d, n);
      const float horizontal = std::sqrt(std::max(0.0f, Dot(along, along) - d.y * d.y));
      const float vertical = std::fabs(d.y);
      const float fan = std::exp(-horizontal * horizontal / (0.08f + 0.09f * vertical)) * std::exp(-vertical / 1.6f);
      sum = Add(sum, Scale(lampColour, 0.9f * fan));
    }
  }
  // The overhead panel: a few points spread over a soft rectangle above the car.
  const Colour panel{0.92f, 0.95f, 1.0f, 1};
  for (float x = -2.4f; x <= 2.41f; x += 1.2f)
    for (float z = -1.2f; z <= 1.21f; z += 1.2f) {
      const Vec3 d = Vec3{x, kHeight - 0.05f, z} - p;
      const float distance = Length(d);
      const float facing = Dot(n, d) / distance;
      const float downward = std::max(0.0f, d.y / distance);
      if (facing > 0) sum = Add(sum, Scale(panel, 0.30f * facing * downward / (1 + 0.05f * distance * distance)));
    }
  return sum;
}

Image BakeLightMap(const Quad& q, int width, int height, bool floor) {
  Image map(width, height);
  const Vec3 n = q.normal();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float s = (x + 0.5f) / width, t = 1 - (y + 0.5f) / height;
      const Vec3 p = q.o + q.u * s + q.v * t;
      Colour c = LightAt(p, n, floor);
      // Corners and the foot of each wall get a little less light.
      const float toWall = std::min({p.x - kMinX, kMaxX - p.x, p.z - kMinZ, kMaxZ - p.z});
      const float toFloor = floor ? 10.0f : p.y, toCeiling = kHeight - p.y;
      const float edge = std::min({toWall, toFloor, toCeiling}) + (floor || std::fabs(n.y) > 0.5f ? 0 : 10);
      const float occlusion = 1 - 0.35f * std::exp(-std::max(0.0f, std::min(edge, floor ? toWall : toFloor)) / 0.35f);
      c = Scale(c, occlusion);
      if (floor) {
        // Contact shadow where the car stands (its length along x).
        const float ex = p.x / 2.1f, ez = p.z / 0.95f;
        const float footprint = std::pow(ex * ex * ex * ex + ez * ez * ez * ez, 0.25f);
        const float shade = std::clamp((footprint - 0.75f) / 0.55f, 0.0f, 1.0f);
        c = Scale(c, 0.38f + 0.62f * shade * shade * (3 - 2 * shade));
        // The smoke machine's foot.
        const float mx = std::max(0.0f, std::fabs(p.x - kSmokeOutlet.x) - 0.5f);
        const float mz = std::max(0.0f, std::fabs(p.z - 6.65f) - 0.35f);
        c = Scale(c, 1 - 0.45f * std::exp(-std::hypot(mx, mz) / 0.15f));
      }
      c = Tone(c);
      // The floor is polished: its light map's alpha leaves room for the mirror image.
      c.a = floor ? 0.58f : 1.0f;
      map.at(x, y) = c;
    }
  return map;
}

// ---- textures ----

Image FloorTexture() {
  // Two by two stone tiles with thin joints; the texture repeats every 2.4 units.
  constexpr int kSize = 512;
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
      const int tile = (u >= 0.5f ? 1 : 0) + (v >= 0.5f ? 2 : 0);
      const float veins = FractalNoise(u * 2, v * 2, 3, 5, 11 + tile);
      const float vein = std::pow(1 - std::fabs(std::sin((u * 3 + v * 2 + veins * 3.5f) * 3.14159f)), 12.0f);
      const float cloud = FractalNoise(u, v, 4, 4, 5);
      Colour c = Mix(Rgb(52, 56, 64), Rgb(78, 82, 92), cloud);
      c = Mix(c, Rgb(150, 154, 162), vein * 0.35f);
      if (tile == 1 || tile == 2) c = Scale(c, 0.93f);
      const float jointU = std::min(std::fabs(u - 0.5f), std::min(u, 1 - u)) * kSize;
      const float jointV = std::min(std::fabs(v - 0.5f), std::min(v, 1 - v)) * kSize;
      const float joint = std::min(jointU, jointV);
      if (joint < 1.6f) c = Mix(Rgb(20, 21, 24), c, joint / 1.6f);
      image.at(x, y) = c;
    }
  return image;
}

Image WallTexture() {
  // One wall panel 2.5 units wide, the full 5 units high: skirting, panel field, a trim line
  // with a light strip, and a darker frieze up to the ceiling.
  constexpr int kWidth = 256, kRows = 512;
  Image image(kWidth, kRows);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float u = (x + 0.5f) / kWidth;
      const float h = (1 - (y + 0.5f) / kRows) * kHeight;
      const float grain = FractalNoise(u, h / 5, 2, 4, 3) * 0.06f;
      Colour c = Scale(Rgb(196, 194, 188), 0.97f + grain);
      if (h < 0.16f)
        c = Rgb(38, 40, 46);
      else if (h < 0.19f)
        c = Rgb(120, 122, 128);
      else if (h > 3.30f && h < 3.42f)
        c = Rgb(92, 96, 106);
      else if (h >= 3.42f && h < 3.46f)
        c = Rgb(255, 246, 226);
      else if (h >= 3.46f)
        c = Scale(Rgb(150, 152, 158), 0.97f + grain);
      const float seam = std::min(u, 1 - u) * kWidth;
      if (h > 0.19f && h < 3.30f && seam < 1.5f) c = Scale(c, 0.55f + 0.3f * seam);
      image.at(x, y) = c;
    }
  return image;
}

Image CeilingTexture() {
  constexpr int kSize = 256;  // one 1.25 unit square panel
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
      Colour c = Scale(Rgb(210, 212, 216), 0.95f + 0.05f * FractalNoise(u, v, 8, 3, 9));
      const float seam = std::min(std::min(u, 1 - u), std::min(v, 1 - v)) * kSize;
      if (seam < 3) c = Mix(Rgb(110, 112, 118), c, seam / 3);
      image.at(x, y) = c;
    }
  return image;
}

Image LampTexture() {
  constexpr int kSize = 128;
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
      const float brushed = HashNoise(0, y, 4) * 0.08f;
      Colour c = Scale(Rgb(150, 154, 162), 0.9f + brushed);
      const float glow = std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f));
      if (glow < 0.36f) c = Mix(Rgb(255, 250, 232), Rgb(255, 226, 170), glow / 0.36f);
      image.at(x, y) = c;
    }
  return image;
}

Image MachineTexture(const Font& bold) {
  constexpr int kSize = 256;
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
      Colour c = Scale(Rgb(58, 62, 70), 0.92f + 0.1f * FractalNoise(u, v, 4, 3, 21));
      if (v > 0.55f && v < 0.85f && u > 0.1f && u < 0.9f) {
        const float slat = std::fmod(v * 40, 1.0f);
        c = slat < 0.45f ? Rgb(18, 19, 22) : Rgb(84, 88, 96);
      }
      if (v < 0.12f) c = (std::fmod(u * 10 + v * 10, 1.0f) < 0.5f) ? Rgb(230, 180, 30) : Rgb(30, 30, 30);
      const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v)) * kSize;
      if (edge < 4) c = Scale(c, 0.7f);
      image.at(x, y) = c;
    }
  bold.DrawCentred(image, "FOG UNIT", 128, 100, 30, Rgb(235, 238, 244));
  bold.DrawCentred(image, "HALDEN FX-2", 128, 128, 16, Rgb(232, 196, 64));
  return image;
}

Image SignTexture(const Font& bold, const Font& light) {
  Image image(1024, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 1024; ++x) image.at(x, y) = Mix(Rgb(30, 34, 44), Rgb(12, 14, 20), y / 256.0f);
  FillShape(
      image,
      [](float x, float y) {
        const float d = std::min(std::min(x, 1024 - x), std::min(y, 256 - y));
        return std::fabs(d - 8) - 1.5f;
      },
      Solid(Rgb(232, 196, 64, 0.8f)));
  // Lit letters: a soft glow under crisp faces.
  Image glow(1024, 256, {0, 0, 0, 0});
  bold.DrawCentred(glow, "ORVANTA", 512, 150, 120, {1, 1, 1, 1});
  glow.Blur(6);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 1024; ++x) image.Blend(x, y, Rgb(120, 160, 255), glow.at(x, y).a * 0.9f);
  bold.DrawCentred(image, "ORVANTA", 512, 150, 120, Rgb(246, 248, 255));
  light.DrawCentred(image, "H A L D E N   S H O W R O O M", 512, 214, 34, Rgb(232, 196, 64));
  return image;
}

// ---- assembly ----

struct Showroom {
  std::vector<Part> parts;
  std::map<std::string, Image> textures;
};

Showroom BuildShowroom(const Font& bold, const Font& light) {
  Showroom room;
  const float w = kMaxX - kMinX, d = kMaxZ - kMinZ;
  auto lit = [&](const std::string& mesh, const std::string& texture, const std::string& lightName, Quad q, int lw,
                 int lh, bool floor) {
    Part part{mesh, texture, lightName, {q}, BakeLightMap(q, lw, lh, floor)};
    room.parts.push_back(std::move(part));
  };
  // The floor sorts first by name: the frame render draws it last, over the mirror image.
  lit("0floor", "FLOOR.JPG", "FLOOR_L.PNG", {{kMinX, 0, kMinZ}, {w, 0, 0}, {0, 0, d}, 2.4f, 2.4f}, 256, 256, true);
  lit("ceiling", "CEILING.JPG", "CEIL_L.JPG", {{kMinX, kHeight, kMaxZ}, {w, 0, 0}, {0, 0, -d}, 1.25f, 1.25f}, 128, 128,
      false);
  lit("wall_back", "WALL.JPG", "WALLB_L.JPG", {{kMaxX, 0, kMinZ}, {-w, 0, 0}, {0, kHeight, 0}, 2.5f, 0}, 256, 128,
      false);
  lit("wall_front", "WALL.JPG", "WALLF_L.JPG", {{kMinX, 0, kMaxZ}, {w, 0, 0}, {0, kHeight, 0}, 2.5f, 0}, 256, 128,
      false);
  lit("wall_left", "WALL.JPG", "WALLL_L.JPG", {{kMinX, 0, kMinZ}, {0, 0, d}, {0, kHeight, 0}, 2.5f, 0}, 256, 128,
      false);
  lit("wall_right", "WALL.JPG", "WALLR_L.JPG", {{kMaxX, 0, kMaxZ}, {0, 0, -d}, {0, kHeight, 0}, 2.5f, 0}, 256, 128,
      false);

  // Wall lamps: a bracket from the wall and a glowing head at the flare's place.
  Part lamps{"lamps", "LAMP.JPG", "", {}, {}};
  for (const Vec3& lamp : kLamps) {
    const bool onSideWall = std::fabs(lamp.x) > 8.0f;
    const float wallDistance =
        onSideWall ? (lamp.x < 0 ? lamp.x - kMinX : kMaxX - lamp.x) : (lamp.z < 0 ? lamp.z - kMinZ : kMaxZ - lamp.z);
    const float head = 0.16f;
    Vec3 lo = lamp - Vec3{head, head * 0.7f, head}, hi = lamp + Vec3{head, head * 0.7f, head};
    AddBox(lamps, lo, hi, 0);
    // Bracket back to the wall.
    Vec3 blo = lamp - Vec3{0.04f, 0.04f, 0.04f}, bhi = lamp + Vec3{0.04f, 0.04f, 0.04f};
    if (onSideWall)
      (lamp.x < 0 ? blo.x : bhi.x) += (lamp.x < 0 ? -wallDistance : wallDistance);
    else
      (lamp.z < 0 ? blo.z : bhi.z) += (lamp.z < 0 ? -wallDistance : wallDistance);
    AddBox(lamps, blo, bhi, 0);
  }
  room.parts.push_back(std::move(lamps));

  // The smoke source: a fog machine against the front wall, its nozzle at the emitter.
  Part machine{"machine", "MACHINE.JPG", "", {}, {}};
  AddBox(machine, {kSmokeOutlet.x - 0.5f, 0, 6.3f}, {kSmokeOutlet.x + 0.5f, 0.62f, kMaxZ - 0.02f}, 0);
  AddBox(machine, {kSmokeOutlet.x - 0.09f, 0.62f, kSmokeOutlet.z - 0.09f},
         {kSmokeOutlet.x + 0.09f, 0.74f, kSmokeOutlet.z + 0.09f}, 0);
  room.parts.push_back(std::move(machine));

  // Lit sign on the back wall, high above the lamps.
  Part sign{"sign", "SIGN.JPG", "", {{{3.0f, 3.55f, kMinZ + 0.03f}, {-6.0f, 0, 0}, {0, 1.5f, 0}, 0, 0}}, {}};
  room.parts.push_back(std::move(sign));

  room.textures["FLOOR.JPG"] = FloorTexture();
  room.textures["WALL.JPG"] = WallTexture();
  room.textures["CEILING.JPG"] = CeilingTexture();
  room.textures["LAMP.JPG"] = LampTexture();
  room.textures["MACHINE.JPG"] = MachineTexture(bold);
  room.textures["SIGN.JPG"] = SignTexture(bold, light);
  for (const Part& part : room.parts)
    if (!part.lightName.empty()) room.textures[part.lightName] = part.lightMap;
  return room;
}

C3dModelData ToModel(const Showroom& room) {
  C3dModelData model;
  for (const Part& part : room.parts) {
    C3dMaterial material;
    material.texture = part.texture;
    material.texture2 = part.lightName;
    model.materials.push_back(material);
    C3dMesh mesh;
    mesh.name = part.mesh;
    mesh.material = static_cast<std::uint32_t>(model.materials.size() - 1);
    for (const Quad& q : part.quads) {
      const std::uint32_t base = static_cast<std::uint32_t>(mesh.positions.size());
      const float lu = Length(q.u), lv = Length(q.v);
      const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (const auto& c : corners) {
        mesh.positions.push_back(q.o + q.u * c[0] + q.v * c[1]);
        // Stored with v growing upwards, as the file keeps it.
        const float u = q.tileU > 0 ? c[0] * lu / q.tileU : c[0];
        const float v = q.tileV > 0 ? c[1] * lv / q.tileV : c[1];
        mesh.uv.push_back({u, v});
        if (!part.lightName.empty()) mesh.uv2.push_back({c[0], c[1]});
      }
      for (const auto& tri : {std::array<std::uint32_t, 3>{0, 1, 2}, std::array<std::uint32_t, 3>{0, 2, 3}}) {
        C3dFace f;
        for (int k = 0; k < 3; ++k) f.p[k] = f.t[k] = f.s[k] = base + tri[k];
        mesh.faces.push_back(f);
      }
    }
    model.meshes.push_back(std::move(mesh));
  }
  return model;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5 && argc != 6) {
    std::fprintf(stderr,
                 "usage: gen_showroom MAP_FOLDER TEXTURE_FOLDER [CAR_FOLDER PREVIEW_BMP [LARGE_PREVIEW_PNG]]\n");
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const std::string mapFolder = argv[1], textureFolder = argv[2];
  const Font bold(FontPath("DejaVuSans-Bold.ttf"));
  const Font light(FontPath("DejaVuSans-ExtraLight.ttf"));
  if (!bold.ok() || !light.ok() || !MakeDirectories(mapFolder) || !MakeDirectories(textureFolder)) return 1;

  const Showroom room = BuildShowroom(bold, light);
  const C3dModelData model = ToModel(room);
  std::string error;
  const std::vector<std::uint8_t> bytes = EncodeC3d(C3dKind::Map, model, error);
  if (bytes.empty()) {
    std::fprintf(stderr, "gen_showroom: %s\n", error.c_str());
    return 1;
  }
  bool ok = WriteFile(mapFolder + "/MAP.C3D", bytes);
  for (const auto& [name, image] : room.textures) {
    const std::string path = mapFolder + "/" + name;
    ok &= name.ends_with(".PNG") ? WritePng(image, path, true) : WriteJpeg(image, path, 90);
  }

  SceneRenderer renderer;
  auto lookup = [&](const std::string& name) -> const Image* {
    auto found = room.textures.find(name);
    return found == room.textures.end() ? nullptr : &found->second;
  };
  renderer.AddMap(model, lookup);
  renderer.Build();
  // The environment as the car sees it: from the middle of the car, a little above the floor.
  Image faces[6];
  renderer.RenderCube({0, 0.7f, 0}, 128, faces);
  ok &= WriteDdsCube(faces, textureFolder + "/MAP.DDS");

  if (argc >= 5) {
    const std::string carFolder = argv[3];
    std::vector<std::uint8_t> carBytes;
    C3dModelData car;
    if (!ReadFile(carFolder + "/car.c3d", carBytes) || !ReadC3d(C3dKind::Car, carBytes, car, error)) {
      std::fprintf(stderr, "gen_showroom: cannot read the car in %s: %s\n", carFolder.c_str(), error.c_str());
      return 1;
    }
    FolderTextures carTextures(carFolder);
    SceneRenderer scene;
    scene.AddMap(model, lookup);
    scene.AddCar(car, [&](const std::string& name) { return carTextures.Get(name); }, {});
    scene.SetEnvironment(faces);
    Image flareSprite;
    if (ReadTga(textureFolder + "/FLARE.TGA", flareSprite))
      scene.SetLamps(std::vector<Vec3>(std::begin(kLamps), std::end(kLamps)), &flareSprite);
    scene.Build();
    // The miniature: the car three-quarters from the front, with lamps and the sign behind it.
    const Vec3 eye{6.9f, 2.5f, 5.2f};
    ok &= WriteBmp24(scene.RenderView(eye, {-0.2f, 0.55f, 0}, 0.62f, 155, 115, 3), argv[4]);
    // A wide view of the whole room, for looking the content over.
    if (argc == 6)
      ok &= WritePng(scene.RenderView({-7.6f, 3.9f, 6.4f}, {0.5f, 0.6f, -1.0f}, 1.05f, 800, 600, 2), argv[5], false);
  }
  std::printf("gen_showroom: %zu meshes, %.2f s\n", model.meshes.size(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  return ok ? 0 : 1;
}
