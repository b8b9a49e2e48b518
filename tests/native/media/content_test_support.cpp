/*
 * Gives the content tests the saver's own readers. An archive file is read whole into memory and
 * wrapped in a view that the archive reader uses to list and extract entries. LoadModel extracts a
 * model entry and lets ReadC3dModel drive RecordingBuilder, which records meshes and texture
 * outcomes into the LoadedModel. It then sorts the meshes by name. LookAtCar and FindMesh work on
 * that sorted result.
 */
#include "content_test_support.h"

#include <car_list.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

std::string ContentPath(const std::string& name) { return std::string(MEDIA_CONTENT_DIR) + "/" + name; }

// A missing or empty file leaves bytes_ empty, so loaded() is false and the view holds null data
// with size zero.
ArchiveFile::ArchiveFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  view_.data = bytes_.empty() ? nullptr : bytes_.data();
  view_.size = static_cast<uint32_t>(bytes_.size());
}

bool ArchiveFile::Extract(const std::string& name, const char* password, std::vector<std::uint8_t>& out) {
  unsigned char* data = nullptr;
  uint32_t size = 0;
  out.clear();
  // out is cleared before the call, so a failed extraction always leaves it empty.
  if (!ExtractArchiveEntry(&data, &size, name.c_str(), &view_, password)) return false;
  out.assign(data, data + size);
  // The reader's buffer is copied into out and then released with free.
  std::free(data);
  return true;
}

std::vector<ArchiveFile::Entry> ArchiveFile::List() {
  std::vector<Entry> entries;
  ArchiveEntryInfo* list = nullptr;
  // A count of zero or less returns an empty list; otherwise the linked list is walked once and
  // freed once.
  if (ListArchiveEntries(&view_, &list) <= 0) return entries;
  for (ArchiveEntryInfo* e = list; e; e = e->next)
    entries.push_back({e->name, e->packed_size, e->unpacked_size, e->unpack_version, e->method});
  FreeArchiveList(list);
  return entries;
}

bool DecodePicture(const std::vector<std::uint8_t>& bytes, d3dx8::Image& image) {
  return !bytes.empty() && d3dx8::DecodeImage(bytes.data(), bytes.size(), image) == d3dx8::DecodeStatus::Ok;
}

namespace {

class RecordingBuilder : public C3dModelBuilder {
 public:
  RecordingBuilder(ArchiveFile& archive, const char* password, LoadedModel& model)
      : archive_(archive), password_(password), model_(model) {}

  // A texture shared from an earlier slot is skipped, so textures names each loaded picture once.
  bool LoadTexture(int, int, const char* name, int sharedFrom) override {
    if (sharedFrom >= 0) return true;
    model_.textures.push_back(name);
    std::vector<std::uint8_t> bytes;
    d3dx8::Image image;
    // A picture that fails to extract or decode is only recorded as missing; returning true lets
    // loading go on, so one test run can report every missing texture.
    if (!archive_.Extract(name, password_, bytes) || !DecodePicture(bytes, image))
      model_.missingTextures.push_back(name);
    return true;
  }
  void MaterialsRead(int count) override { model_.materialCount = count; }
  bool AddMesh(const C3dMeshInfo& info, const C3dMeshGeometry& geometry) override {
    LoadedMesh mesh;
    mesh.info = info;
    // kind must be set before ReadC3dModel runs, because it chooses between the car and map vertex
    // layouts; it defaults to map.
    if (kind == kC3dCar) {
      mesh.car.resize(geometry.VertexCount());
      geometry.WriteCar(mesh.car.data());
    } else {
      mesh.map.resize(geometry.VertexCount());
      geometry.WriteMap(mesh.map.data());
    }
    model_.meshes.push_back(std::move(mesh));
    return true;
  }
  C3dKind kind = kC3dMap;

 private:
  ArchiveFile& archive_;
  const char* password_;
  LoadedModel& model_;
};

}  // namespace

LoadedModel LoadModel(ArchiveFile& archive, const std::string& entry, const char* password, C3dKind kind,
                      const C3dCarColours& colours) {
  LoadedModel model;
  std::vector<std::uint8_t> bytes;
  if (!archive.Extract(entry, password, bytes)) {
    model.result = kC3dNotExtracted;
    return model;
  }
  RecordingBuilder builder(archive, password, model);
  builder.kind = kind;
  model.result = ReadC3dModel(bytes.data(), bytes.size(), kind, colours, model.materials, builder);
  // The stable sort by strcmp gives the drawing order; meshes with equal names keep the order in
  // which they were read.
  std::stable_sort(model.meshes.begin(), model.meshes.end(),
                   [](const LoadedMesh& a, const LoadedMesh& b) { return std::strcmp(a.info.name, b.info.name) < 0; });
  return model;
}

const LoadedMesh* FindMesh(const LoadedModel& model, const std::string& name) {
  for (const LoadedMesh& mesh : model.meshes)
    if (name == mesh.info.name) return &mesh;
  return nullptr;
}

std::vector<CarSight> LookAtCar(const LoadedModel& model) {
  struct Triangle {
    float p[3][3];
    const LoadedMesh* mesh;
    std::size_t corner;
  };
  std::vector<Triangle> triangles;
  for (const LoadedMesh& mesh : model.meshes) {
    const std::string name = mesh.info.name;
    // Window and lens meshes are left out, so rays pass through glass to the face behind it.
    if (name.rfind("wind", 0) == 0 || name.rfind("lens", 0) == 0) continue;
    // Vertices are read as a plain triangle list, three at a time; a trailing incomplete triangle
    // is dropped, and corner keeps the index of its first vertex.
    for (std::size_t i = 0; i + 2 < mesh.car.size(); i += 3) {
      Triangle t{};
      for (int c = 0; c < 3; ++c) {
        t.p[c][0] = mesh.car[i + c].x;
        t.p[c][1] = mesh.car[i + c].y;
        t.p[c][2] = mesh.car[i + c].z;
      }
      t.mesh = &mesh;
      t.corner = i;
      triangles.push_back(t);
    }
  }
  auto sub = [](const float* a, const float* b, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
  };
  auto cross = [](const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
  };
  auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  std::vector<CarSight> sights;
  const float directions[5][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}};
  for (const auto& d : directions) {
    for (int gy = 0; gy < 24; ++gy)
      for (int gx = 0; gx < 24; ++gx) {
        // Each ray starts 10 units back against its direction. s spans -2.2 to 2.2 and t spans
        // 0.04 to 1.34 across the 24 cells. For example, gx = 0 gives s = -2.2 + 4.4 × 0.5 / 24 ≈
        // -2.108.
        const float s = -2.2f + 4.4f * (gx + 0.5f) / 24, t = 0.04f + 1.3f * (gy + 0.5f) / 24;
        float origin[3];
        if (d[1] != 0)
          origin[0] = s, origin[1] = 10, origin[2] = (t - 0.69f) * 1.3f;
        else if (d[0] != 0)
          origin[0] = -10 * d[0], origin[1] = t, origin[2] = s * 0.45f;
        else
          origin[0] = s, origin[1] = t, origin[2] = -10 * d[2];
        float best = 1e9f;
        const Triangle* hit = nullptr;
        // This is a ray-triangle test. A near-zero det means the ray runs parallel to the face; u
        // and v are barycentric coordinates and must stay inside the triangle. Only hits at a
        // positive distance count, and the nearest one wins.
        for (const Triangle& tri : triangles) {
          float e1[3], e2[3], p[3], q[3], o[3];
          sub(tri.p[1], tri.p[0], e1);
          sub(tri.p[2], tri.p[0], e2);
          cross(d, e2, p);
          const float det = dot(e1, p);
          if (std::fabs(det) < 1e-12f) continue;
          sub(origin, tri.p[0], o);
          const float u = dot(o, p) / det;
          if (u < 0 || u > 1) continue;
          cross(o, e1, q);
          const float v = dot(d, q) / det;
          if (v < 0 || u + v > 1) continue;
          const float distance = dot(e2, q) / det;
          if (distance > 0 && distance < best) best = distance, hit = &tri;
        }
        if (!hit) continue;
        float e1[3], e2[3], n[3];
        sub(hit->p[1], hit->p[0], e1);
        sub(hit->p[2], hit->p[0], e2);
        // facesCamera is true when the edge cross product e1 × e2 points along the ray direction
        // d.
        cross(e1, e2, n);
        sights.push_back({hit->mesh, hit->corner, dot(n, d) > 0});
      }
  }
  return sights;
}

// For example, a file name "my-car.rar" becomes "my_car": the text from the first dot on is cut
// off, and any other non-alphanumeric character becomes an underscore.
std::string CarFileTestName(int car) {
  std::string name = kBuiltInCars[car].fileName;
  name = name.substr(0, name.find('.'));
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}
