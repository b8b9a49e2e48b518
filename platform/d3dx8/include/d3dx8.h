// Our D3DX 8 for Windows code: include after (or instead of) d3d8.h.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include "d3dx8/d3dx_math.h"
#include "d3dx8/d3dx_buffer.h"
#include "d3dx8/d3dx_shader.h"
#include "d3dx8/d3dx_texture.h"
