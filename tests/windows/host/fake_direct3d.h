#pragma once
#include <windows.h>
#include <d3d8.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

// A scripted IDirect3D8 for the cases that a real adapter cannot produce: each adapter has a
// list of display modes, the formats that pass CheckDeviceType, and per format the depth
// formats and multisample types it supports.
struct ScriptedAdapter {
  std::vector<D3DDISPLAYMODE> modes;
  std::set<D3DFORMAT> usableFormats;
  std::map<D3DFORMAT, std::set<D3DFORMAT>> depthFormats;  // CheckDeviceFormat succeeds
  std::map<D3DFORMAT, std::set<D3DFORMAT>> depthMatches;  // CheckDepthStencilMatch succeeds
  // Multisample types as plain ints keyed by render format; 0 stands for no multisampling.
  std::map<D3DFORMAT, std::set<int>> multisampleTypes;
};

class ScriptedDirect3D : public IDirect3D8 {
 public:
  std::vector<ScriptedAdapter> adapters;
  // One entry per GetAdapterIdentifier call, in call order.
  std::vector<DWORD> identifierFlags;
  // Every type passed to CheckDeviceMultiSampleType, including windowed calls that are then
  // refused.
  std::set<int> multisampleTypesAsked;
  // Counts Release calls, and Release always reports zero references left.
  int releases = 0;

  // A mode with a refresh rate.
  static D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format, UINT refresh = 60) {
    return D3DDISPLAYMODE{width, height, refresh, format};
  }

  // Depth format supported in both checks for a format.
  static void SupportDepth(ScriptedAdapter& adapter, D3DFORMAT format, D3DFORMAT depth) {
    adapter.depthFormats[format].insert(depth);
    adapter.depthMatches[format].insert(depth);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    ++releases;
    return 0;
  }
  HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void*) override { return E_NOTIMPL; }
  UINT STDMETHODCALLTYPE GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT adapter, DWORD flags,
                                                 D3DADAPTER_IDENTIFIER8* identifier) override {
    identifierFlags.push_back(flags);
    std::memset(identifier, 0, sizeof(*identifier));
    // Derived from the ordinal, so a test can tell which adapter filled a record; every other
    // field of the identifier stays zero.
    identifier->VendorId = 0x1000 + adapter;
    return D3D_OK;
  }
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter) override {
    return static_cast<UINT>(adapters.at(adapter).modes.size());
  }
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* result) override {
    const auto& modes = adapters.at(adapter).modes;
    // A mode index past the end is refused instead of read.
    if (mode >= modes.size()) return D3DERR_INVALIDCALL;
    *result = modes[mode];
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back,
                                            BOOL windowed) override {
    // Only full-screen HAL checks with display and back buffer formats equal are accepted.
    if (type != D3DDEVTYPE_HAL || display != back || windowed) return D3DERR_INVALIDCALL;
    return adapters.at(adapter).usableFormats.count(display) != 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT format, DWORD usage,
                                              D3DRESOURCETYPE resource, D3DFORMAT check) override {
    // Only depth-stencil surface checks are scripted; anything else is an invalid call.
    if (usage != D3DUSAGE_DEPTHSTENCIL || resource != D3DRTYPE_SURFACE) return D3DERR_INVALIDCALL;
    return Contains(adapters.at(adapter).depthFormats, format, check) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT format, BOOL windowed,
                                                       D3DMULTISAMPLE_TYPE type) override {
    multisampleTypesAsked.insert(type);
    // The type has already been recorded before the windowed refusal.
    if (windowed) return D3DERR_INVALIDCALL;
    const auto& types = adapters.at(adapter).multisampleTypes;
    const auto found = types.find(format);
    return found != types.end() && found->second.count(type) != 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT format, D3DFORMAT target,
                                                   D3DFORMAT depth) override {
    // The render target format must match the adapter format.
    if (format != target) return D3DERR_INVALIDCALL;
    return Contains(adapters.at(adapter).depthMatches, format, depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8* caps) override {
    // All caps are zero apart from MaxTextureWidth.
    std::memset(caps, 0, sizeof(*caps));
    caps->MaxTextureWidth = 2048;
    return D3D_OK;
  }
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT) override { return nullptr; }
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                                         IDirect3DDevice8**) override {
    return E_NOTIMPL;
  }

 private:
  // A format with no entry in the table supports no depth format.
  static bool Contains(const std::map<D3DFORMAT, std::set<D3DFORMAT>>& table, D3DFORMAT format, D3DFORMAT depth) {
    const auto found = table.find(format);
    return found != table.end() && found->second.count(depth) != 0;
  }
};
