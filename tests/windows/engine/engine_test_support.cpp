/*
 * Sets up the pieces engine tests run on. It makes a window whose client area has an exact size,
 * loads a real Direct3D 8 device at run time, and copies that device's back buffer into plain
 * 32-bit pixels. It also builds test inputs: a one-colour 24-bit BMP in memory, and temp files
 * grown by moving their end. It empties the global texture and geometry managers, and answers
 * message boxes through a CBT hook. EngineDeviceTest ties these together: the window, Direct3D and
 * device are made once per suite, and ResetEngineGlobals runs around every test and again before
 * the device is released.
 */
#include "engine_test_support.h"

#include <cstring>

#include "geometry_buffers.h"
#include "message_pump.h"
#include "texture_manager.h"

namespace {
// CreateTestWindow registers this class on its first call and every later window reuses it.
constexpr char kTestWindowClass[] = "HaldenEngineTestWindow";
// Hook appends boxes to this watcher. The most recently constructed watcher receives them, and
// destroying any watcher sets this back to null, so only one watcher should live at a time.
MessageBoxWatcher* activeWatcher = nullptr;

// Test windows have no behaviour of their own, so every message gets default handling.
LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Writes the low `size` bytes of value, least significant first. For example, 0x12345678 with size
// 2 stores 0x78 and then 0x56. There is no bounds check, so at + size must lie within bytes.
void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
}  // namespace

// Loads d3d8.dll by name at run time rather than linking it, so a machine without the runtime gets
// null here instead of failing to start the test binary.
IDirect3D8* CreateDirect3DForTest() {
  using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
  HMODULE library = LoadLibraryA("d3d8.dll");
  if (library == nullptr) return nullptr;
  auto create = reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate8")));
  // D3D_SDK_VERSION lets the runtime check that it matches the headers. A missing export also
  // yields null.
  return create != nullptr ? create(D3D_SDK_VERSION) : nullptr;
}

HWND CreateTestWindow(int width, int height, DWORD style) {
  // Registration happens on the first call only. If RegisterClassA fails it is not retried, and
  // CreateWindowExA then returns null.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kTestWindowClass;
    RegisterClassA(&windowClass);
    registered = true;
  }
  RECT rect{0, 0, width, height};
  // Grows the client rectangle to the outer size this style needs. For example, 640 x 480 with a
  // caption becomes a larger outer window whose client area is still exactly 640 x 480.
  AdjustWindowRect(&rect, style, FALSE);
  HWND window = CreateWindowExA(0, kTestWindowClass, "Engine test", style, 0, 0, rect.right - rect.left,
                                rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  PumpMessages();
  return window;
}

IDirect3DDevice8* CreateWindowedTestDevice(IDirect3D8* direct3D, HWND window, D3DPRESENT_PARAMETERS* parameters) {
  D3DDISPLAYMODE desktop{};
  // The display format of adapter 0 is needed because a windowed back buffer takes the desktop's
  // format.
  if (direct3D == nullptr || FAILED(direct3D->GetAdapterDisplayMode(0, &desktop))) return nullptr;
  RECT client{};
  GetClientRect(window, &client);
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = TRUE;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.BackBufferFormat = desktop.Format;
  // GetClientRect always reports an origin of 0,0, so right and bottom are the client width and
  // height.
  p.BackBufferWidth = static_cast<UINT>(client.right);
  p.BackBufferHeight = static_cast<UINT>(client.bottom);
  p.BackBufferCount = 1;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  // A lockable back buffer is what lets ReadBackBuffer call LockRect on it.
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  IDirect3DDevice8* device = nullptr;
  if (FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device))) {
    return nullptr;
  }
  // The parameters are copied out only on success, so callers can later Reset with the same
  // values.
  if (parameters != nullptr) *parameters = p;
  return device;
}

double Frame::MeanBrightness(UINT x0, UINT y0, UINT x1, UINT y1) const {
  double sum = 0.0;
  size_t count = 0;
  // Both loops stop at the frame edge as well as at x1/y1. A region that is past the edge, or has
  // x1 <= x0, counts fewer pixels or none.
  for (UINT y = y0; y < y1 && y < height; ++y) {
    for (UINT x = x0; x < x1 && x < width; ++x) {
      const uint32_t p = At(x, y);
      // Brightness is the plain mean of red, green and blue. For example, 0xFF8000 gives (255 +
      // 128 + 0) / 3 = 127.67.
      sum += (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
      ++count;
    }
  }
  // An empty region gives 0 instead of dividing by zero.
  return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

Frame ReadBackBuffer(IDirect3DDevice8* device) {
  Frame frame;
  IDirect3DSurface8* surface = nullptr;
  if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface))) return frame;
  D3DSURFACE_DESC description{};
  surface->GetDesc(&description);
  D3DLOCKED_RECT locked{};
  // Only 32-bit formats are copied, because pixels are read as whole uint32 values. Any other
  // format returns a 0 x 0 frame.
  if (description.Format == D3DFMT_X8R8G8B8 || description.Format == D3DFMT_A8R8G8B8) {
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      frame.width = description.Width;
      frame.height = description.Height;
      frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
      for (UINT y = 0; y < frame.height; ++y) {
        // The copy goes row by row because Pitch can exceed width * 4. The X/A top byte is kept
        // here, and At masks it off.
        std::memcpy(&frame.pixels[static_cast<size_t>(y) * frame.width],
                    static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch, frame.width * 4);
      }
      surface->UnlockRect();
    }
  }
  // Reached on every path after GetBackBuffer succeeds, and drops the reference that call added.
  surface->Release();
  return frame;
}

std::vector<uint8_t> MakeBmp(int width, int height, uint32_t colour) {
  // BMP rows are padded to a multiple of 4 bytes. For example, width 5 needs 15 bytes, and (15 +
  // 3) & ~3 = 16.
  const int rowSize = (width * 3 + 3) & ~3;
  const size_t pixelBytes = static_cast<size_t>(rowSize) * height;
  // 54 is the 14-byte file header plus the 40-byte info header. The zero fill also supplies
  // compression 0 and the row padding.
  std::vector<uint8_t> bytes(54 + pixelBytes, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  // Offsets used: 2 file size, 10 pixel data start, 14 info header size, 18 width, 22 height, 26
  // planes, 28 bits per pixel, 34 image size.
  PutLittleEndian(bytes, 2, static_cast<uint32_t>(bytes.size()), 4);
  PutLittleEndian(bytes, 10, 54, 4);
  PutLittleEndian(bytes, 14, 40, 4);
  PutLittleEndian(bytes, 18, static_cast<uint32_t>(width), 4);
  PutLittleEndian(bytes, 22, static_cast<uint32_t>(height), 4);
  PutLittleEndian(bytes, 26, 1, 2);
  PutLittleEndian(bytes, 28, 24, 2);
  PutLittleEndian(bytes, 34, static_cast<uint32_t>(pixelBytes), 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = 54 + static_cast<size_t>(y) * rowSize + static_cast<size_t>(x) * 3;
      // BMP stores blue, green, red in that order. Colour is 0xRRGGBB, so its low byte is blue.
      bytes[at] = static_cast<uint8_t>(colour);
      bytes[at + 1] = static_cast<uint8_t>(colour >> 8);
      bytes[at + 2] = static_cast<uint8_t>(colour >> 16);
    }
  }
  return bytes;
}

std::string MakeTempFile(const char* name, uint64_t size, const std::vector<uint8_t>& head) {
  char folder[MAX_PATH];
  if (GetTempPathA(MAX_PATH, folder) == 0) return {};
  const std::string path = std::string(folder) + name;
  // CREATE_ALWAYS replaces any existing file of this name.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  DWORD written = 0;
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  // Evaluation short-circuits, so a failed or short write skips the resize. If size is smaller
  // than head.size(), SetEndOfFile cuts the head down to size.
  const bool made =
      (head.empty() ||
       (WriteFile(file, head.data(), static_cast<DWORD>(head.size()), &written, nullptr) && written == head.size())) &&
      SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  // A half-made file is removed, so a failure leaves no file behind.
  if (!made) {
    DeleteFileA(path.c_str());
    return {};
  }
  return path;
}

void ResetEngineGlobals() {
  // ReleaseAll runs before the fields are zeroed, so it still sees the manager's entries and
  // device.
  textureManager.ReleaseAll();
  textureManager.count = 0;
  textureManager.device = nullptr;
  textureManager.window = nullptr;
  textureManager.warningShown = 0;
  textureManager.compressionSupported = 0;
  textureManager.compressedFormat = D3DFMT_UNKNOWN;
  textureManager.fallbackFormat = D3DFMT_UNKNOWN;
  textureManager.maxTextureWidth = 0;
  textureManager.log = nullptr;  // the application object that set it may be gone

  // Only entries below the count are released. Each one is reset so no stale pointer remains.
  for (int32_t i = 0; i < geometryBuffers.vertexBufferCount; ++i) {
    if (geometryBuffers.vertexBuffers[i].buffer != nullptr) geometryBuffers.vertexBuffers[i].buffer->Release();
    geometryBuffers.vertexBuffers[i] = {};
  }
  for (int32_t i = 0; i < geometryBuffers.indexBufferCount; ++i) {
    if (geometryBuffers.indexBuffers[i].buffer != nullptr) geometryBuffers.indexBuffers[i].buffer->Release();
    geometryBuffers.indexBuffers[i] = {};
  }
  geometryBuffers.vertexBufferCount = 0;
  geometryBuffers.indexBufferCount = 0;
  // Device and window are cleared, so a test must set them again before using the managers.
  geometryBuffers.device = nullptr;
  geometryBuffers.window = nullptr;
  geometryBuffers.viewport = {};
}

MessageBoxWatcher::MessageBoxWatcher() {
  activeWatcher = this;
  // The hook covers the calling thread only, so boxes shown on other threads are neither recorded
  // nor answered.
  hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

MessageBoxWatcher::~MessageBoxWatcher() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  activeWatcher = nullptr;
}

LRESULT CALLBACK MessageBoxWatcher::Hook(int code, WPARAM wParam, LPARAM lParam) {
  // HCBT_ACTIVATE arrives as a window is about to be activated, when its caption and text are
  // already in place.
  if (code == HCBT_ACTIVATE && activeWatcher != nullptr) {
    HWND box = reinterpret_cast<HWND>(wParam);
    char className[32] = {};
    GetClassNameA(box, className, sizeof className);
    if (std::strcmp(className, "#32770") == 0) {
      char caption[256] = {};
      char text[1024] = {};
      GetWindowTextA(box, caption, sizeof caption);
      // Reads the text of the dialog item with ID 0xFFFF. Anything longer than 1023 characters is
      // cut.
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      activeWatcher->boxes_.push_back({caption, text});
      // The message is posted rather than sent, so the box closes from its own message loop after
      // activation finishes. Every box gets IDOK as its answer.
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  }
  // Passing the call on keeps other CBT hooks working and lets the activation go ahead.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Shared by all tests of the suite. These are null before SetUpTestSuite and after
// TearDownTestSuite.
HWND EngineDeviceTest::window = nullptr;
IDirect3D8* EngineDeviceTest::direct3D = nullptr;
IDirect3DDevice8* EngineDeviceTest::device = nullptr;

void EngineDeviceTest::SetUpTestSuite() {
  window = CreateTestWindow(640, 480);
  direct3D = CreateDirect3DForTest();
  // If any step fails, device stays null, and SetUp then fails each test cleanly.
  device = CreateWindowedTestDevice(direct3D, window);
}

void EngineDeviceTest::TearDownTestSuite() {
  // Runs before device->Release, so the managers give up their textures and buffers while the
  // device still exists.
  ResetEngineGlobals();
  if (device != nullptr) device->Release();
  if (direct3D != nullptr) direct3D->Release();
  if (window != nullptr) DestroyWindow(window);
  device = nullptr;
  direct3D = nullptr;
  window = nullptr;
}

void EngineDeviceTest::SetUp() {
  ResetEngineGlobals();
  // ASSERT_NE ends the test at once when no device was made.
  ASSERT_NE(device, nullptr) << "no Direct3D device";
}

// Empties the managers after each test as well, so a failing test leaves nothing for the next one.
void EngineDeviceTest::TearDown() { ResetEngineGlobals(); }
