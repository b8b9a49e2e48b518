// Turns one TORCS car (AC3D model, SGI textures, XML set-up) into the saver's car content:
// "car.c3d" and its textures in the output folder.
//   gen_car TORCS_CAR_FOLDER OUTPUT_FOLDER DECAL_LIST
// The painted panels become the mesh "1body" (a clean neutral paint made from the skin, so the
// body colour shows true and no lettering of the source does: see car_paint.h and
// media/car_decals.txt), the glazing meshes whose names begin with "wind"; lights, lenses, the
// cabin, openings and trim get materials of their own. Wheels are built here at the axle
// positions and sizes of the XML.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "c3d.h"
#include "car_paint.h"
#include "image.h"
#include "noise.h"
#include "raytrace.h"
#include "shapes.h"

using namespace media;

namespace {

constexpr float kPi = 3.14159265f;
// The models come in metres; the showroom's camera (6 to 8 units away, 4:3, about 31 degrees
// high) frames a car of about four units, so the cars are brought to that size.
constexpr float kCarScale = 0.8f;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Contains(const std::string& s, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (s.find(w) != std::string::npos) return true;
  return false;
}

// A liner is the underside of the roof: seen from the cabin only, never through the roof.
enum class Role { Body, Window, Lamp, Lens, Interior, Trim, Liner, Opening, Plate };

// Sorts a part of the TORCS model by its object name.
Role RoleOf(const std::string& objectName) {
  const std::string n = Upper(objectName);
  if (n.rfind("WI", 0) == 0) {
    if (Contains(n, {"LIGHT", "LIGH"})) return Role::Lens;
    if (Contains(n, {"GRILL"})) return Role::Trim;
    return Role::Window;
  }
  if (Contains(n, {"LIGHT", "LAMP", "BULB", "BULP"})) return Role::Lamp;
  if ((n.rfind("BODY", 0) == 0 || Contains(n, {"CARBODY", "MAINBODY"})) && !Contains(n, {"BOTT", "INSI"}))
    return Role::Body;
  if (Contains(n, {"ROOF"}) && Contains(n, {"INSIDE"})) return Role::Liner;
  if (Contains(n, {"INSIDETOP"})) return Role::Liner;
  if (Contains(n, {"COCKPIT", "CABIN", "SEAT", "DRIVER", "STEERING", "STEERINGWHE", "CONSOLE", "DASH", "ROLLBAR",
                   "GIRTH", "INSIDE", "INNER", "INSIDETOP", "CELL"}))
    return Role::Interior;
  if (Contains(n, {"BOTTOM", "DIFFUS", "EXHAUS", "WHEELFRAME", "WHEELSHIELD", "GRILL", "INLET", "INL", "OUTLET",
                   "ANTENNA", "WIPER", "LICEN", "PLATE", "BRAKE", "MESH"}))
    return Role::Trim;
  return Role::Body;
}

// ---- car set-up from the XML ----

struct WheelSpec {
  float x = 0, z = 0;    // centre along the car and across it (scene units)
  float radius = 0.33f;  // tyre outer radius
  float rimRadius = 0.23f;
  float width = 0.25f;
};

float XmlNumber(const std::string& xml, const std::string& section, const std::string& name, float fallback) {
  const size_t at = xml.find("name=\"" + section + "\"");
  if (at == std::string::npos) return fallback;
  const size_t end = xml.find("</section>", at);
  const size_t attr = xml.find("name=\"" + name + "\"", at);
  if (attr == std::string::npos || attr > end) return fallback;
  const size_t val = xml.find("val=\"", attr);
  if (val == std::string::npos) return fallback;
  return std::strtof(xml.c_str() + val + 5, nullptr);
}

std::vector<WheelSpec> ReadWheels(const std::string& xml) {
  std::vector<WheelSpec> wheels;
  for (const char* axle : {"Front", "Rear"}) {
    const float x = XmlNumber(xml, std::string(axle) + " Axle", "xpos", axle[0] == 'F' ? 1.3f : -1.3f);
    const std::string section = std::string(axle) + " Right Wheel";
    WheelSpec w;
    w.x = x;
    w.rimRadius = XmlNumber(xml, section, "rim diameter", 17) * 0.0254f / 2;
    w.width = XmlNumber(xml, section, "tire width", 255) / 1000;
    w.radius = w.rimRadius + w.width * XmlNumber(xml, section, "tire height-width ratio", 0.4f);
    const float y = std::fabs(XmlNumber(xml, section, "ypos", 0.8f));
    w.x *= kCarScale;
    w.rimRadius *= kCarScale;
    w.width *= kCarScale;
    w.radius *= kCarScale;
    for (float side : {-1.0f, 1.0f}) {
      w.z = side * y * kCarScale;
      wheels.push_back(w);
    }
  }
  return wheels;
}

// ---- geometry ----

struct Builder {
  C3dMesh mesh;
  // Adds a triangle, wound so that it shows its front to a viewer on the side `outward` points to.
  void Triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ta, Vec2 tb, Vec2 tc, Vec3 outward) {
    // Visible triangles run counter-clockwise on the screen: their edge cross product points
    // away from the viewer.
    if (Dot(Cross(b - a, c - a), outward) > 0) {
      std::swap(b, c);
      std::swap(tb, tc);
    }
    const Vec3 n = Normalised(Cross(c - a, b - a));
    const std::uint32_t base = static_cast<std::uint32_t>(mesh.positions.size());
    for (const Vec3& p : {a, b, c}) {
      mesh.positions.push_back(p);
      mesh.normals.push_back(n);
    }
    for (const Vec2& t : {ta, tb, tc}) mesh.uv.push_back(t);
    C3dFace f;
    for (std::uint32_t k = 0; k < 3; ++k) f.p[k] = f.t[k] = base + k;
    mesh.faces.push_back(f);
  }
};

// Tyre: a ring with rounded shoulders, textured with the tread across the running surface.
void AddTyre(Builder& tyre, const WheelSpec& w) {
  const int segments = 40;
  // Profile in (radius, lateral offset) from the inner bead over the tread to the outer bead.
  const float r0 = w.rimRadius, r1 = w.radius, hw = w.width / 2;
  const std::vector<std::pair<float, float>> profile = {
      {r0, -hw * 0.92f}, {r1 - 0.045f, -hw},        {r1 - 0.012f, -hw * 0.96f}, {r1, -hw * 0.8f},
      {r1, hw * 0.8f},   {r1 - 0.012f, hw * 0.96f}, {r1 - 0.045f, hw},          {r0, hw * 0.92f}};
  const float vs[] = {0.0f, 0.2f, 0.27f, 0.32f, 0.68f, 0.73f, 0.8f, 1.0f};
  const Vec3 centre{w.x, w.radius, w.z};
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
    for (size_t j = 0; j + 1 < profile.size(); ++j) {
      auto point = [&](float a, size_t k) {
        return centre + Vec3{std::cos(a) * profile[k].first, std::sin(a) * profile[k].first, profile[k].second};
      };
      const Vec3 p00 = point(a0, j), p10 = point(a1, j), p01 = point(a0, j + 1), p11 = point(a1, j + 1);
      const float u0 = i * 8.0f / segments, u1 = (i + 1) * 8.0f / segments;
      const Vec3 mid = (p00 + p11) * 0.5f;
      const Vec3 out = Normalised(Vec3{mid.x - centre.x, mid.y - centre.y, 0} +
                                  Vec3{0, 0, (profile[j].second + profile[j + 1].second) * 4});
      tyre.Triangle(p00, p10, p11, {u0, vs[j]}, {u1, vs[j]}, {u1, vs[j + 1]}, out);
      tyre.Triangle(p00, p11, p01, {u0, vs[j]}, {u1, vs[j + 1]}, {u0, vs[j + 1]}, out);
    }
  }
}

// Rim: a dished disc on each face of the wheel carrying the spoke picture, and the barrel.
void AddRim(Builder& rim, const WheelSpec& w) {
  const int segments = 40;
  const Vec3 centre{w.x, w.radius, w.z};
  for (float side : {-1.0f, 1.0f}) {
    const float face = side * (w.width / 2 * 0.86f);
    const float hub = side * (w.width / 2 * 0.55f);
    const Vec3 axis{0, 0, side};
    for (int i = 0; i < segments; ++i) {
      const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
      auto at = [&](float a, float r, float z) { return centre + Vec3{std::cos(a) * r, std::sin(a) * r, z}; };
      auto tc = [&](float a, float r) {
        const float s = r / w.rimRadius * 0.5f;
        return Vec2{0.5f + std::cos(a) * s * side, 0.5f + std::sin(a) * s};
      };
      const float rOuter = w.rimRadius, rInner = w.rimRadius * 0.18f;
      // Spoke disc from the hub to the rim lip, slightly dished towards the hub.
      rim.Triangle(at(a0, rOuter, face), at(a1, rOuter, face), at(a1, rInner, hub), tc(a0, rOuter), tc(a1, rOuter),
                   tc(a1, rInner), axis);
      rim.Triangle(at(a0, rOuter, face), at(a1, rInner, hub), at(a0, rInner, hub), tc(a0, rOuter), tc(a1, rInner),
                   tc(a0, rInner), axis);
      rim.Triangle(at(a0, rInner, hub), at(a1, rInner, hub), centre + Vec3{0, 0, hub}, tc(a0, rInner), tc(a1, rInner),
                   {0.5f, 0.5f}, axis);
    }
  }
}

// ---- textures ----

Image TyreTexture() {
  // u runs around the tyre (8 repeats), v across it: sidewall, shoulder, tread, shoulder, sidewall.
  Image image(128, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 128; ++x) {
      const float u = (x + 0.5f) / 128, v = (y + 0.5f) / 256;
      Colour c = Rgb(34, 34, 36);
      if (v > 0.3f && v < 0.7f) {
        const float groove = std::fabs(std::fmod(u * 6 + std::fabs(v - 0.5f) * 4, 1.0f) - 0.5f);
        c = groove < 0.07f ? Rgb(14, 14, 15) : Rgb(40, 40, 42);
        if (std::fabs(v - 0.42f) < 0.012f || std::fabs(v - 0.58f) < 0.012f) c = Rgb(12, 12, 13);
      } else if (v < 0.2f || v > 0.8f) {
        c = Scale(Rgb(44, 44, 47), 0.9f + 0.2f * HashNoise(x, y, 2));
        if (std::fabs(v - 0.1f) < 0.015f || std::fabs(v - 0.9f) < 0.015f) c = Rgb(70, 70, 74);
      }
      image.at(x, y) = c;
    }
  return image;
}

Image RimTexture() {
  // Five-spoke alloy seen face on, centred; the outer ring is the rim lip.
  constexpr int kSize = 256;
  Image image(kSize, kSize, Rgb(20, 21, 24));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      const float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
      const float shine = 0.8f + 0.2f * std::cos(a * 2 + 0.6f);
      Colour metal = Scale(Rgb(200, 204, 212), shine);
      Colour c = Rgb(22, 23, 26);
      const float spoke = std::fabs(std::remainder(a, 2 * kPi / 5)) * r;
      if (r > 0.88f)
        c = Scale(metal, 0.92f);
      else if (r < 0.26f)
        c = Scale(metal, r < 0.1f ? 0.55f : 0.95f);
      else if (spoke < 0.09f + 0.05f * (1 - r))
        c = metal;
      if (r > 0.86f && r < 0.88f) c = Rgb(60, 62, 68);
      image.at(x, y) = c;
    }
  return image;
}

Image GlassTexture() {
  Image image(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float v = 0.88f + 0.12f * (1 - y / 64.0f);
      image.at(x, y) = {v, v, v, 1};
    }
  return image;
}

Image Fit(const Image& image, int maxSize) {
  int w = image.width(), h = image.height();
  while (w > maxSize || h > maxSize) w /= 2, h /= 2;
  return (w == image.width() && h == image.height()) ? image : image.Resized(std::max(w, 1), std::max(h, 1));
}

// ---- model ----

struct Source {
  const aiScene* scene = nullptr;
  std::string folder;
  std::string skin;  // file name of the model's own painted skin
};

// What trim drawn on the skin becomes. Small fittings keep the skin's own colours and licence
// plates are blank; openings (inlets, outlets, grilles) and the underside and running gear are
// drawn dark through the clean paint, so that no colour or lettering of the source's livery
// shows on them; the rest (wings, scoops, frames) is bodywork and takes the paint.
Role SkinTrimRole(const std::string& objectName) {
  const std::string n = Upper(objectName);
  if (Contains(n, {"LICEN"})) return Role::Plate;  // blank: the source's plates carry its name
  if (Contains(n, {"INLET", "INL", "OUTLET", "COOLIN", "GRILL", "BOTTOM", "DIFFUS", "EXHAUS", "WHEEL"}))
    return Role::Opening;
  if (Contains(n, {"ANTENNA", "PLATE", "WIPER"})) return Role::Trim;
  return Role::Body;
}

struct Piece {
  Role role;
  std::string texture;  // TORCS texture file name
  Builder builder;
};

void Collect(const Source& source, const aiNode* node, aiMatrix4x4 transform, std::map<std::string, Piece>& pieces) {
  transform = transform * node->mTransformation;
  const Role role = RoleOf(node->mName.C_Str());
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    const aiMesh* mesh = source.scene->mMeshes[node->mMeshes[i]];
    aiString texture;
    source.scene->mMaterials[mesh->mMaterialIndex]->GetTexture(aiTextureType_DIFFUSE, 0, &texture);
    std::string textureName = texture.C_Str();
    if (const size_t slash = textureName.find_last_of("/\\"); slash != std::string::npos)
      textureName = textureName.substr(slash + 1);
    Role pieceRole = role;
    // Only parts painted through the main skin take the body colour.
    if (pieceRole == Role::Body && Contains(Upper(textureName), {"CARBON", "DRIVER", "GRILL"})) pieceRole = Role::Trim;
    if (pieceRole == Role::Trim && textureName == source.skin) pieceRole = SkinTrimRole(node->mName.C_Str());
    const std::string key = std::to_string(static_cast<int>(pieceRole)) + "|" + textureName;
    Piece& piece = pieces.try_emplace(key, Piece{pieceRole, textureName, {}}).first->second;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices != 3) continue;
      Vec3 p[3];
      Vec2 t[3];
      for (int k = 0; k < 3; ++k) {
        const aiVector3D v = transform * mesh->mVertices[face.mIndices[k]];
        // AC3D is right-handed with y up; the scene is left-handed: mirror z.
        p[k] = Vec3{v.x, v.y, -v.z} * kCarScale;
        if (mesh->HasTextureCoords(0))
          t[k] = {mesh->mTextureCoords[0][face.mIndices[k]].x, mesh->mTextureCoords[0][face.mIndices[k]].y};
      }
      // Keep the model's own winding: counter-clockwise from the front in AC3D stays
      // counter-clockwise on the screen after the mirror; the builder then needs the
      // direction the face shows to, which is against its edge cross product.
      const Vec3 facing = Cross(p[2] - p[0], p[1] - p[0]);
      if (Dot(facing, facing) < 1e-16f) continue;
      piece.builder.Triangle(p[0], p[1], p[2], t[0], t[1], t[2], facing);
    }
  }
  for (unsigned i = 0; i < node->mNumChildren; ++i) Collect(source, node->mChildren[i], transform, pieces);
}

// Turns faces whose front looks into the model round: from each face, rays on either side are
// counted that leave the model without hitting it; the side more of them leave from is the
// outside. Faces where both sides leave alike keep the model's own winding. Returns the count
// of faces turned.
int TurnFacesOutwards(std::map<std::string, struct Piece>& pieces);

// Turns a face round: its corners in the other order, so that it shows its other side.
void TurnRound(C3dFace& f) {
  std::swap(f.p[1], f.p[2]);
  std::swap(f.t[1], f.t[2]);
}

// A copy of a mesh with every face turned round, so that thin glass also shows from inside.
C3dMesh Reversed(const C3dMesh& mesh, const std::string& name) {
  C3dMesh back = mesh;
  back.name = name;
  for (C3dFace& f : back.faces) TurnRound(f);
  for (Vec3& n : back.normals) n = n * -1.0f;
  return back;
}

// A corner to 1/10000 of a scene unit, so that corners a modeller placed at the same spot
// compare equal.
std::array<float, 3> Quantised(Vec3 p) {
  return {std::round(p.x * 1e4f), std::round(p.y * 1e4f), std::round(p.z * 1e4f)};
}

// How open a face is to the outside: of 16 rays in a fixed spread over the hemisphere on one
// side of it, how many leave the model without meeting a face (glass included).
class Openness {
 public:
  explicit Openness(const std::map<std::string, Piece>& pieces) {
    for (const auto& [key, piece] : pieces) {
      const C3dMesh& m = piece.builder.mesh;
      for (const C3dFace& f : m.faces) {
        RayTriangle t;
        t.p0 = m.positions[f.p[0]];
        t.e1 = m.positions[f.p[1]] - t.p0;
        t.e2 = m.positions[f.p[2]] - t.p0;
        scene_.Add(t);
      }
    }
    scene_.Build();
    for (int i = 0; i < 16; ++i) {
      const float z = 1 - (i + 0.5f) / 16, r = std::sqrt(1 - z * z), a = i * 2.39996f;
      spread_.push_back({r * std::cos(a), r * std::sin(a), z});
    }
  }

  // Rays leaving from the middle of triangle a, b, c towards the side `side` points to.
  int Escapes(Vec3 a, Vec3 b, Vec3 c, Vec3 side) const {
    const Vec3 centre = (a + b + c) * (1.0f / 3);
    const Vec3 u = Normalised(std::fabs(side.x) < 0.9f ? Cross(side, {1, 0, 0}) : Cross(side, {0, 1, 0}));
    const Vec3 v = Cross(side, u);
    int escapes = 0;
    for (const Vec3& d : spread_) {
      RayHit hit;
      if (!scene_.Intersect(centre + side * 1e-4f, u * d.x + v * d.y + side * d.z, 1e-4f, 8.0f, hit)) ++escapes;
    }
    return escapes;
  }

 private:
  RayScene scene_;
  std::vector<Vec3> spread_;
};

int TurnFacesOutwards(std::map<std::string, Piece>& pieces) {
  const Openness openness(pieces);
  int turned = 0;
  for (auto& [key, piece] : pieces) {
    if (piece.role == Role::Window || piece.role == Role::Lens) continue;  // glass is drawn from both sides
    C3dMesh& m = piece.builder.mesh;
    if (piece.role == Role::Liner) {
      // Shown downwards into the cabin, so that it never shows through the roof above it.
      for (C3dFace& f : m.faces) {
        const Vec3 a = m.positions[f.p[0]], b = m.positions[f.p[1]], c = m.positions[f.p[2]];
        if (Cross(c - a, b - a).y > 0) {
          TurnRound(f);
          ++turned;
        }
      }
      continue;
    }
    for (C3dFace& f : m.faces) {
      const Vec3 a = m.positions[f.p[0]], b = m.positions[f.p[1]], c = m.positions[f.p[2]];
      const Vec3 front = Normalised(Cross(c - a, b - a));  // the side a viewer sees it from
      if (openness.Escapes(a, b, c, front * -1.0f) > openness.Escapes(a, b, c, front) + 3) {
        TurnRound(f);
        ++turned;
      }
    }
  }
  return turned;
}

// The skin's colour in the middle of a face.
Colour SkinColourOf(const C3dMesh& m, const C3dFace& f, const Image& skin) {
  const float u = (m.uv[f.t[0]].u + m.uv[f.t[1]].u + m.uv[f.t[2]].u) / 3;
  const float v = (m.uv[f.t[0]].v + m.uv[f.t[1]].v + m.uv[f.t[2]].v) / 3;
  return skin.Sample(u, 1 - v);
}

float ColourDistance(const Colour& a, const Colour& b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

// Moves the faces of the skin-painted pieces of one role that `bodywork` picks to the body,
// which is painted through the same skin. Returns the count of faces moved.
template <typename Pick>
int MoveFacesToBody(std::map<std::string, Piece>& pieces, const std::string& skin, Role role, Pick bodywork) {
  const std::string bodyKey = std::to_string(static_cast<int>(Role::Body)) + "|" + skin;
  Builder& body = pieces.try_emplace(bodyKey, Piece{Role::Body, skin, {}}).first->second.builder;
  int moved = 0;
  for (auto& [key, piece] : pieces) {
    if (piece.role != role || piece.texture != skin) continue;
    C3dMesh& m = piece.builder.mesh;
    std::vector<C3dFace> kept;
    for (const C3dFace& f : m.faces) {
      if (!bodywork(m, f)) {
        kept.push_back(f);
        continue;
      }
      C3dFace copy;
      for (int k = 0; k < 3; ++k) {
        copy.p[k] = static_cast<std::uint32_t>(body.mesh.positions.size());
        copy.t[k] = static_cast<std::uint32_t>(body.mesh.uv.size());
        body.mesh.positions.push_back(m.positions[f.p[k]]);
        body.mesh.normals.push_back(m.normals[f.p[k]]);
        body.mesh.uv.push_back(m.uv[f.t[k]]);
      }
      body.mesh.faces.push_back(copy);
      ++moved;
    }
    m.faces = std::move(kept);
  }
  return moved;
}

// Some sources name outer panels as parts of the cabin (a cockpit side, a mirror housing) and
// paint them through the skin; a face of such a part that the outside sees (rays from its front
// leave the model in many directions; glass stops them) is bodywork. Lamps, too, carry housings
// and frames drawn in the skin's paint colour. Both go to the body. Returns the count of faces
// moved.
int MoveBodyworkToBody(std::map<std::string, Piece>& pieces, const std::string& skin, const Image& skinImage,
                       const Colour& paint) {
  const Openness openness(pieces);
  int moved = MoveFacesToBody(pieces, skin, Role::Interior, [&](const C3dMesh& m, const C3dFace& f) {
    const Vec3 a = m.positions[f.p[0]], b = m.positions[f.p[1]], c = m.positions[f.p[2]];
    return openness.Escapes(a, b, c, Normalised(Cross(c - a, b - a))) >= 6;
  });
  if (!skinImage.empty()) {
    moved += MoveFacesToBody(pieces, skin, Role::Lamp, [&](const C3dMesh& m, const C3dFace& f) {
      return ColourDistance(SkinColourOf(m, f, skinImage), paint) < 0.2f;
    });
  }
  return moved;
}

// Some sources hold a panel twice, over the same corners and facing the same way, mapped to
// different places of the skin (a roof drawn once in the paint and once in a dark cabin
// colour). Both would fight over the same depth. The face kept is the one whose place on the
// skin is nearest the skin's paint colour. Returns the count of faces dropped.
int DropDoubledFaces(std::map<std::string, Piece>& pieces, const std::string& skin, const Image& skinImage,
                     const Colour& paint) {
  struct Place {
    Piece* piece;
    std::size_t face;
    float distance;  // of the face's skin colour from the paint, or more than any for other textures
  };
  std::map<std::pair<std::array<std::array<float, 3>, 3>, bool>, std::vector<Place>> groups;
  for (auto& [key, piece] : pieces) {
    if (piece.role == Role::Window || piece.role == Role::Lens) continue;
    const C3dMesh& m = piece.builder.mesh;
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
      const C3dFace& f = m.faces[i];
      std::array<std::array<float, 3>, 3> corners;
      for (int k = 0; k < 3; ++k) corners[k] = Quantised(m.positions[f.p[k]]);
      const Vec3 a = m.positions[f.p[0]], b = m.positions[f.p[1]], c = m.positions[f.p[2]];
      const Vec3 n = Cross(c - a, b - a);
      // The facing, told by the sign of the normal's largest component.
      const float big = std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z) ? n.x
                        : std::fabs(n.y) >= std::fabs(n.z)                                   ? n.y
                                                                                             : n.z;
      std::sort(corners.begin(), corners.end());
      float distance = 10;
      if (piece.texture == skin && !skinImage.empty()) distance = ColourDistance(SkinColourOf(m, f, skinImage), paint);
      groups[{corners, big > 0}].push_back({&piece, i, distance});
    }
  }
  std::map<Piece*, std::vector<bool>> dropped;
  int count = 0;
  for (auto& [corners, places] : groups) {
    if (places.size() < 2) continue;
    const auto keep = std::min_element(places.begin(), places.end(),
                                       [](const Place& x, const Place& y) { return x.distance < y.distance; });
    for (auto it = places.begin(); it != places.end(); ++it) {
      if (it == keep) continue;
      auto& flags = dropped[it->piece];
      flags.resize(it->piece->builder.mesh.faces.size(), false);
      flags[it->face] = true;
      ++count;
    }
  }
  for (auto& [piece, flags] : dropped) {
    std::vector<C3dFace> kept;
    for (std::size_t i = 0; i < piece->builder.mesh.faces.size(); ++i)
      if (!flags[i]) kept.push_back(piece->builder.mesh.faces[i]);
    piece->builder.mesh.faces = std::move(kept);
  }
  return count;
}

// The texture coordinates of every body face that is painted through the given skin.
std::vector<UvTriangle> BodyCoordinates(const std::map<std::string, Piece>& pieces, const std::string& skin) {
  std::vector<UvTriangle> triangles;
  for (const auto& [key, piece] : pieces) {
    if (piece.role != Role::Body || piece.texture != skin) continue;
    const C3dMesh& m = piece.builder.mesh;
    for (const C3dFace& f : m.faces) triangles.push_back({m.uv[f.t[0]], m.uv[f.t[1]], m.uv[f.t[2]]});
  }
  return triangles;
}

std::string ReadText(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  ReadFile(path, bytes);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gen_car TORCS_CAR_FOLDER OUTPUT_FOLDER DECAL_LIST\n");
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  std::string folder = argv[1];
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  const std::string carName = folder.substr(folder.find_last_of('/') + 1);
  const std::string out = argv[2];
  if (!MakeDirectories(out)) return 1;

  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(folder + "/" + carName + ".acc", aiProcess_Triangulate);
  if (!scene || !scene->mRootNode) {
    std::fprintf(stderr, "gen_car: cannot read %s: %s\n", carName.c_str(), importer.GetErrorString());
    return 1;
  }
  const std::vector<WheelSpec> wheels = ReadWheels(ReadText(folder + "/" + carName + ".xml"));

  std::map<std::string, Piece> pieces;
  Collect({scene, folder, carName + ".rgb"}, scene->mRootNode, aiMatrix4x4(), pieces);
  const int turned = TurnFacesOutwards(pieces);
  std::vector<DecalArea> decals;
  std::string decalError;
  if (!ReadDecalAreas(argv[3], carName, decals, decalError)) {
    std::fprintf(stderr, "gen_car: %s\n", decalError.c_str());
    return 1;
  }
  // The skin at the size it ships in, and its paint colour.
  Image skin;
  if (ReadSgi(folder + "/" + carName + ".rgb", skin)) skin = Fit(skin, 512);
  const Colour skinPaint =
      skin.empty() ? Colour{} : AnalysePaint(skin, BodyCoordinates(pieces, carName + ".rgb"), decals).paint;
  const int moved = MoveBodyworkToBody(pieces, carName + ".rgb", skin, skinPaint);
  const int doubled = DropDoubledFaces(pieces, carName + ".rgb", skin, skinPaint);

  // The body stands on its wheels: the model's lowest point sits at the ride height.
  float lowest = 1e9f;
  for (const auto& [key, piece] : pieces)
    for (const Vec3& p : piece.builder.mesh.positions) lowest = std::min(lowest, p.y);
  const float ride = 0.09f * kCarScale - lowest;

  // Textures: each TORCS picture once, as JPEG; the skin also as the neutral paint.
  std::map<std::string, std::string> entryOf;  // TORCS texture -> entry name
  C3dModelData model;
  bool ok = true;
  // Where the body maps on the skin, taken before the meshes move into the model.
  const std::vector<UvTriangle> bodyOnSkin = BodyCoordinates(pieces, carName + ".rgb");
  auto addTexture = [&](const std::string& torcsName) -> std::string {
    if (torcsName.empty()) return "";
    auto found = entryOf.find(torcsName);
    if (found != entryOf.end()) return found->second;
    Image image;
    if (!ReadSgi(folder + "/" + torcsName, image)) {
      std::fprintf(stderr, "gen_car: %s: cannot read texture %s\n", carName.c_str(), torcsName.c_str());
      entryOf[torcsName] = "";
      return "";
    }
    std::string entry = Upper(torcsName.substr(0, torcsName.find('.')));
    if (entry == Upper(carName)) entry = "SKIN";
    entry = entry.substr(0, 20) + ".JPG";
    if (entry == "SKIN.JPG") {
      const PaintAnalysis analysis = AnalysePaint(skin, bodyOnSkin, decals);
      ok &= WriteJpeg(CleanPaint(skin, analysis), out + "/PAINT.JPG", 92);
      ok &= WriteJpeg(SkinWithoutDecals(skin, analysis, decals), out + "/" + entry, 88);
    } else {
      ok &= WriteJpeg(Fit(image, 512), out + "/" + entry, 88);
    }
    entryOf[torcsName] = entry;
    return entry;
  };
  ok &= WriteJpeg(GlassTexture(), out + "/GLASS.JPG", 90);
  ok &= WriteJpeg(TyreTexture(), out + "/TYRE.JPG", 88);
  ok &= WriteJpeg(RimTexture(), out + "/RIM.JPG", 90);

  auto material = [&](const std::string& texture, Colour c, float reflectivity) {
    model.materials.push_back({texture, "", c.r, c.g, c.b, c.a, reflectivity});
    return static_cast<std::uint32_t>(model.materials.size() - 1);
  };
  std::map<Role, int> counters;
  C3dMesh windowMesh;
  for (auto& [key, piece] : pieces) {
    C3dMesh mesh = std::move(piece.builder.mesh);
    if (mesh.faces.empty()) continue;
    for (Vec3& p : mesh.positions) p.y += ride;
    const std::string texture = addTexture(piece.texture);
    // What is painted through the skin shows the clean paint, never the source's livery.
    const std::string painted = texture == "SKIN.JPG" ? "PAINT.JPG" : texture;
    const int n = counters[piece.role]++;
    auto named = [&](const char* base) {
      return n == 0 ? std::string(base) : std::string(base) + "_" + std::to_string(n);
    };
    switch (piece.role) {
      case Role::Body:
        mesh.name = named("1body");
        mesh.material = material(painted, {1, 1, 1, 1}, 0.3f);
        break;
      case Role::Window:
        mesh.name = named("wind");
        mesh.material = material("GLASS.JPG", {0.1f, 0.12f, 0.15f, 0.6f}, 0.45f);
        break;
      case Role::Lamp:
        mesh.name = named("lamps");
        mesh.material = material(texture, {1, 1, 1, 1}, 0.2f);
        break;
      case Role::Lens:
        mesh.name = named("lens");
        mesh.material = material("GLASS.JPG", {0.92f, 0.94f, 0.98f, 0.3f}, 0.5f);
        break;
      case Role::Interior:
      case Role::Liner:
        // Through the clean paint too: the cabin in greys, without the livery's colours.
        mesh.name = named(piece.role == Role::Liner ? "liner" : "interior");
        mesh.material = material(painted, {0.62f, 0.62f, 0.66f, 1}, 0);
        break;
      case Role::Trim:
        mesh.name = named("trim");
        mesh.material = material(texture, {0.85f, 0.85f, 0.88f, 1}, 0.08f);
        break;
      case Role::Plate:
        mesh.name = named("plate");
        mesh.material = material("", {0.86f, 0.86f, 0.84f, 1}, 0.1f);
        break;
      case Role::Opening:
        // Dark, through the clean paint's shading: the skin's colours and lettering stay away.
        mesh.name = named("openings");
        mesh.material = material(painted, {0.2f, 0.2f, 0.21f, 1}, 0.04f);
        break;
    }
    if (piece.role == Role::Window) model.meshes.push_back(Reversed(mesh, mesh.name + "_in"));
    model.meshes.push_back(std::move(mesh));
  }
  // The painted body is the first mesh of the file, as the saver draws it first.
  std::stable_partition(model.meshes.begin(), model.meshes.end(), [](const C3dMesh& m) { return m.name == "1body"; });

  Builder tyres, rims;
  tyres.mesh.name = "wheel_tyres";
  rims.mesh.name = "wheel_rims";
  for (const WheelSpec& w : wheels) {
    AddTyre(tyres, w);
    AddRim(rims, w);
  }
  tyres.mesh.material = material("TYRE.JPG", {0.9f, 0.9f, 0.9f, 1}, 0.04f);
  rims.mesh.material = material("RIM.JPG", {1, 1, 1, 1}, 0.35f);
  model.meshes.push_back(std::move(tyres.mesh));
  model.meshes.push_back(std::move(rims.mesh));

  for (C3dMesh& mesh : model.meshes) ShareEqualVertices(mesh);
  std::string error;
  const std::vector<std::uint8_t> bytes = EncodeC3d(C3dKind::Car, model, error);
  if (bytes.empty()) {
    std::fprintf(stderr, "gen_car: %s: %s\n", carName.c_str(), error.c_str());
    return 1;
  }
  ok &= WriteFile(out + "/car.c3d", bytes);
  std::printf(
      "gen_car %s: %zu meshes, %zu materials, %d faces turned outwards, %d cabin and lamp faces to the body, "
      "%d doubled faces dropped, %.2f s\n",
      carName.c_str(), model.meshes.size(), model.materials.size(), turned, moved, doubled,
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  return ok ? 0 : 1;
}
