// The device catalog: against a scripted IDirect3D8 for the filter and capacity rules, and on
// Wine's real Direct3D 8.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "device_enumeration.h"
#include "direct3d_errors.h"
#include "fake_direct3d.h"
#include "host_test_support.h"
#include "log_file.h"

namespace {
// These codes are what ModeText prints after the slash, so "640x400/22" below is a 640 by 400
// X8R8G8B8 mode.
constexpr D3DFORMAT kX8R8G8B8 = D3DFMT_X8R8G8B8;  // 22, 32 bits
constexpr D3DFORMAT kA8R8G8B8 = D3DFMT_A8R8G8B8;  // 21, 32 bits
constexpr D3DFORMAT kR5G6B5 = D3DFMT_R5G6B5;      // 23, 16 bits

// A catalog enumerated over a scripted Direct3D object.
struct Catalog {
  std::unique_ptr<DeviceEnumeration> enumeration = std::make_unique<DeviceEnumeration>();
  ScriptedDirect3D direct3D;
  // Wires the scripted object in just before enumerating, so set adapters first; the result is 0
  // on success or an error code such as kErrorNoCompatibleDevices.
  int32_t Enumerate() {
    enumeration->direct3D = &direct3D;
    return enumeration->EnumerateAdapters();
  }
  // Indexes catalog records, not Direct3D ordinals: records are packed, so an adapter that is
  // skipped leaves no gap; there is no bounds check.
  const AdapterRecord& Adapter(int index) const { return enumeration->adapters[index]; }
};

// Sets only the display modes and the formats that pass CheckDeviceType; with no depth formats or
// multisample types given, the catalog falls back to D16, as the "none" depth case expects.
ScriptedAdapter UsableAdapter(std::vector<D3DDISPLAYMODE> modes, std::set<D3DFORMAT> formats) {
  ScriptedAdapter adapter;
  adapter.modes = std::move(modes);
  adapter.usableFormats = std::move(formats);
  return adapter;
}

// Renders "widthxheight/format code" without the refresh rate, so two modes that differ only in
// refresh print the same text.
std::string ModeText(const ModeRecord& mode) {
  return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "/" + std::to_string(mode.format);
}
}  // namespace

// Traced: 639x480 is dropped for width below 640, 800x399 for height below 400 and 320x200 for
// both; 800x600 R5G6B5 is collected but dropped by CheckDeviceType; 1024x768 at 60 and 75 Hz merge
// into one entry; the rest sort by width, then height.
TEST(DeviceCatalog, ModesAreFilteredMergedCheckedAndSorted) {
  Catalog catalog;
  ScriptedAdapter adapter = UsableAdapter(
      {
          ScriptedDirect3D::Mode(1024, 768, kX8R8G8B8, 60),
          ScriptedDirect3D::Mode(639, 480, kX8R8G8B8),
          ScriptedDirect3D::Mode(800, 399, kX8R8G8B8),
          ScriptedDirect3D::Mode(800, 600, kR5G6B5),
          ScriptedDirect3D::Mode(640, 480, kX8R8G8B8),
          ScriptedDirect3D::Mode(1024, 768, kX8R8G8B8, 75),
          ScriptedDirect3D::Mode(640, 400, kX8R8G8B8),
          ScriptedDirect3D::Mode(800, 600, kX8R8G8B8, 85),
          ScriptedDirect3D::Mode(320, 200, kA8R8G8B8),
      },
      {kX8R8G8B8});  // R5G6B5 was collected but fails CheckDeviceType
  catalog.direct3D.adapters = {adapter};
  ASSERT_EQ(catalog.Enumerate(), 0);
  ASSERT_EQ(catalog.enumeration->adapterCount, 1u);
  const AdapterRecord& record = catalog.Adapter(0);
  std::vector<std::string> listed;
  for (uint32_t i = 0; i < record.modeCount; ++i) listed.push_back(ModeText(record.modes[i]));
  EXPECT_EQ(listed, (std::vector<std::string>{"640x400/22", "640x480/22", "800x600/22", "1024x768/22"}));
  // The record describes the HAL device, the only type the fake's CheckDeviceType accepts.
  EXPECT_STREQ(record.description, "HAL");
  EXPECT_EQ(record.currentMode, 0u);
  // Copied from GetDeviceCaps, where the fake zeroes the caps and sets only MaxTextureWidth to
  // 2048.
  EXPECT_EQ(record.caps.MaxTextureWidth, 2048u);
  // One adapter gives exactly one identifier query, made with D3DENUM_NO_WHQL_LEVEL.
  EXPECT_EQ(catalog.direct3D.identifierFlags, std::vector<DWORD>{D3DENUM_NO_WHQL_LEVEL});
  // The summary mirrors the first mode in sort order.
  const DeviceSettings& chosen = catalog.enumeration->deviceSettings;
  EXPECT_EQ(chosen.width, 640u);
  EXPECT_EQ(chosen.height, 400u);
  EXPECT_EQ(chosen.backBufferFormat, kX8R8G8B8);
  // The chosen summary is full screen.
  EXPECT_EQ(chosen.windowed, 0);
}

// The preference is D32, then D24X8, then D16, and D16 is also the fallback when nothing passes. A
// depth format counts only if it passes both CheckDeviceFormat and CheckDepthStencilMatch, so the
// last case keeps D32 out.
TEST(DeviceCatalog, DepthFormatPreference) {
  struct DepthCase {
    const char* label;
    std::set<D3DFORMAT> formatChecks;
    std::set<D3DFORMAT> matchChecks;
    D3DFORMAT expected;
    // The expected values of the three per-format support flags on the record.
    int d16, d24, d32;
  };
  const DepthCase cases[] = {
      {"all three",
       {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32},
       {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32},
       D3DFMT_D32,
       1,
       1,
       1},
      {"D16 and D24X8", {D3DFMT_D16, D3DFMT_D24X8}, {D3DFMT_D16, D3DFMT_D24X8}, D3DFMT_D24X8, 1, 1, 0},
      {"D16 only", {D3DFMT_D16}, {D3DFMT_D16}, D3DFMT_D16, 1, 0, 0},
      {"none", {}, {}, D3DFMT_D16, 0, 0, 0},
      {"D32 format check without match", {D3DFMT_D32, D3DFMT_D24X8}, {D3DFMT_D24X8}, D3DFMT_D24X8, 0, 1, 0},
  };
  // A fresh catalog for each case, so no support flag carries over from one case to the next.
  for (const DepthCase& c : cases) {
    Catalog catalog;
    ScriptedAdapter adapter = UsableAdapter({ScriptedDirect3D::Mode(800, 600, kX8R8G8B8)}, {kX8R8G8B8});
    adapter.depthFormats[kX8R8G8B8] = c.formatChecks;
    adapter.depthMatches[kX8R8G8B8] = c.matchChecks;
    catalog.direct3D.adapters = {adapter};
    ASSERT_EQ(catalog.Enumerate(), 0) << c.label;
    const AdapterRecord& record = catalog.Adapter(0);
    EXPECT_EQ(record.depthFormat, c.expected) << c.label;
    EXPECT_EQ(record.d16Supported, c.d16) << c.label;
    EXPECT_EQ(record.d24x8Supported, c.d24) << c.label;
    EXPECT_EQ(record.d32Supported, c.d32) << c.label;
    EXPECT_EQ(catalog.enumeration->deviceSettings.depthFormat, c.expected) << c.label;
  }
}

// Traced: X8R8G8B8 contributes D32 and R5G6B5 contributes D16, and the flags are the union of the
// two. Multisample types {0,2,4} and {0,16} fill indices 0, 1, 3 and 15, so type n of 2 or more
// lands at n-1. A8R8G8B8 fails CheckDeviceType, so its D24X8 and its type 8 count for nothing.
TEST(DeviceCatalog, FlagsOfAllUsableFormatsAddUpAndTypeOneIsNeverAsked) {
  Catalog catalog;
  ScriptedAdapter adapter =
      UsableAdapter({ScriptedDirect3D::Mode(800, 600, kX8R8G8B8), ScriptedDirect3D::Mode(800, 600, kR5G6B5),
                     ScriptedDirect3D::Mode(1024, 768, kA8R8G8B8)},
                    {kX8R8G8B8, kR5G6B5});
  ScriptedDirect3D::SupportDepth(adapter, kX8R8G8B8, D3DFMT_D32);
  ScriptedDirect3D::SupportDepth(adapter, kR5G6B5, D3DFMT_D16);
  ScriptedDirect3D::SupportDepth(adapter, kA8R8G8B8, D3DFMT_D24X8);  // format unusable: not counted
  adapter.multisampleTypes[kX8R8G8B8] = {0, 2, 4};
  adapter.multisampleTypes[kR5G6B5] = {0, 16};
  adapter.multisampleTypes[kA8R8G8B8] = {8};
  catalog.direct3D.adapters = {adapter};
  ASSERT_EQ(catalog.Enumerate(), 0);
  const AdapterRecord& record = catalog.Adapter(0);
  EXPECT_EQ(record.d16Supported, 1);
  EXPECT_EQ(record.d24x8Supported, 0);
  EXPECT_EQ(record.d32Supported, 1);
  int expected[kMultisampleTypeCount] = {};
  expected[0] = 1;   // none
  expected[1] = 1;   // 2 samples
  expected[3] = 1;   // 4 samples
  expected[15] = 1;  // 16 samples
  for (int k = 0; k < kMultisampleTypeCount; ++k) EXPECT_EQ(record.multisampleSupported[k], expected[k]) << k;
  // Direct3D 8 defines no multisample type 1, and the catalog never asks for it on any format.
  EXPECT_EQ(catalog.direct3D.multisampleTypesAsked.count(1), 0u);
  // Both 800x600 modes stay, because entries with different formats are kept apart even at the
  // same size.
  EXPECT_EQ(record.modeCount, 2u);  // the A8R8G8B8 mode is not listed
}

// small has only a mode below 400 lines, and unusable has no format that passes CheckDeviceType;
// only good yields a record.
TEST(DeviceCatalog, AdaptersWithoutQualifyingModesGetNoRecord) {
  Catalog catalog;
  ScriptedAdapter small = UsableAdapter({ScriptedDirect3D::Mode(640, 399, kX8R8G8B8)}, {kX8R8G8B8});
  ScriptedAdapter unusable = UsableAdapter({ScriptedDirect3D::Mode(800, 600, kR5G6B5)}, {});
  ScriptedAdapter good = UsableAdapter({ScriptedDirect3D::Mode(800, 600, kX8R8G8B8)}, {kX8R8G8B8});
  catalog.direct3D.adapters = {small, unusable, good};
  ASSERT_EQ(catalog.Enumerate(), 0);
  EXPECT_EQ(catalog.enumeration->adapterCount, 1u);
  // The fake sets VendorId to 0x1000 plus the ordinal, so 0x1002 shows that ordinal 2 filled
  // record 0.
  EXPECT_EQ(catalog.Adapter(0).identifier.VendorId, 0x1002u);  // the third ordinal fills record 0

  Catalog none;
  none.direct3D.adapters = {small, unusable};
  // With no qualifying adapter at all, enumeration fails with kErrorNoCompatibleDevices and leaves
  // the count at zero.
  EXPECT_EQ(none.Enumerate(), kErrorNoCompatibleDevices);
  EXPECT_EQ(none.enumeration->adapterCount, 0u);
}

TEST(DeviceCatalog, CapacitiesAreNeverExceeded) {
  // Twelve usable adapters: ten records.
  Catalog many;
  for (int i = 0; i < 12; ++i) {
    many.direct3D.adapters.push_back(UsableAdapter({ScriptedDirect3D::Mode(800, 600, kX8R8G8B8)}, {kX8R8G8B8}));
  }
  ASSERT_EQ(many.Enumerate(), 0);
  // Adapters beyond kMaxAdapters are ignored rather than written past the array.
  EXPECT_EQ(many.enumeration->adapterCount, static_cast<uint32_t>(kMaxAdapters));

  // 180 distinct modes in 30 formats on one adapter: at most 100 modes in at most 20 formats.
  Catalog wide;
  ScriptedAdapter adapter;
  std::set<D3DFORMAT> formatsSeen;
  // Traced for i = 31: format 101 and mode 648x481. The 180 modes use 30 format codes, 6 modes
  // each, widths 640 to 680 in steps of 8 and heights 480 to 509, so all of them are distinct.
  for (int i = 0; i < 180; ++i) {
    const D3DFORMAT format = static_cast<D3DFORMAT>(100 + i % 30);
    adapter.modes.push_back(ScriptedDirect3D::Mode(640 + 8 * (i / 30), 480 + i % 30, format));
    adapter.usableFormats.insert(format);
  }
  wide.direct3D.adapters = {adapter};
  ASSERT_EQ(wide.Enumerate(), 0);
  const AdapterRecord& record = wide.Adapter(0);
  // Only the caps and the ordering are checked, not which modes survive the truncation.
  EXPECT_LE(record.modeCount, static_cast<uint32_t>(kMaxEnumeratedModes));
  EXPECT_GT(record.modeCount, 0u);
  for (uint32_t i = 0; i < record.modeCount; ++i) {
    formatsSeen.insert(record.modes[i].format);
    if (i > 0) {
      const ModeRecord& a = record.modes[i - 1];
      const ModeRecord& b = record.modes[i];
      // The width-then-height order still holds after modes were cut for the caps.
      EXPECT_TRUE(a.width < b.width || (a.width == b.width && a.height <= b.height)) << i;
    }
  }
  EXPECT_LE(formatsSeen.size(), static_cast<size_t>(kMaxEnumeratedFormats));
}

// SelectDeviceSettings picks a mode by width, height and bit count and a multisample type by
// sample count. changed tells whether the latest call altered the summary, and
// UpdateDeviceSettings clears it.
TEST(DeviceCatalog, SelectDeviceSettingsAndTheChangedFlag) {
  Catalog catalog;
  ScriptedAdapter adapter =
      UsableAdapter({ScriptedDirect3D::Mode(640, 480, kX8R8G8B8), ScriptedDirect3D::Mode(1024, 768, kR5G6B5),
                     ScriptedDirect3D::Mode(1024, 768, kX8R8G8B8)},
                    {kX8R8G8B8, kR5G6B5});
  adapter.multisampleTypes[kX8R8G8B8] = {0, 4};
  catalog.direct3D.adapters = {adapter};
  ASSERT_EQ(catalog.Enumerate(), 0);
  DeviceEnumeration& enumeration = *catalog.enumeration;
  const DeviceSettings& chosen = enumeration.deviceSettings;

  enumeration.SelectDeviceSettings(1024, 768, 32, 4);
  EXPECT_EQ(chosen.changed, 1);
  EXPECT_EQ(chosen.width, 1024u);
  EXPECT_EQ(chosen.backBufferFormat, kX8R8G8B8);
  EXPECT_EQ(chosen.multisampleType, D3DMULTISAMPLE_4_SAMPLES);

  enumeration.UpdateDeviceSettings();
  EXPECT_EQ(chosen.changed, 0);

  // No 24-bit mode and no type 3: the earlier choice stays.
  enumeration.SelectDeviceSettings(1024, 768, 24, 3);
  EXPECT_EQ(chosen.changed, 0);
  EXPECT_EQ(chosen.backBufferFormat, kX8R8G8B8);
  EXPECT_EQ(chosen.multisampleType, D3DMULTISAMPLE_4_SAMPLES);

  // 16 bits at 1024x768 selects the R5G6B5 mode, and a count of 0 selects no multisampling.
  enumeration.SelectDeviceSettings(1024, 768, 16, 0);
  EXPECT_EQ(chosen.changed, 1);
  EXPECT_EQ(chosen.backBufferFormat, kR5G6B5);
  EXPECT_EQ(chosen.multisampleType, D3DMULTISAMPLE_NONE);
}

// CompareModes has a qsort-style signature with pointers and a sign result. Width decides first,
// so a sorts before c despite c's smaller height; refresh and format are ignored, so a equals d.
TEST(DeviceCatalog, CompareModesOrdersByWidthThenHeight) {
  const D3DDISPLAYMODE a{800, 600, 0, kX8R8G8B8}, b{800, 480, 0, kX8R8G8B8}, c{1024, 400, 0, kR5G6B5},
      d{800, 600, 75, kR5G6B5};
  EXPECT_EQ(DeviceEnumeration::CompareModes(&a, &b), 1);
  EXPECT_EQ(DeviceEnumeration::CompareModes(&b, &a), -1);
  EXPECT_EQ(DeviceEnumeration::CompareModes(&a, &c), -1);
  EXPECT_EQ(DeviceEnumeration::CompareModes(&a, &d), 0);
}

// Codes 0x82000001 to 0x8200000C have texts of their own. E_OUTOFMEMORY and
// D3DERR_OUTOFVIDEOMEMORY map to the two memory texts, while E_FAIL, 0 and any other unlisted code
// get the generic text.
TEST(DeviceCatalog, ErrorTextsAndTheMessageBox) {
  struct ErrorCase {
    uint32_t code;
    const char* text;
  };
  const ErrorCase cases[] = {
      {0x82000001u,
       "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
       "installed on your\nsystem."},
      {0x82000002u, "Generic application error."},
      {0x82000003u, "Could not find any compatible Direct3D\ndevices."},
      {0x82000004u,
       "This program cannot run in a desktop\nwindow with the current display settings.\nPlease change your desktop "
       "settings to a\n16- or 32-bit display mode and re-run this\nprogram."},
      {0x82000005u, "No hardware-accelerated Direct3D devices\nwere found."},
      {0x82000006u,
       "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
      {0x82000007u, "Your Direct3D hardware accelerator cannot\nrender into a window."},
      {0x82000008u,
       "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display settings."},
      {0x82000009u,
       "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator with the "
       "current desktop display\nsettings."},
      {0x8200000Au, "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up."},
      {0x8200000Bu, "Could not load required media."},
      {0x8200000Cu, "Could not reset the Direct3D device."},
      {0x8007000Eu, "Not enough memory."},
      {0x8876017Cu, "Not enough video memory."},
      {0x80004005u, "Generic application error."},
      {0u, "Generic application error."},
  };
  for (const ErrorCase& c : cases) {
    // FormatDirect3DError writes into a caller buffer of kDirect3DErrorTextSize, which must hold
    // the longest text with its terminator.
    char text[kDirect3DErrorTextSize];
    FormatDirect3DError(static_cast<int32_t>(c.code), text);
    EXPECT_STREQ(text, c.text) << std::hex << c.code;
  }

  // The box itself, for two codes: caption "Error!", the text, the code returned unchanged.
  DeviceEnumeration enumeration;
  // closer.Boxes() later yields the caption and text of each box shown while it exists, in the
  // order they were shown.
  MessageBoxCloser closer;
  // ShowDirect3DError hands back the code it was given, so a caller can return it straight on.
  EXPECT_EQ(enumeration.ShowDirect3DError(static_cast<int32_t>(0x82000002u), 1), static_cast<int32_t>(0x82000002u));
  EXPECT_EQ(enumeration.ShowDirect3DError(kErrorNoCompatibleDevices, 1), kErrorNoCompatibleDevices);
  const auto boxes = closer.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Error!");
  EXPECT_EQ(boxes[0].text, "Generic application error.");
  EXPECT_EQ(boxes[1].text, "Could not find any compatible Direct3D\ndevices.");
}

// The multisample combo lists only supported types, with its item data as the list position (0, 1,
// 2) rather than the type. The selections follow the record's multisampleType and currentMode, and
// filling the mode list also moves the summary to that mode.
TEST(DeviceCatalog, FillsTheDialogLists) {
  Catalog catalog;
  ScriptedAdapter adapter = UsableAdapter(
      {ScriptedDirect3D::Mode(640, 480, kX8R8G8B8), ScriptedDirect3D::Mode(800, 600, kR5G6B5)}, {kX8R8G8B8, kR5G6B5});
  adapter.multisampleTypes[kX8R8G8B8] = {0, 2, 4};
  catalog.direct3D.adapters = {adapter};
  ASSERT_EQ(catalog.Enumerate(), 0);
  DeviceEnumeration& enumeration = *catalog.enumeration;
  enumeration.adapters[0].multisampleType = D3DMULTISAMPLE_4_SAMPLES;
  enumeration.adapters[0].currentMode = 1;

  // A plain popup window stands in for the dialog; SendDlgItemMessageA finds the combos by the ids
  // given as their HMENU.
  HWND dialog = CreateWindowExA(0, "STATIC", "lists", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  for (int id : {1047, 1011}) {
    CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 200, 200, dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  enumeration.FillDialogLists(dialog);
  // Each item is rendered as "text|item data".
  auto items = [dialog](int id) {
    std::vector<std::string> texts;
    const LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[64] = {};
      SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      const LRESULT data = SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
      texts.push_back(std::string(text) + "|" + std::to_string(data));
    }
    return texts;
  };
  EXPECT_EQ(items(1047), (std::vector<std::string>{"None|0", "2 samples|1", "4 samples|2"}));
  EXPECT_EQ(SendDlgItemMessageA(dialog, 1047, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(items(1011), (std::vector<std::string>{"640 x 480 32 bits|0", "800 x 600 16 bits|1"}));
  EXPECT_EQ(SendDlgItemMessageA(dialog, 1011, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(enumeration.deviceSettings.width, 800u);
  DestroyWindow(dialog);
}

// ReadSettingsFile uses the relative names game.ini and game.txt, so the test switches to its own
// temporary folder and removes any leftovers first.
TEST(DeviceCatalog, SettingsFiles) {
  char previous[MAX_PATH];
  GetCurrentDirectoryA(sizeof(previous), previous);
  char folder[MAX_PATH];
  GetTempPathA(sizeof(folder), folder);
  std::string work = std::string(folder) + "halden_catalog_files";
  CreateDirectoryA(work.c_str(), nullptr);
  ASSERT_TRUE(SetCurrentDirectoryA(work.c_str()));
  DeleteFileA("game.ini");
  DeleteFileA("game.txt");

  Catalog catalog;
  ScriptedAdapter adapter =
      UsableAdapter({ScriptedDirect3D::Mode(640, 480, kX8R8G8B8), ScriptedDirect3D::Mode(800, 600, kX8R8G8B8),
                     ScriptedDirect3D::Mode(1024, 768, kR5G6B5)},
                    {kX8R8G8B8, kR5G6B5});
  ScriptedDirect3D::SupportDepth(adapter, kX8R8G8B8, D3DFMT_D16);
  ScriptedDirect3D::SupportDepth(adapter, kX8R8G8B8, D3DFMT_D24X8);
  ScriptedDirect3D::SupportDepth(adapter, kX8R8G8B8, D3DFMT_D32);
  adapter.multisampleTypes[kX8R8G8B8] = {0, 2};
  catalog.direct3D.adapters = {adapter};
  ASSERT_EQ(catalog.Enumerate(), 0);
  DeviceEnumeration& enumeration = *catalog.enumeration;

  // No "game.ini": the defaults are applied and written to "game.txt".
  enumeration.ReadSettingsFile();
  auto contents = [](const char* name) {
    std::ifstream file(name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  // The defaults are written with the key spelled "Heigth" and with ZBuffer_Depth=24 and
  // MultiSampleType=2.
  EXPECT_EQ(contents("game.txt"),
            "FullScreen=1\nHeigth=600\nWidth=800\nBitCount=32\nZBuffer_Depth=24\nMultiSampleType=2\n");

  // "game.ini": depth compared with the format codes, the mode chosen by size and bits.
  {
    std::ofstream ini("game.ini");
    // FullScreen=0 maps to windowed 1, and ZBuffer_Depth=80 is the D3DFMT_D16 code, so the depth
    // compares against format codes rather than bit depths.
    ini << "FullScreen=0\nHeigth=768\nWidth=1024\nBitCount=16\nZBuffer_Depth=80\nMultiSampleType=0\n";
  }
  enumeration.ReadSettingsFile();
  const DeviceSettings& chosen = enumeration.deviceSettings;
  EXPECT_EQ(chosen.windowed, 1);
  EXPECT_EQ(chosen.width, 1024u);
  EXPECT_EQ(chosen.backBufferFormat, kR5G6B5);
  EXPECT_EQ(chosen.depthFormat, D3DFMT_D16);
  EXPECT_EQ(chosen.multisampleType, D3DMULTISAMPLE_NONE);
  {
    std::ofstream ini("game.ini");
    // The keys are separated by spaces on one line and still parsed. Type 7 is not among the
    // supported {0, 2}, so no multisampling is chosen.
    ini << "FullScreen=1 Heigth=600 Width=800 BitCount=32 ZBuffer_Depth=24 MultiSampleType=7\n";
  }
  enumeration.ReadSettingsFile();
  EXPECT_EQ(chosen.windowed, 0);
  EXPECT_EQ(chosen.width, 800u);
  EXPECT_EQ(chosen.depthFormat, D3DFMT_D16);  // 24 is not a format code
  EXPECT_EQ(chosen.multisampleType, D3DMULTISAMPLE_NONE);

  // The files are deleted and the old directory restored before the folder is removed, since
  // RemoveDirectoryA needs it empty and not current.
  DeleteFileA("game.ini");
  DeleteFileA("game.txt");
  SetCurrentDirectoryA(previous);
  RemoveDirectoryA(work.c_str());
}

// Runs on the real Direct3D 8: CreateDirect3D both creates the object and enumerates, so
// adapterCount is already set when it returns 0. Only the properties any adapter must show are
// checked.
TEST(DeviceCatalog, RealDirect3DUnderWine) {
  char logName[] = "catalog_test_log.txt";
  LogFile log;
  log.Open(logName);
  auto enumeration = std::make_unique<DeviceEnumeration>();
  enumeration->log = &log;
  ASSERT_EQ(enumeration->CreateDirect3D(), 0);
  ASSERT_NE(enumeration->direct3D, nullptr);
  ASSERT_GE(enumeration->adapterCount, 1u);
  const AdapterRecord& record = enumeration->adapters[0];
  ASSERT_GE(record.modeCount, 1u);
  bool has1024 = false;
  for (uint32_t i = 0; i < record.modeCount; ++i) {
    const ModeRecord& mode = record.modes[i];
    EXPECT_GE(mode.width, 640u);
    EXPECT_GE(mode.height, 400u);
    if (mode.width == 1024 && mode.height == 768 && BitCountOfFormat(mode.format) == 32) has1024 = true;
    // Refresh rates are merged, so no two entries share width, height and format.
    for (uint32_t j = 0; j < i; ++j) {
      const ModeRecord& other = record.modes[j];
      EXPECT_FALSE(other.width == mode.width && other.height == mode.height && other.format == mode.format)
          << "duplicate " << ModeText(mode);
    }
    if (i > 0) {
      const ModeRecord& before = record.modes[i - 1];
      EXPECT_TRUE(before.width < mode.width || (before.width == mode.width && before.height <= mode.height));
    }
  }
  EXPECT_TRUE(has1024);
  // The same D32, D24X8, D16 preference as the scripted depth cases, applied to whatever this
  // adapter reports.
  const D3DFORMAT preferred = record.d32Supported ? D3DFMT_D32 : record.d24x8Supported ? D3DFMT_D24X8 : D3DFMT_D16;
  EXPECT_EQ(record.depthFormat, preferred);
  EXPECT_EQ(record.multisampleSupported[0], 1);
  EXPECT_EQ(enumeration->deviceSettings.width, record.modes[0].width);

  // Choose the largest 32-bit mode; the summary changes once.
  enumeration->SelectDeviceSettings(1024, 768, 32, 0);
  EXPECT_EQ(enumeration->deviceSettings.width, 1024u);
  EXPECT_EQ(enumeration->deviceSettings.height, 768u);
  EXPECT_EQ(BitCountOfFormat(enumeration->deviceSettings.backBufferFormat), 32u);
  // The summary starts at the first sorted mode, so the choice changes it unless that mode is
  // already 1024x768.
  EXPECT_EQ(enumeration->deviceSettings.changed,
            record.modes[0].width == 1024 && record.modes[0].height == 768 ? 0 : 1);
  // Repeating the same choice alters nothing, and changed drops to 0 without any
  // UpdateDeviceSettings call.
  enumeration->SelectDeviceSettings(1024, 768, 32, 0);
  EXPECT_EQ(enumeration->deviceSettings.changed, 0);

  // The test releases the real object itself and drops the pointer, so the enumeration keeps no
  // released interface.
  enumeration->direct3D->Release();
  enumeration->direct3D = nullptr;
  log.Close();
  std::ifstream file(logName, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  file.close();
  DeleteFileA(logName);
  // The log must hold both completion lines in this order, each ending in CR LF, byte for byte as
  // written here.
  EXPECT_NE(text.str().find("\xD1reate D3D complete\r\nEnumerate Device List complete\r\n"), std::string::npos);
}
