// Interim versions of the render device, loading screen, overlay and texture manager. Each is
// removed from here as its full version lands in a file of its own.
#include "d3d8_extra.h"
#include "saver_application.h"
#include "texture_manager.h"

TextureManager textureManager;

// Releasing does nothing in this version.
void TextureManager::ReleaseAll() {}

// Returns 1 when the desktop mode cannot be read, 2 when creation fails and 0 on success; the
// device is always windowed, on adapter 0 with HAL and software vertex processing, and its back
// buffer has the window's client size in the desktop format.
int32_t SaverApplication::CreateRenderDevice(HWND window) {
  D3DDISPLAYMODE desktop{};
  if (FAILED(enumeration.direct3D->GetAdapterDisplayMode(0, &desktop))) return 1;
  presentParameters = {};
  RECT client{};
  GetClientRect(window, &client);
  presentParameters.Windowed = TRUE;
  presentParameters.BackBufferWidth = static_cast<UINT>(client.right);
  presentParameters.BackBufferHeight = static_cast<UINT>(client.bottom);
  presentParameters.BackBufferFormat = desktop.Format;
  presentParameters.BackBufferCount = 1;
  presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParameters.EnableAutoDepthStencil = TRUE;
  presentParameters.AutoDepthStencilFormat = D3DFMT_D16;
  presentParameters.hDeviceWindow = window;
  if (FAILED(enumeration.direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                                &presentParameters, &device))) {
    return 2;
  }
  SetFixedRenderStates(device);
  return 0;
}

// The result of Reset is discarded.
void SaverApplication::ResetRenderDevice() { device->Reset(&presentParameters); }

int32_t SaverApplication::SetFixedRenderStates(IDirect3DDevice8*) { return 0; }

// These drawing and update steps do nothing and report 0, which callers take as success.
int32_t SaverApplication::DrawLoadingScreen(IDirect3DDevice8*, uint8_t) { return 0; }

int32_t SaverApplication::LoadDigitTextures(IDirect3DDevice8*) { return 0; }

int32_t SaverApplication::DrawHudOverlay(IDirect3DDevice8*) { return 0; }

int32_t SaverApplication::UpdateFrame(IDirect3DDevice8*, float) { return 0; }
