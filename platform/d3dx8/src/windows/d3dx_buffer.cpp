// The buffer object behind ID3DXBuffer.
#include <initguid.h>

#include <d3d8.h>

#include "d3dx8/d3dx_buffer.h"

#include <cstdlib>
#include <new>

namespace {

// A reference-counted block of calloc memory; the object starts with one reference, owned by its
// creator, and the last Release deletes it and frees the block.
class Buffer final : public ID3DXBuffer {
 public:
  Buffer(void* data, DWORD size) : data_(data), size_(size) {}

  // Answers only IUnknown and ID3DXBuffer, adding a reference for the caller on success and
  // writing null otherwise.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ID3DXBuffer)) {
      AddRef();
      *object = static_cast<ID3DXBuffer*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return data_; }
  DWORD STDMETHODCALLTYPE GetBufferSize() override { return size_; }

 private:
  // Private so the object can end only through Release; data_ is returned with free, matching the
  // calloc in D3DXCreateBuffer.
  ~Buffer() { std::free(data_); }

  void* data_;
  DWORD size_;
  ULONG references_ = 1;
};

}  // namespace

HRESULT WINAPI D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // A zero-byte request still allocates one byte so the pointer is non-null, while GetBufferSize
  // reports 0.
  void* data = std::calloc(numBytes > 0 ? numBytes : 1, 1);
  if (data == nullptr) return E_OUTOFMEMORY;
  Buffer* object = new (std::nothrow) Buffer(data, numBytes);
  if (object == nullptr) {
    // No object took ownership of the block, so it is freed here.
    std::free(data);
    return E_OUTOFMEMORY;
  }
  *buffer = object;
  return S_OK;
}
