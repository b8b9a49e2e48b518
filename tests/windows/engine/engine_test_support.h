// Shared pieces of the engine tests: a window and a real Direct3D 8 device under test, pictures
// made in memory, a read-back of the rendered frame, message boxes answered automatically, and
// a reset of the global managers between tests.
#pragma once
#include <windows.h>
#include <d3d8.h>

#include <cstdint>
#include <string>
#include <vector>

IDirect3D8* CreateDirect3DForTest();

// A visible top-level window whose client area is width x height.
HWND CreateTestWindow(int width, int height, DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);

// A windowed device on window with a lockable back buffer of the window's client size and a
// D16 depth buffer; null when none can be made.
IDirect3DDevice8* CreateWindowedTestDevice(IDirect3D8* direct3D, HWND window,
                                           D3DPRESENT_PARAMETERS* parameters = nullptr);

// The back buffer as 0x00RRGGBB pixels, row by row; empty when it cannot be read.
struct Frame {
  UINT width = 0;
  UINT height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(UINT x, UINT y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
  // Mean brightness (0 .. 255) of the pixels in [x0, x1) x [y0, y1).
  double MeanBrightness(UINT x0, UINT y0, UINT x1, UINT y1) const;
};
Frame ReadBackBuffer(IDirect3DDevice8* device);

// A 24-bit BMP file of one colour (0xRRGGBB).
std::vector<uint8_t> MakeBmp(int width, int height, uint32_t colour);

// A file of `size` bytes in the temporary folder, `head` at its start and zeros after; past its
// head it is made by moving its end (no bytes written), so a file of gigabytes takes no disk.
// Returns its path, empty when it cannot be made. The caller deletes it.
std::string MakeTempFile(const char* name, uint64_t size, const std::vector<uint8_t>& head = {});

// Releases every texture and buffer of the global managers and empties them.
void ResetEngineGlobals();

// Answers every message box of this thread while it lives, keeping caption and text.
class MessageBoxWatcher {
 public:
  struct Box {
    std::string caption;
    std::string text;
  };
  MessageBoxWatcher();
  ~MessageBoxWatcher();
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;
  const std::vector<Box>& boxes() const { return boxes_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  HHOOK hook_ = nullptr;
  std::vector<Box> boxes_;
};

#include <gtest/gtest.h>

// A fixture with a 640 x 480 window, Direct3D and a windowed device, made once per test suite;
// the global managers are emptied before each test.
class EngineDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static HWND window;
  static IDirect3D8* direct3D;
  static IDirect3DDevice8* device;
};
