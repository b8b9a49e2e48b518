#pragma once
#include <windows.h>
#include <d3d8.h>

// Direct3D 8 refuses to reset a device while resources of the default pool exist. Whoever keeps
// such resources registers a listener: before the reset it releases them, after a successful
// reset it makes them again. OnDeviceLost may run more than once before a reset succeeds.
class DeviceResetListener {
 public:
  virtual void OnDeviceLost() = 0;
  virtual void OnDeviceReset(IDirect3DDevice8* device) = 0;

 protected:
  ~DeviceResetListener() = default;
};

inline constexpr int kMaxDeviceResetListeners = 32;

// False when the list is full or the listener is already in it.
bool AddDeviceResetListener(DeviceResetListener* listener);
void RemoveDeviceResetListener(DeviceResetListener* listener);

// Releases the listeners' resources, resets the device and, when that worked, lets the
// listeners make their resources again. Returns the result of Reset.
HRESULT ResetDeviceWithListeners(IDirect3DDevice8* device, D3DPRESENT_PARAMETERS* parameters);
