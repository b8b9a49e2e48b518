/*
 * Turns C3D models into tagged triangles of a RayScene and shades rays cast through that scene.
 * AddMap and AddCar append one Surface and one oneSided_ flag per mesh, taken in name order, so a
 * triangle's surface tag indexes both vectors; Build must then run before Trace, RenderView or
 * RenderCube. Trace shades map surfaces from their texture and light map, and mirrors rays off the
 * floor. It lights car surfaces with a fixed overhead point, mixes in an environment reflection,
 * and handles transparency by continuing the ray from the hit point. RenderView averages a grid of
 * samples per pixel and then blends lamp flares on top; RenderCube traces one ray per texel of
 * each face.
 */
#include "scene_render.h"

#include <algorithm>
#include <cmath>

namespace media {

// Failures are cached as null entries too, so a name that could not be read is never tried again.
// JPEG is tried first, then PNG from the same path.
const Image* FolderTextures::Get(const std::string& name) {
  auto found = cache_.find(name);
  if (found != cache_.end()) return found->second.get();
  auto image = std::make_unique<Image>();
  const std::string path = folder_ + "/" + name;
  const bool ok = ReadJpeg(path, *image) || ReadPng(path, *image);
  Image* result = ok ? image.get() : nullptr;
  cache_[name] = ok ? std::move(image) : nullptr;
  return result;
}

Vec3 CubeDirection(int face, float x, float y, int size) {
  // Maps texel centres into -1..1: with size 4, x = 0 gives s = 0.25 - 1 = -0.75.
  // SampleEnvironment inverts this mapping face by face.
  const float s = (x + 0.5f) / size * 2 - 1, t = (y + 0.5f) / size * 2 - 1;
  switch (face) {
    case 0:
      return Normalised({1, -t, -s});
    case 1:
      return Normalised({-1, -t, s});
    case 2:
      return Normalised({s, 1, t});
    case 3:
      return Normalised({s, -1, -t});
    case 4:
      return Normalised({s, -t, 1});
    default:
      return Normalised({-s, -t, -1});
  }
}

// Holds pointers into model.meshes, so they stay valid only while the model does; meshes with
// equal names keep their file order.
std::vector<const C3dMesh*> MeshesInNameOrder(const C3dModelData& model) {
  std::vector<const C3dMesh*> order;
  for (const C3dMesh& mesh : model.meshes) order.push_back(&mesh);
  std::stable_sort(order.begin(), order.end(), [](const C3dMesh* a, const C3dMesh* b) { return a->name < b->name; });
  return order;
}

void SceneRenderer::AddMap(const C3dModelData& model, const TextureLookup& textures) {
  AddModel(model, textures, false, {});
}

void SceneRenderer::AddCar(const C3dModelData& model, const TextureLookup& textures, const CarPaint& paint) {
  AddModel(model, textures, true, paint);
}

void SceneRenderer::AddModel(const C3dModelData& model, const TextureLookup& textures, bool car,
                             const CarPaint& paint) {
  const std::vector<const C3dMesh*> order = MeshesInNameOrder(model);
  for (const C3dMesh* mesh : order) {
    const C3dMaterial& material = model.materials[mesh->material];
    Surface surface;
    surface.car = car;
    // For a map, the floor is the first mesh in name order.
    surface.floor = !car && mesh == order.front();
    surface.texture = material.texture.empty() ? nullptr : textures(material.texture);
    // A light map is used only when the mesh has second texture coordinates to look it up with.
    surface.lightMap = material.texture2.empty() || mesh->uv2.empty() ? nullptr : textures(material.texture2);
    surface.colour = {material.r, material.g, material.b, material.a};
    surface.reflectivity = material.reflectivity;
    // rfind(prefix, 0) == 0 tests for a name prefix; these car meshes take the paint colours in
    // place of their material colour.
    if (car && mesh->name.rfind("1body", 0) == 0) surface.colour = paint.body;
    if (car && mesh->name.rfind("wind", 0) == 0) surface.colour = paint.window;
    const int index = static_cast<int>(surfaces_.size());
    surfaces_.push_back(surface);
    // Car surfaces are one-sided, which lets Trace see through their back faces.
    oneSided_.push_back(car);
    for (const C3dFace& f : mesh->faces) {
      RayTriangle t;
      t.surface = index;
      const Vec3 p[3] = {mesh->positions[f.p[0]], mesh->positions[f.p[1]], mesh->positions[f.p[2]]};
      t.p0 = p[0];
      t.e1 = p[1] - p[0];
      t.e2 = p[2] - p[0];
      for (int c = 0; c < 3; ++c) {
        const Vec2 uv = mesh->uv[f.t[c]];
        // Flips v to the image convention, so that v = 0.25 is stored as 0.75.
        t.uv[c] = {uv.u, 1 - uv.v};
        if (!mesh->uv2.empty()) t.uv2[c] = {mesh->uv2[f.s[c]].u, 1 - mesh->uv2[f.s[c]].v};
        // Car triangles take per-vertex normals indexed like the positions; map triangles get the
        // flat normal e2 x e1.
        t.n[c] = car ? mesh->normals[f.p[c]] : Normalised(Cross(t.e2, t.e1));
      }
      scene_.Add(t);
    }
  }
}

Colour SceneRenderer::SampleEnvironment(Vec3 d) const {
  // Without an environment, reflections return a fixed grey.
  if (!environment_) return {0.3f, 0.3f, 0.32f, 1};
  const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
  int face;
  float s, t, m;
  // Picks the face by the largest absolute component, with ties going to x and then to y. For
  // example, d = (1, 0, 0) picks face 0 with s = t = 0, which lands on the middle of that face.
  if (ax >= ay && ax >= az)
    face = d.x > 0 ? 0 : 1, m = ax, s = d.x > 0 ? -d.z : d.z, t = -d.y;
  else if (ay >= az)
    face = d.y > 0 ? 2 : 3, m = ay, s = d.x, t = d.y > 0 ? d.z : -d.z;
  else
    face = d.z > 0 ? 4 : 5, m = az, s = d.z > 0 ? d.x : -d.x, t = -d.y;
  const Image& image = environment_[face];
  // s/m and t/m lie in -1..1; they are scaled to pixel units, and the -0.5 puts the samples on
  // texel centres.
  return image.SampleClamped((s / m + 1) / 2 * image.width() - 0.5f, (t / m + 1) / 2 * image.height() - 0.5f);
}

Colour SceneRenderer::Trace(Vec3 origin, Vec3 direction, int depth) const {
  RayHit hit;
  // The saver culls the car's back faces: a ray passes through them.
  if (depth > 6 || !scene_.Intersect(origin, direction, 1e-4f, 200.0f, hit, nullptr, &oneSided_)) return {0, 0, 0, 1};
  const RayTriangle& t = scene_.triangle(hit.triangle);
  const Surface& s = surfaces_[t.surface];
  const Vec3 point = origin + direction * hit.t;
  Colour base = s.colour;
  if (s.texture) {
    const Vec2 uv = InterpolateUv(t.uv, hit);
    const Colour tex = s.texture->Sample(uv.u, uv.v);
    base = {base.r * tex.r, base.g * tex.g, base.b * tex.b, base.a * tex.a};
  }
  if (!s.car) {
    base.a = 1;
    // Untextured map surfaces ignore their material colour and render as mid grey.
    if (s.texture == nullptr) base = {0.5f, 0.5f, 0.5f, 1};
    if (s.lightMap) {
      const Vec2 uv = InterpolateUv(t.uv2, hit);
      const Colour light = s.lightMap->Sample(uv.u, uv.v);
      // The light map's alpha replaces base.a and becomes the weight for the floor's mirror mix
      // below.
      base = {base.r * light.r, base.g * light.g, base.b * light.b, light.a};
    }
    // Mirrors only rays that go downward, by negating y, which treats the floor as horizontal.
    if (s.floor && direction.y < 0) {
      const Colour mirror = Trace(point, {direction.x, -direction.y, direction.z}, depth + 1);
      return Mix(mirror, base, base.a);
    }
    return {base.r, base.g, base.b, 1};
  }
  // Car surfaces: light from above as the car shader gives it, with the environment blended in.
  Vec3 normal = Normalised(InterpolateVec(t.n, hit));
  // Turns the normal to face the ray, so back faces seen through transparency are lit like front
  // faces.
  if (Dot(normal, direction) > 0) normal = normal * -1.0f;
  const Vec3 toLight = Normalised(Vec3{0, 3, 0} - point);
  // The light ranges from 0.75, when the normal faces away from the point (0, 3, 0), up to 1.05.
  const float light = 0.6f + 0.3f * std::max(0.0f, Dot(normal, toLight)) + 0.15f;
  Colour c = {base.r * light, base.g * light, base.b * light, base.a};
  if (s.reflectivity > 0) {
    const Vec3 reflected = direction - normal * (2 * Dot(direction, normal));
    c = Mix(c, SampleEnvironment(reflected), std::min(1.0f, s.reflectivity));
  }
  if (c.a < 0.999f) {
    // Partly transparent car surfaces continue the same ray from the hit point.
    const Colour behind = Trace(point, direction, depth + 1);
    return Mix(behind, c, c.a);
  }
  return {c.r, c.g, c.b, 1};
}

Image SceneRenderer::RenderView(Vec3 eye, Vec3 target, float fovY, int width, int height, int samples) const {
  const Vec3 forward = Normalised(target - eye);
  // right = up x forward and up = forward x right give an orthonormal camera basis.
  const Vec3 right = Normalised(Cross({0, 1, 0}, forward));
  const Vec3 up = Cross(forward, right);
  const float tanHalf = std::tan(fovY / 2);
  const float aspect = 4.0f / 3.0f;  // the saver's projection keeps 4:3 whatever the window
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Colour sum{0, 0, 0, 0};
      for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx) {
          // Sub-sample offsets sit in cell centres: samples = 2 gives 0.25 and 0.75 of a pixel.
          const float px = ((x + (sx + 0.5f) / samples) / width * 2 - 1) * tanHalf * aspect;
          // Row 0 is the top of the picture, so y maps to +tanHalf at the top and -tanHalf at the
          // bottom.
          const float py = (1 - (y + (sy + 0.5f) / samples) / height * 2) * tanHalf;
          const Colour c = Trace(eye, Normalised(forward + right * px + up * py), 0);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1};
        }
      const float n = static_cast<float>(samples * samples);
      image.at(x, y) = {sum.r / n, sum.g / n, sum.b / n, 1};
    }
  // Lamp flares: camera-facing glows, 1.2 units across, blended as the saver blends them.
  if (flare_) {
    for (const Vec3& lamp : lamps_) {
      const Vec3 d = lamp - eye;
      const float depth = Dot(d, forward);
      // Skips lamps that are behind the camera or closer than half a unit.
      if (depth < 0.5f) continue;
      const float cx = (Dot(d, right) / depth / (tanHalf * aspect) + 1) / 2 * width;
      const float cy = (1 - Dot(d, up) / depth / tanHalf) / 2 * height;
      // Half of 1.2 units, projected: 0.6 / depth / tanHalf gives the fraction of half the view
      // height.
      const float radius = 0.6f / depth / tanHalf / 2 * height;
      for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y)
        for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
          if (x < 0 || y < 0 || x >= width || y >= height) continue;
          const Colour f = flare_->SampleClamped((x - cx + radius) / (2 * radius) * flare_->width() - 0.5f,
                                                 (y - cy + radius) / (2 * radius) * flare_->height() - 0.5f);
          // The flare's alpha is scaled by 60/255, and its colour is tinted per channel.
          const float a = f.a * 60.0f / 255.0f;
          image.Blend(x, y, {f.r * 231 / 255.0f, f.g * 227 / 255.0f, f.b * 130 / 255.0f, 1}, a);
        }
    }
  }
  return image;
}

void SceneRenderer::RenderCube(Vec3 centre, int size, Image (&faces)[6]) const {
  for (int face = 0; face < 6; ++face) {
    // Replaces each face with a new size x size picture before filling it.
    faces[face] = Image(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) faces[face].at(x, y) = Trace(centre, CubeDirection(face, x, y, size), 0);
  }
}

}  // namespace media
