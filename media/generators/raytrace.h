// A small ray caster over triangle soups, used to bake light, render the environment cube map
// and draw previews of the scene.
#pragma once

#include <cstdint>
#include <vector>

#include "c3d.h"

namespace media {

struct RayTriangle {
  Vec3 p0, e1, e2;     // first corner and the two edges from it
  Vec2 uv[3], uv2[3];  // coordinates per corner (image convention: v grows downwards)
  Vec3 n[3];           // normals per corner
  int surface = 0;     // caller's tag for the shading
};

struct RayHit {
  float t = 0;
  float b1 = 0, b2 = 0;  // barycentric weights of corners 1 and 2
  int triangle = -1;
};

class RayScene {
 public:
  void Add(const RayTriangle& triangle) { triangles_.push_back(triangle); }
  void Build();
  // Nearest hit along origin + t * direction for t in (minT, maxT); `skip` tells surfaces to ignore,
  // `oneSided` the surfaces whose triangles are seen only from the side their e1 x e2 points away
  // from (the side Direct3D draws when it culls clockwise faces).
  bool Intersect(Vec3 origin, Vec3 direction, float minT, float maxT, RayHit& hit,
                 const std::vector<bool>* skip = nullptr, const std::vector<bool>* oneSided = nullptr) const;
  const RayTriangle& triangle(int i) const { return triangles_[i]; }

 private:
  struct Node {
    Vec3 lo, hi;
    int first = 0, count = 0;  // leaf when count > 0
    int left = -1, right = -1;
  };
  int BuildNode(int first, int count);
  std::vector<RayTriangle> triangles_;
  std::vector<Node> nodes_;
};

Vec2 InterpolateUv(const Vec2 (&v)[3], const RayHit& h);
Vec3 InterpolateVec(const Vec3 (&v)[3], const RayHit& h);

}  // namespace media
