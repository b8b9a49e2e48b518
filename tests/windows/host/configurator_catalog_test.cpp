// The device catalog as the configurator compiles it: the driver's WHQL level is asked for, and
// the catalog otherwise behaves as the saver's.
#include <gtest/gtest.h>

#include "device_enumeration.h"
#include "fake_direct3d.h"

TEST(ConfiguratorCatalog, AsksForTheWhqlLevelAndEnumeratesAlike) {
  ScriptedDirect3D direct3D;
  ScriptedAdapter adapter;
  adapter.modes = {ScriptedDirect3D::Mode(1024, 768, D3DFMT_X8R8G8B8),
                   ScriptedDirect3D::Mode(640, 480, D3DFMT_X8R8G8B8),
                   ScriptedDirect3D::Mode(320, 240, D3DFMT_X8R8G8B8)};
  adapter.usableFormats = {D3DFMT_X8R8G8B8};
  ScriptedDirect3D::SupportDepth(adapter, D3DFMT_X8R8G8B8, D3DFMT_D24X8);
  adapter.multisampleTypes[D3DFMT_X8R8G8B8] = {0, 2};
  direct3D.adapters = {adapter, adapter};

  DeviceEnumeration enumeration;
  enumeration.direct3D = &direct3D;
  ASSERT_EQ(enumeration.EnumerateAdapters(), 0);
  EXPECT_EQ(direct3D.identifierFlags, (std::vector<DWORD>{0, 0}));
  EXPECT_EQ(enumeration.adapterCount, 2u);
  const AdapterRecord& record = enumeration.adapters[0];
  ASSERT_EQ(record.modeCount, 2u);
  EXPECT_EQ(record.modes[0].width, 640u);
  EXPECT_EQ(record.depthFormat, D3DFMT_D24X8);
  EXPECT_EQ(record.multisampleSupported[1], 1);

  enumeration.SelectDeviceSettings(1024, 768, 32, 2);
  EXPECT_EQ(enumeration.deviceSettings.changed, 1);
  EXPECT_EQ(enumeration.deviceSettings.width, 1024u);
  EXPECT_EQ(enumeration.deviceSettings.multisampleType, D3DMULTISAMPLE_2_SAMPLES);
}
