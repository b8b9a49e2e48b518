// A device double that looks at every frame it presents.
#pragma once
#include <vector>

#include "app_timer.h"
#include "engine_test_support.h"
#include "forwarding_d3d8.h"

// Keeps the brightness of the frame's centre at every presentation, and whether a texture was
// bound when the quad was drawn.
class FrameCaptureDevice : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;
  HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* target, HWND window,
                                    const RGNDATA* dirty) override {
    const Frame frame = ReadBackBuffer(inner_);
    lastFrame = frame;
    levels.push_back(frame.width == 0 ? -1.0
                                      : frame.MeanBrightness(frame.width / 2 - 4, frame.height / 2 - 4,
                                                             frame.width / 2 + 4, frame.height / 2 + 4));
    times.push_back(AppTimer(AbsoluteTime));
    return inner_->Present(source, target, window, dirty);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    IDirect3DBaseTexture8* bound = nullptr;
    inner_->GetTexture(0, &bound);
    texturedDraws += bound != nullptr ? 1 : 0;
    if (bound != nullptr) bound->Release();
    return inner_->DrawPrimitive(type, start, count);
  }
  Frame lastFrame;
  std::vector<double> levels;
  std::vector<float> times;
  int texturedDraws = 0;
};
