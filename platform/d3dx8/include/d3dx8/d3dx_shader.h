// D3DXAssembleShader: vertex shader text (vs.1.0 / vs.1.1) into Direct3D 8 shader tokens.
#pragma once

#include <windows.h>

#include "d3dx8/d3dx_buffer.h"

#define D3DXASM_DEBUG 1
#define D3DXASM_SKIPVALIDATION 2

// Assembles srcDataLen bytes of text. On success *compiledShader holds the token stream
// (version, instructions, end token) and *constants, when asked for, the declaration tokens
// of the def statements (NULL when there are none). On failure the result is
// D3DXERR_INVALIDDATA and *compilationErrors, when asked for, holds a zero-terminated text
// with one line per error, each naming the line of the shader text.
HRESULT WINAPI D3DXAssembleShader(LPCVOID srcData, UINT srcDataLen, DWORD flags, LPD3DXBUFFER* constants,
                                  LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* compilationErrors);
