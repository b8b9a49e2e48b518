// Our D3DX 8 for Windows code: include after (or instead of) d3d8.h.
#pragma once

#include <windows.h>
#include <d3d8.h>

#if defined(D3DX8_MATH_ON_D3D_TYPES) && !D3DX8_MATH_ON_D3D_TYPES
#error "d3dx8/d3dx_math.h was included before d3d8.h: include <d3dx8.h> first in Windows code"
#endif

#include "d3dx8/d3dx_math.h"
#include "d3dx8/d3dx_buffer.h"
#include "d3dx8/d3dx_shader.h"
#include "d3dx8/d3dx_texture.h"
