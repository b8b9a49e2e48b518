#pragma once
#include <windows.h>
#include <d3d8.h>
#include <d3dx8.h>

// Free functions for 3-component vectors, 4 x 4 row-major matrices (row vectors, as in
// Direct3D) and one screen quad. None keeps state.

D3DXVECTOR3 AddVectors(D3DXVECTOR3 a, D3DXVECTOR3 b);
D3DXVECTOR3 ScaleVector(float s, D3DXVECTOR3 v);
D3DXVECTOR3 MakeVector(float x, float y, float z);
// t^3 P0 + 3 t^2 (1 - t) P1 + 3 t (1 - t)^2 P2 + (1 - t)^3 P3: at P3 for t = 0, at P0 for t = 1.
D3DXVECTOR3 BezierPoint(float t, const D3DXVECTOR3* points);
float SignOf(float x);
// out = a x b; out may be a or b.
D3DXMATRIX* MultiplyMatrices(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// Scale(sx, sy, 0) x RotationX(-b) x RotationY(90 - a), angles in degrees.
D3DXMATRIX* MatrixFromAngles(D3DXMATRIX* out, float a, float b, float sx, float sy);
float VectorLengthSquared(const D3DXVECTOR3* v);
float VectorLength(const D3DXVECTOR3* v);
float DotProduct(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// out may be a or b.
D3DXVECTOR3* CrossProduct(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// A left-handed look-at view matrix. E_INVALIDARG, with out the identity, when eye and at
// coincide or no up direction can be found.
HRESULT BuildViewMatrix(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
// The determinant of the first three components of three rows.
float Determinant3x3(const float (&row1)[4], const float (&row2)[4], const float (&row3)[4]);
// Writes the four vertices of a screen quad, given in fractions of the viewport, into the
// first 112 bytes of the buffer; z and rhw keep their values. E_FAIL when the lock fails.
HRESULT FillScreenQuad(D3DVIEWPORT8 viewport, IDirect3DVertexBuffer8* buffer, float x, float y, float width,
                       float height, D3DCOLOR colour, float uLeft, float vTop, float uRight, float vBottom);
