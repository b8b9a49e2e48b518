// Preview mode inside a parent window made by the test: the child window, the picture at the
// top-left corner, the 500 ms wait of the start-up, no device and no settings written.
#include <gtest/gtest.h>

#include "host_test_support.h"

#include <mmsystem.h>

namespace {
// Takes the preview path of the start-up: the mode and parent are set at the hook that runs
// right after the command line has been read, and the moment the window is created is noted.
class PreviewSaver : public RecordingSaver {
 public:
  explicit PreviewSaver(HWND parent) : parent_(parent) {}
  void SetDefaults() override { forceWindowed = false; }
  int32_t QueryVertexShaderCaps() override {
    mode = Preview;
    parentWindow = parent_;
    return 0;
  }
  LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) createdAt = timeGetTime();
    if (message == WM_TIMER && wParam == 1) ++timerTicks;
    return RecordingSaver::DefaultWindowProc(window, message, wParam, lParam);
  }
  DWORD createdAt = 0;
  int timerTicks = 0;

 private:
  HWND parent_;
};

HWND MakeParent(int width, int height) {
  RECT rect{0, 0, width, height};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  HWND parent =
      CreateWindowExA(0, "STATIC", "preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                      rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
  PumpMessages();
  return parent;
}

// A 155 x 115 picture with a colour that depends on the position.
HBITMAP MakeTestPicture() {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 155;
  info.bmiHeader.biHeight = -115;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<BYTE*>(bits);
  const int stride = (155 * 3 + 3) & ~3;
  for (int y = 0; y < 115; ++y) {
    for (int x = 0; x < 155; ++x) {
      BYTE* pixel = pixels + y * stride + x * 3;
      pixel[0] = static_cast<BYTE>(x);      // blue
      pixel[1] = static_cast<BYTE>(y * 2);  // green
      pixel[2] = 200;                       // red
    }
  }
  return bitmap;
}
}  // namespace

TEST(Preview, ChildFillsTheParentAndTheStartUpWaitsHalfASecond) {
  CleanRegistry registry;
  HWND parent = MakeParent(152, 112);
  ASSERT_NE(parent, nullptr);
  {
    PreviewSaver saver(parent);
    saver.CreateSaver(GetModuleHandleA(nullptr));
    const DWORD returnedAt = timeGetTime();
    ASSERT_TRUE(saver.ready);
    ASSERT_NE(saver.mainWindow, nullptr);
    EXPECT_EQ(GetParent(saver.mainWindow), parent);
    EXPECT_EQ(saver.previewWaiting, 0);
    EXPECT_EQ(saver.timerTicks, 1);
    const DWORD waited = returnedAt - saver.createdAt;
    EXPECT_GE(waited, 450u);
    EXPECT_LT(waited, 5000u);

    RECT parentClient{}, child{};
    GetClientRect(parent, &parentClient);
    GetWindowRect(saver.mainWindow, &child);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&child), 2);
    EXPECT_EQ(child.left, 0);
    EXPECT_EQ(child.top, 0);
    EXPECT_EQ(child.right, parentClient.right);
    EXPECT_EQ(child.bottom, parentClient.bottom);
    const LONG style = GetWindowLongA(saver.mainWindow, GWL_STYLE);
    EXPECT_NE(style & WS_CHILD, 0);

    // The picture is copied unscaled to the top-left corner; the parent is smaller than the
    // picture, so its top-left part shows.
    saver.previewBitmap = MakeTestPicture();
    InvalidateRect(saver.mainWindow, nullptr, TRUE);
    UpdateWindow(saver.mainWindow);
    HDC dc = GetDC(saver.mainWindow);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(dc, 100, 50), RGB(200, 100, 100));
    EXPECT_EQ(GetPixel(dc, 151, 111), RGB(200, 222, 151));
    ReleaseDC(saver.mainWindow, dc);

    // Input does not end a preview.
    PostMessageA(saver.mainWindow, WM_KEYDOWN, VK_SPACE, 0);
    PostMessageA(saver.mainWindow, WM_LBUTTONDOWN, 0, 0);
    // Closing the window ends the loop: no device, no settings.
    PostMessageA(saver.mainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(saver.RunSaver(), 0);
    EXPECT_EQ(saver.shutdowns, 0);
    EXPECT_EQ(saver.device, nullptr);
    EXPECT_FALSE(IsWindow(saver.mainWindow));
    saver.mainWindow = nullptr;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 99;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    EXPECT_EQ(values, 0u);
    DeleteObject(saver.previewBitmap);
    if (saver.enumeration.direct3D != nullptr) saver.enumeration.direct3D->Release();
    saver.enumeration.direct3D = nullptr;
  }
  DestroyWindow(parent);
  PumpMessages();
}

TEST(Preview, TheProgramPictureIsBuiltIn) {
  HBITMAP picture = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(432));
  ASSERT_NE(picture, nullptr) << "the preview picture is not among this build's resources";
  BITMAP size{};
  GetObjectA(picture, sizeof(size), &size);
  EXPECT_EQ(size.bmWidth, 155);
  EXPECT_EQ(size.bmHeight, 115);
  DeleteObject(picture);
  // The stored picture itself is 24-bit.
  HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(432), reinterpret_cast<LPCSTR>(RT_BITMAP));
  ASSERT_NE(resource, nullptr);
  ASSERT_GE(SizeofResource(nullptr, resource), sizeof(BITMAPINFOHEADER));
  const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, resource)));
  EXPECT_EQ(header->biWidth, 155);
  EXPECT_EQ(header->biHeight, 115);
  EXPECT_EQ(header->biBitCount, 24);
}
