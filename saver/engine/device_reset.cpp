/*
 * Keeps up to 32 reset listeners in the order they were added and runs them around a device reset:
 * every listener's OnDeviceLost before Reset, then every listener's OnDeviceReset only after Reset
 * succeeded.
 */
#include "device_reset.h"

namespace {
struct ListenerList {
  DeviceResetListener* items[kMaxDeviceResetListeners];
  int count;
};
constinit ListenerList listeners{};
}  // namespace

bool AddDeviceResetListener(DeviceResetListener* listener) {
  if (listener == nullptr || listeners.count >= kMaxDeviceResetListeners) return false;
  // A listener already in the list is refused, so no listener hears of one reset twice.
  for (int i = 0; i < listeners.count; ++i) {
    if (listeners.items[i] == listener) return false;
  }
  listeners.items[listeners.count++] = listener;
  return true;
}

void RemoveDeviceResetListener(DeviceResetListener* listener) {
  for (int i = 0; i < listeners.count; ++i) {
    if (listeners.items[i] != listener) continue;
    // Later entries move up one place, so the others keep their order.
    for (int j = i + 1; j < listeners.count; ++j) listeners.items[j - 1] = listeners.items[j];
    --listeners.count;
    return;
  }
}

HRESULT ResetDeviceWithListeners(IDirect3DDevice8* device, D3DPRESENT_PARAMETERS* parameters) {
  if (device == nullptr) return E_FAIL;
  for (int i = 0; i < listeners.count; ++i) listeners.items[i]->OnDeviceLost();
  const HRESULT result = device->Reset(parameters);
  if (SUCCEEDED(result)) {
    for (int i = 0; i < listeners.count; ++i) listeners.items[i]->OnDeviceReset(device);
  }
  return result;
}
