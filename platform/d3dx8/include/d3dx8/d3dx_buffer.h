// ID3DXBuffer: a reference-counted block of bytes (assembled shader tokens, error text).
#pragma once

#include <windows.h>
#include <unknwn.h>

// {6E1A6A50-4D1B-4B8F-9A3C-2D7E5F0C8B11}: the interface id of our buffer object.
DEFINE_GUID(IID_ID3DXBuffer, 0x6e1a6a50, 0x4d1b, 0x4b8f, 0x9a, 0x3c, 0x2d, 0x7e, 0x5f, 0x0c, 0x8b, 0x11);

struct ID3DXBuffer : public IUnknown {
  virtual LPVOID STDMETHODCALLTYPE GetBufferPointer() = 0;
  virtual DWORD STDMETHODCALLTYPE GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// The data could not be read: an unknown, damaged or unsupported picture, or shader text
// with errors.
#ifndef D3DXERR_INVALIDDATA
#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59L)
#endif

// A zero-filled buffer of numBytes bytes with one reference.
HRESULT WINAPI D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer);
