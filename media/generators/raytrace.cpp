/*
 * Builds a bounding-volume tree over the triangles added to a RayScene and walks it to find the
 * nearest hit along a ray. Build clears the nodes and splits the triangle vector in place, so it
 * must run after the last Add and before any Intersect, and the triangle index in a RayHit refers
 * to that reordered vector. Intersect pops nodes from an explicit stack, prunes them with a slab
 * test against the current (minT, maxT), and tests the triangles of each leaf with the
 * Möller–Trumbore method, shrinking maxT at every hit so that only nearer boxes and triangles are
 * still examined.
 */
#include "raytrace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace media {

namespace {

Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
float Axis(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// minT and maxT are copies, so narrowing them per axis never changes the caller's interval; the
// ray meets the box only if the three per-axis intervals overlap.
bool HitsBox(Vec3 lo, Vec3 hi, Vec3 origin, Vec3 inverse, float minT, float maxT) {
  for (int axis = 0; axis < 3; ++axis) {
    float t0 = (Axis(lo, axis) - Axis(origin, axis)) * Axis(inverse, axis);
    float t1 = (Axis(hi, axis) - Axis(origin, axis)) * Axis(inverse, axis);
    if (t0 > t1) std::swap(t0, t1);
    minT = std::max(minT, t0);
    maxT = std::min(maxT, t1);
    if (minT > maxT) return false;
  }
  return true;
}

}  // namespace

Vec2 InterpolateUv(const Vec2 (&v)[3], const RayHit& h) {
  // The three weights sum to one: b1 = 0.25 and b2 = 0.25 give b0 = 0.5.
  const float b0 = 1 - h.b1 - h.b2;
  return {v[0].u * b0 + v[1].u * h.b1 + v[2].u * h.b2, v[0].v * b0 + v[1].v * h.b1 + v[2].v * h.b2};
}

Vec3 InterpolateVec(const Vec3 (&v)[3], const RayHit& h) {
  const float b0 = 1 - h.b1 - h.b2;
  return v[0] * b0 + v[1] * h.b1 + v[2] * h.b2;
}

void RayScene::Build() {
  nodes_.clear();
  if (!triangles_.empty()) BuildNode(0, static_cast<int>(triangles_.size()));
}

// Returns the index of the new node; the parent is pushed before its children, so the root is
// always node 0.
int RayScene::BuildNode(int first, int count) {
  Node node;
  node.lo = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  node.hi = node.lo * -1.0f;
  for (int i = first; i < first + count; ++i) {
    const RayTriangle& t = triangles_[i];
    for (Vec3 p : {t.p0, t.p0 + t.e1, t.p0 + t.e2}) {
      node.lo = Min(node.lo, p);
      node.hi = Max(node.hi, p);
    }
  }
  const int index = static_cast<int>(nodes_.size());
  nodes_.push_back(node);
  // Leaves hold at most four triangles, as a contiguous run of triangles_ starting at first.
  if (count <= 4) {
    nodes_[index].first = first;
    nodes_[index].count = count;
    return index;
  }
  const Vec3 extent = node.hi - node.lo;
  // Splits along the longest side of the box, with ties going to the later axis.
  const int axis = extent.x > extent.y && extent.x > extent.z ? 0 : extent.y > extent.z ? 1 : 2;
  // Adds the three corners p0, p0 + e1 and p0 + e2, which gives three times the centroid; the
  // scale does not change the ordering.
  auto centre = [&](const RayTriangle& t) { return Axis(t.p0, axis) * 3 + Axis(t.e1, axis) + Axis(t.e2, axis); };
  // With count = 9, half = 4, so the left child gets the four triangles with the smallest centres
  // and the right child gets the other five.
  const int half = count / 2;
  std::nth_element(triangles_.begin() + first, triangles_.begin() + first + half, triangles_.begin() + first + count,
                   [&](const RayTriangle& a, const RayTriangle& b) { return centre(a) < centre(b); });
  const int left = BuildNode(first, half);
  const int right = BuildNode(first + half, count - half);
  // Written through nodes_[index] rather than a reference taken earlier, because the recursive
  // push_back calls can reallocate the vector.
  nodes_[index].left = left;
  nodes_[index].right = right;
  return index;
}

bool RayScene::Intersect(Vec3 origin, Vec3 direction, float minT, float maxT, RayHit& hit,
                         const std::vector<bool>* skip, const std::vector<bool>* oneSided) const {
  if (nodes_.empty()) return false;
  // A zero component gives an infinite reciprocal, which the slab test uses as it stands.
  const Vec3 inverse{1.0f / direction.x, 1.0f / direction.y, 1.0f / direction.z};
  bool found = false;
  int stack[64];
  int depth = 0;
  stack[depth++] = 0;
  while (depth > 0) {
    const Node& node = nodes_[stack[--depth]];
    if (!HitsBox(node.lo, node.hi, origin, inverse, minT, maxT)) continue;
    if (node.count == 0) {
      if (depth + 2 <= 64) {
        stack[depth++] = node.left;
        stack[depth++] = node.right;
      }
      continue;
    }
    for (int i = node.first; i < node.first + node.count; ++i) {
      const RayTriangle& t = triangles_[i];
      // Surface tags beyond the end of a flag vector are never skipped.
      if (skip && t.surface < static_cast<int>(skip->size()) && (*skip)[t.surface]) continue;
      // Drops a one-sided triangle when its e1 x e2 normal points back toward the ray's origin.
      if (oneSided && t.surface < static_cast<int>(oneSided->size()) && (*oneSided)[t.surface] &&
          Dot(Cross(t.e1, t.e2), direction) < 0)
        continue;
      const Vec3 p = Cross(direction, t.e2);
      const float det = Dot(t.e1, p);
      // A determinant near zero means the ray runs parallel to the triangle's plane.
      if (std::fabs(det) < 1e-12f) continue;
      const float inv = 1.0f / det;
      const Vec3 s = origin - t.p0;
      const float b1 = Dot(s, p) * inv;
      if (b1 < 0 || b1 > 1) continue;
      const Vec3 q = Cross(s, t.e1);
      const float b2 = Dot(direction, q) * inv;
      if (b2 < 0 || b1 + b2 > 1) continue;
      const float distance = Dot(t.e2, q) * inv;
      // Rejects hits outside the open interval; because maxT shrinks here, the hit recorded last
      // is the nearest.
      if (distance <= minT || distance >= maxT) continue;
      maxT = distance;
      hit = {distance, b1, b2, i};
      found = true;
    }
  }
  return found;
}

}  // namespace media
