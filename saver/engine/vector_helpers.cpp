/*
 * Vector and matrix arithmetic for the scene: sums and scaling, a cubic Bezier point, 4 x 4
 * products, a flattening rotation, a look-at view matrix, a 3 x 3 determinant, and writing one
 * screen-space quad into a vertex buffer. Matrices use Direct3D's row-vector order, so in a x b
 * the transform a applies first and b after it.
 */
#include "vector_helpers.h"

#include <cmath>

#include "screen_vertex.h"

namespace {
// pi / 180 to float precision.
constexpr float kDegreesToRadians = 0.01745329f;
// Lengths below this count as zero in BuildViewMatrix.
constexpr float kSmallestLength = 1e-6f;

D3DXMATRIX Identity() {
  D3DXMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}
}  // namespace

D3DXVECTOR3 AddVectors(D3DXVECTOR3 a, D3DXVECTOR3 b) { return D3DXVECTOR3(a.x + b.x, a.y + b.y, a.z + b.z); }

D3DXVECTOR3 ScaleVector(float s, D3DXVECTOR3 v) { return D3DXVECTOR3(s * v.x, s * v.y, s * v.z); }

D3DXVECTOR3 MakeVector(float x, float y, float z) { return D3DXVECTOR3(x, y, z); }

// With s = 1 - t, t = 0.5 gives weights 0.125, 0.375, 0.375 and 0.125, so the midpoint is pulled
// equally towards P1 and P2.
D3DXVECTOR3 BezierPoint(float t, const D3DXVECTOR3* points) {
  const float s = 1.0f - t;
  D3DXVECTOR3 result = ScaleVector(powf(t, 3.0f), points[0]);
  result = AddVectors(result, ScaleVector(3.0f * powf(t, 2.0f) * s, points[1]));
  result = AddVectors(result, ScaleVector(3.0f * t * powf(s, 2.0f), points[2]));
  return AddVectors(result, ScaleVector(powf(s, 3.0f), points[3]));
}

float SignOf(float x) {
  if (x > 0.0f) return 1.0f;
  if (x < 0.0f) return -1.0f;
  return 0.0f;
}

D3DXMATRIX* MultiplyMatrices(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  // The sums collect in product, so an out equal to a or b is not overwritten while it is still
  // being read.
  D3DXMATRIX product;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a->m[i][k] * b->m[k][j];
      product.m[i][j] = sum;
    }
  }
  *out = product;
  return out;
}

// b turns about x and 90 - a about y, both converted from degrees, so a = 90 with b = 0 gives no
// rotation. The zero z scale drops the input's z before the rotation, so the result maps the xy
// plane into 3D.
D3DXMATRIX* MatrixFromAngles(D3DXMATRIX* out, float a, float b, float sx, float sy) {
  D3DXMATRIX rotationX;
  D3DXMATRIX rotationY;
  D3DXMatrixRotationX(&rotationX, -b * kDegreesToRadians);
  D3DXMatrixRotationY(&rotationY, (90.0f - a) * kDegreesToRadians);
  D3DXMATRIX scale = Identity();
  scale._11 = sx;
  scale._22 = sy;
  scale._33 = 0.0f;
  D3DXMATRIX rotation;
  MultiplyMatrices(&rotation, &rotationX, &rotationY);
  return MultiplyMatrices(out, &scale, &rotation);
}

float VectorLengthSquared(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float VectorLength(const D3DXVECTOR3* v) { return sqrtf(VectorLengthSquared(v)); }

float DotProduct(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

D3DXVECTOR3* CrossProduct(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  const D3DXVECTOR3 cross(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  *out = cross;
  return out;
}

// view is the unit direction from eye to at, up is made perpendicular to it, and right = up x view
// completes a left-handed basis. The basis vectors fill the first three columns, and the last row
// moves eye to the origin. For example, eye (0,0,-5), at the origin and up (0,1,0) give view
// (0,0,1), right (1,0,0) and _43 = 5.
HRESULT BuildViewMatrix(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
  *out = Identity();
  D3DXVECTOR3 view(at->x - eye->x, at->y - eye->y, at->z - eye->z);
  const float viewLength = VectorLength(&view);
  if (viewLength < kSmallestLength) return E_INVALIDARG;
  view = ScaleVector(1.0f / viewLength, view);

  // The up vector made perpendicular to the view; when it runs along the view, y and then z
  // serve instead.
  const D3DXVECTOR3 candidates[3] = {*up, D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, 1)};
  D3DXVECTOR3 upv;
  float upLength = 0.0f;
  for (const D3DXVECTOR3& candidate : candidates) {
    // Removes the part of the candidate that lies along view; a candidate parallel to view leaves
    // a length near zero, and the next one is tried.
    upv = AddVectors(candidate, ScaleVector(-DotProduct(&candidate, &view), view));
    upLength = VectorLength(&upv);
    if (upLength >= kSmallestLength) break;
  }
  if (upLength < kSmallestLength) return E_INVALIDARG;
  upv = ScaleVector(1.0f / upLength, upv);

  D3DXVECTOR3 right;
  CrossProduct(&right, &upv, &view);
  out->_11 = right.x;
  out->_21 = right.y;
  out->_31 = right.z;
  out->_12 = upv.x;
  out->_22 = upv.y;
  out->_32 = upv.z;
  out->_13 = view.x;
  out->_23 = view.y;
  out->_33 = view.z;
  out->_41 = -DotProduct(eye, &right);
  out->_42 = -DotProduct(eye, &upv);
  out->_43 = -DotProduct(eye, &view);
  return 0;
}

// Cofactor expansion along the first row; the fourth element of each row is ignored.
float Determinant3x3(const float (&row1)[4], const float (&row2)[4], const float (&row3)[4]) {
  return row1[0] * (row2[1] * row3[2] - row2[2] * row3[1]) - row1[1] * (row2[0] * row3[2] - row2[2] * row3[0]) +
         row1[2] * (row2[0] * row3[1] - row2[1] * row3[0]);
}

HRESULT FillScreenQuad(D3DVIEWPORT8 viewport, IDirect3DVertexBuffer8* buffer, float x, float y, float width,
                       float height, D3DCOLOR colour, float uLeft, float vTop, float uRight, float vBottom) {
  if (buffer == nullptr) return E_FAIL;
  D3DVERTEXBUFFER_DESC description{};
  // The buffer must hold at least the four vertices written below.
  if (FAILED(buffer->GetDesc(&description)) || description.Size < 4 * kScreenVertexStride) return E_FAIL;
  BYTE* data = nullptr;
  if (FAILED(buffer->Lock(0, 4 * kScreenVertexStride, &data, 0)) || data == nullptr) return E_FAIL;
  auto* vertices = reinterpret_cast<ScreenVertex*>(data);
  const float w = static_cast<float>(viewport.Width);
  const float h = static_cast<float>(viewport.Height);
  // Fractions are turned into pixels from the viewport origin: viewport X 0 and Width 800 with x
  // 0.25 and width 0.5 give left 200 and right 600.
  const float left = static_cast<float>(viewport.X) + w * x;
  const float right = static_cast<float>(viewport.X) + w * (x + width);
  const float top = static_cast<float>(viewport.Y) + h * y;
  const float bottom = static_cast<float>(viewport.Y) + h * (y + height);
  // Bottom-left, top-left, bottom-right, top-right: as a four-vertex triangle strip, this order
  // forms two triangles covering the rectangle.
  const float corners[4][4] = {{left, bottom, uLeft, vBottom},
                               {left, top, uLeft, vTop},
                               {right, bottom, uRight, vBottom},
                               {right, top, uRight, vTop}};
  for (int i = 0; i < 4; ++i) {
    vertices[i].x = corners[i][0];
    vertices[i].y = corners[i][1];
    vertices[i].colour = colour;
    vertices[i].u = corners[i][2];
    vertices[i].v = corners[i][3];
  }
  buffer->Unlock();
  return 0;
}
