// The base of the layer: window classes, the link between a window and its control object, and
// the messages a container passes on to its children.
#include "forms.h"

#include <commctrl.h>
#include "layer_internal.h"
#include "skin.h"

namespace forms {
namespace {
// Window property under which each window keeps the pointer to its control object; AttachWindow
// sets it and FromHandle reads it.
constexpr char kControlProperty[] = "HaldenControl";

// From WM_NCCREATE on, including that message itself, every message goes to the control attached
// from the creation data. Messages that arrive earlier, or after the property is gone, fall back
// on DefWindowProcA.
LRESULT CALLBACK LayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* control = static_cast<TControl*>(create->lpCreateParams);
    if (control != nullptr) AttachWindow(control, window);
  }
  TControl* control = TControl::FromHandle(window);
  if (control != nullptr) {
    const LRESULT result = control->Message(message, wParam, lParam);
    // This is the window's last message, so the link is dropped once the control has handled it.
    if (message == WM_NCDESTROY) RemovePropA(window, kControlProperty);
    return result;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

void AttachWindow(TControl* control, HWND window) {
  SetPropA(window, kControlProperty, control);
  SetHandle(control, window);
}

void InitializeLayer() {
  // The classes are registered on the first CreateWindowFor only; later calls return at once. The
  // second class differs only in its hand cursor.
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSA windowClass{};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = LayerWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kLayerClass;
  RegisterClassA(&windowClass);
  windowClass.hCursor = LoadCursor(nullptr, IDC_HAND);
  windowClass.lpszClassName = kLinkClass;
  RegisterClassA(&windowClass);
}

TControl::~TControl() {
  // Removing the property stops further messages from reaching this object. Only top-level windows
  // are destroyed here, because child windows go with their parent.
  if (handle_ != nullptr && IsWindow(handle_)) {
    RemovePropA(handle_, kControlProperty);
    if (parent_ == nullptr) DestroyWindow(handle_);
  }
}

TControl* TControl::FromHandle(HWND window) {
  return window != nullptr ? static_cast<TControl*>(GetPropA(window, kControlProperty)) : nullptr;
}

void TControl::CreateWindowFor(const char* className, const char* caption, DWORD style, DWORD exStyle, TControl* parent,
                               int x, int y, int width, int height, int id) {
  InitializeLayer();
  parent_ = parent;
  // Only the layer classes run LayerWindowProc, so only they receive the control as creation data.
  // Windows of system classes such as COMBOBOX are attached after CreateWindowExA returns, and the
  // control never sees messages sent during their creation.
  const bool own = std::string(className) == kLayerClass || std::string(className) == kLinkClass;
  HWND parentWindow = parent != nullptr ? parent->ClientHandle() : nullptr;
  if (parent != nullptr) style |= WS_CHILD;
  HWND window = CreateWindowExA(exStyle, className, caption, style, x, y, width, height, parentWindow,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                                own ? this : nullptr);
  if (!own && window != nullptr) AttachWindow(this, window);
  if (window != nullptr) SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(skin::Font()), FALSE);
}

bool TControl::Enabled() const { return handle_ != nullptr && IsWindowEnabled(handle_); }

void TControl::SetEnabled(bool enabled) {
  if (handle_ == nullptr) return;
  EnableWindow(handle_, enabled ? TRUE : FALSE);
  InvalidateRect(handle_, nullptr, TRUE);
}

bool TControl::Visible() const { return handle_ != nullptr && (GetWindowLongA(handle_, GWL_STYLE) & WS_VISIBLE) != 0; }

void TControl::SetVisible(bool visible) {
  if (handle_ != nullptr) ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
}

std::string TControl::Caption() const {
  if (handle_ == nullptr) return {};
  char text[512];
  // The buffer holds at most 511 characters, so longer captions are cut. An empty caption or a
  // failed call gives an empty string.
  const int length = GetWindowTextA(handle_, text, sizeof(text));
  return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

void TControl::SetCaption(const std::string& caption) {
  if (handle_ == nullptr) return;
  SetWindowTextA(handle_, caption.c_str());
  InvalidateRect(handle_, nullptr, TRUE);
}

// Routes messages that a parent receives on behalf of a child to the child's control object, found
// from the child's handle. It returns true with result filled in; false leaves the message to
// default processing, for example when the sender has no control object.
bool TControl::ContainerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      // A zero lParam means the command came from a menu or an accelerator rather than a control.
      if (lParam != 0) {
        if (TControl* child = FromHandle(reinterpret_cast<HWND>(lParam))) child->Command(HIWORD(wParam));
        result = 0;
        return true;
      }
      return false;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (TControl* child = FromHandle(item->hwndItem)) {
        child->DrawItem(*item);
        result = TRUE;
        return true;
      }
      return false;
    }
    case WM_MEASUREITEM:
      // Every owner-drawn item of any control gets the same height, kItemHeight (18 pixels).
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kItemHeight;
      result = TRUE;
      return true;
    case WM_HSCROLL:
      if (TControl* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
        child->Scroll();
        result = 0;
        return true;
      }
      return false;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (TControl* child = FromHandle(header->hwndFrom)) {
        result = child->Notify(header);
        return true;
      }
      return false;
    }
    case WM_CTLCOLORSTATIC:
    // System statics and buttons get the page colours, and the returned brush paints their
    // background. The brush comes from skin and is kept for the whole run.
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, skin::kPageBack);
      SetTextColor(dc, skin::kText);
      result = reinterpret_cast<LRESULT>(skin::PageBrush());
      return true;
    }
    case WM_CTLCOLORLISTBOX: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, skin::kFieldBack);
      SetTextColor(dc, skin::kText);
      result = reinterpret_cast<LRESULT>(skin::FieldBrush());
      return true;
    }
    default:
      return false;
  }
}

LRESULT TControl::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ContainerMessage(message, wParam, lParam, result)) return result;
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT TPanel::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      return PaintClient(handle_, [&](HDC dc, const RECT& client) { Paint(dc, client); });
    }
    default:
      return TControl::Message(message, wParam, lParam);
  }
}

void TPanel::Paint(HDC dc, const RECT& client) {
  skin::Fill(dc, client, skin::kPageBack);
  FrameListBoxes(dc);
}

// Shifts the DC origin by the child's position in this panel, so painting the panel in panel
// coordinates lands the right part under the child. For a child at (40, 20), the panel's pixel
// (40, 20) appears at the child's (0, 0).
void TPanel::PaintBackgroundFor(HDC dc, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&rect), 2);
  POINT old;
  SetWindowOrgEx(dc, rect.left, rect.top, &old);
  RECT client;
  GetClientRect(handle_, &client);
  Paint(dc, client);
  SetWindowOrgEx(dc, old.x, old.y, nullptr);
}

void PaintParentBackground(TControl* control, HDC dc) {
  RECT client;
  GetClientRect(control->Handle(), &client);
  // Only a TPanel parent can paint itself into the child's DC; any other parent gets a flat page
  // fill. SaveDC and RestoreDC undo the clip afterwards.
  if (auto* panel = dynamic_cast<TPanel*>(TControl::FromHandle(GetParent(control->Handle())))) {
    // Only the control's own area is painted.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    panel->PaintBackgroundFor(dc, control->Handle());
    RestoreDC(dc, saved);
  } else {
    skin::Fill(dc, client, skin::kPageBack);
  }
}

void TPanel::FrameListBoxes(HDC dc) {
  // List boxes have no border of their own: the skin's frame goes around them.
  for (HWND child = GetWindow(handle_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (dynamic_cast<TListBox*>(FromHandle(child)) == nullptr) continue;
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&rect), 2);
    // The frame sits one pixel outside the list box and turns to the accent colour while the list
    // box has the focus; TListBox::Command repaints the parent when that focus changes.
    InflateRect(&rect, 1, 1);
    skin::Frame(dc, rect, GetFocus() == child ? skin::kAccent : skin::kFrame);
  }
}

}  // namespace forms
