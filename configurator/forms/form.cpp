// The form: a top-level window with the skin's own frame (a caption bar with a minimise button,
// a thin border), fixed in size and place, and the message loop with keyboard navigation.
#include "forms.h"

#include <vector>
#include "layer_internal.h"
#include "skin.h"

namespace forms {
namespace {
// Frame sizes shared by WM_NCCALCSIZE, the painting and the hit test; all three must agree, or
// clicks and drawing fall on the wrong pixels.
constexpr int kCaptionHeight = 28;
constexpr int kBorder = 1;
}  // namespace

// A friend of TControl, so layer code outside the class can set the window handle.
void SetHandle(TControl* control, HWND window) { control->handle_ = window; }

void TForm::Create(const char* caption, int clientWidth, int clientHeight, HICON icon) {
  // The window is the client plus the frame: a 500 by 400 client gives a 502 by 429 window,
  // centred on the primary screen.
  const int width = clientWidth + 2 * kBorder;
  const int height = clientHeight + kCaptionHeight + kBorder;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // WS_EX_CONTROLPARENT lets Tab navigation step into the child panels and pages.
  CreateWindowFor(kLayerClass, caption, WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                  WS_EX_CONTROLPARENT | WS_EX_APPWINDOW, nullptr, x, y, width, height);
  if (icon != nullptr) {
    // The same icon serves as both the large and the small icon.
    SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  // The frame size is fixed by WM_NCCALCSIZE; make the system ask for it now.
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

RECT TForm::MinimiseBox() const {
  RECT window;
  GetWindowRect(handle_, &window);
  const int width = window.right - window.left;
  // In window coordinates: a box 28 pixels wide, ending 7 pixels from the right edge. A window 502
  // wide gives 467,5 to 495,24.
  return {width - kBorder - 34, kBorder + 4, width - kBorder - 6, kCaptionHeight - 4};
}

void TForm::PaintFrame() {
  // The window DC covers the non-client area, which a client DC cannot paint.
  HDC dc = GetWindowDC(handle_);
  if (dc == nullptr) return;
  RECT window;
  GetWindowRect(handle_, &window);
  const RECT whole{0, 0, window.right - window.left, window.bottom - window.top};
  // An inactive form draws its underline, border and caption in dimmer colours.
  const bool active = GetActiveWindow() == handle_;
  const RECT bar{kBorder, kBorder, whole.right - kBorder, kCaptionHeight};
  skin::VerticalGradient(dc, bar, RGB(34, 44, 66), RGB(16, 21, 33));
  skin::Fill(dc, {bar.left, bar.bottom - 2, bar.right, bar.bottom}, active ? skin::kAccent : skin::kAccentDark);
  skin::Frame(dc, whole, active ? skin::kFrame : RGB(40, 48, 64));
  // A small amber mark, then the caption.
  skin::RoundedBox(dc, {bar.left + 10, bar.top + 8, bar.left + 20, bar.top + 18}, skin::kAccent, skin::kAccent, 4);
  // The caption ends 44 pixels before the right edge to stay clear of the minimise box, with an
  // ellipsis when the text is longer.
  skin::Text(dc, Caption().c_str(), {bar.left + 28, bar.top, bar.right - 44, bar.bottom - 2},
             active ? skin::kText : skin::kTextDim, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, skin::BoldFont());
  const RECT box = MinimiseBox();
  skin::RoundedBox(dc, box, minimiseHot_ ? skin::kButtonHot : RGB(26, 33, 50), skin::kFrame, 6);
  const int mid = (box.left + box.right) / 2;
  // The short bar near the bottom of the box is the minimise symbol.
  skin::Fill(dc, {mid - 6, box.bottom - 8, mid + 6, box.bottom - 6}, skin::kAccent);
  ReleaseDC(handle_, dc);
}

void TForm::Paint(HDC dc, const RECT& client) { skin::VerticalGradient(dc, client, RGB(22, 29, 45), skin::kFormBack); }

LRESULT TForm::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE: {
      // The proposed window rectangle is shrunk by the frame, which leaves the client area below
      // the caption bar and inside the border.
      auto* rect = reinterpret_cast<RECT*>(lParam);
      rect->left += kBorder;
      rect->right -= kBorder;
      rect->top += kCaptionHeight;
      rect->bottom -= kBorder;
      return 0;
    }
    case WM_NCPAINT:
      // Not passing this on keeps the system from drawing its own frame.
      PaintFrame();
      return 0;
    case WM_NCACTIVATE:
      PaintFrame();
      // TRUE lets activation proceed without the default non-client drawing.
      return TRUE;
    case WM_SETTEXT: {
      // The text is stored first, because PaintFrame reads it back through Caption().
      const LRESULT result = DefWindowProcA(handle_, message, wParam, lParam);
      PaintFrame();
      return result;
    }
    case WM_NCHITTEST: {
      // Screen coordinates are signed: the short casts keep a position left of or above the
      // primary screen negative.
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT window;
      GetWindowRect(handle_, &window);
      point.x -= window.left;
      point.y -= window.top;
      const RECT box = MinimiseBox();
      if (PtInRect(&box, point)) return HTMINBUTTON;
      if (point.y < kCaptionHeight) return HTBORDER;  // not draggable, not sizeable
      // Everything below the caption bar, the thin border included, counts as client, so the frame
      // offers no resizing.
      return HTCLIENT;
    }
    case WM_NCMOUSEMOVE: {
      // wParam is the hit-test code; the frame is repainted only when the hot state changes.
      const bool hot = wParam == HTMINBUTTON;
      if (hot != minimiseHot_) {
        minimiseHot_ = hot;
        PaintFrame();
      }
      // Re-armed on each move, so a WM_NCMOUSELEAVE arrives when the mouse leaves the frame.
      TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_NONCLIENT, handle_, 0};
      TrackMouseEvent(&track);
      return 0;
    }
    case WM_NCMOUSELEAVE:
      if (minimiseHot_) {
        minimiseHot_ = false;
        PaintFrame();
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTMINBUTTON) {
        ShowWindow(handle_, SW_MINIMIZE);
        return 0;
      }
      // Presses on the caption bar are swallowed; any other hit goes on to TPanel::Message.
      if (wParam == HTBORDER) return 0;
      break;
    case WM_NCLBUTTONDBLCLK:
      // Double clicks on the frame are swallowed, so the caption bar cannot maximise or restore
      // the form.
      return 0;
    case WM_ACTIVATE:
      // The focus leaves with the form and comes back to the same control (the first Tab stop
      // the first time).
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Only a focus inside this form is remembered.
        if (focus != nullptr && IsChild(handle_, focus)) lastFocus_ = focus;
      } else {
        // IsWindow skips a remembered control that has been destroyed since.
        HWND target =
            lastFocus_ != nullptr && IsWindow(lastFocus_) ? lastFocus_ : GetNextDlgTabItem(handle_, nullptr, FALSE);
        if (target != nullptr) SetFocus(target);
      }
      PaintFrame();
      // Returning without default processing keeps the system from setting the focus itself.
      return 0;
    case WM_CLOSE:
      // Routed through Close, so OnClose runs before the window is destroyed.
      Close();
      return 0;
    case WM_DESTROY:
      // The quit message ends Run's loop.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return TPanel::Message(message, wParam, lParam);
}

void TForm::Close() {
  // The flag makes Close act only once, so a later Alt+F4 or WM_CLOSE does nothing.
  if (closed) return;
  closed = true;
  if (OnClose) OnClose(this);
  if (handle_ != nullptr && IsWindow(handle_)) DestroyWindow(handle_);
}

void TForm::HandleMessage(MSG& message) {
  // Alt+F4 is caught before IsDialogMessageA, so it also goes through Close.
  if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4) {
    Close();
    return;
  }
  if (message.message == WM_KEYDOWN) {
    TControl* focused = FromHandle(GetFocus());
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (message.wParam == VK_TAB && control) {
      // Ctrl+Tab and Ctrl+Shift+Tab switch pages, as in every tabbed dialog.
      for (HWND w = GetFocus(); w != nullptr; w = GetParent(w)) {
        if (auto* pages = dynamic_cast<TPageControl*>(FromHandle(w))) {
          const int count = static_cast<int>(pages->Pages().size());
          // Shift steps by count - 1, which wraps to the previous page: with 5 pages,
          // Ctrl+Shift+Tab on page 0 goes to page 4.
          const int step = (GetKeyState(VK_SHIFT) & 0x8000) ? count - 1 : 1;
          if (count > 0) pages->SetActivePage(pages->Pages()[(pages->PageIndex(pages->ActivePage()) + step) % count]);
          return;
        }
      }
    }
    const bool arrow =
        message.wParam == VK_LEFT || message.wParam == VK_RIGHT || message.wParam == VK_UP || message.wParam == VK_DOWN;
    if (auto* radio = dynamic_cast<TRadioButton*>(focused); radio != nullptr && arrow) {
      // The arrows move through a group of radio buttons and check the one they reach.
      std::vector<TRadioButton*> group;
      // The group is every enabled radio button with the same group index under the same parent,
      // in child-window order.
      for (HWND w = GetWindow(GetParent(radio->Handle()), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        auto* other = dynamic_cast<TRadioButton*>(FromHandle(w));
        if (other != nullptr && other->groupIndex == radio->groupIndex && other->Enabled()) group.push_back(other);
      }
      const int count = static_cast<int>(group.size());
      int index = 0;
      while (index < count && group[index] != radio) ++index;
      // Arrows wrap, so in a group of 3, Left from the first button reaches the third. In a group
      // of one the arrow is still swallowed and the focus stays put.
      if (count > 1 && index < count) {
        const bool forward = message.wParam == VK_RIGHT || message.wParam == VK_DOWN;
        TRadioButton* next = group[(index + (forward ? 1 : count - 1)) % count];
        SetFocus(next->Handle());
        next->SetChecked(true);
      }
      return;
    }
    if (message.wParam == VK_RETURN && focused != nullptr) {
      if (auto* button = dynamic_cast<TButton*>(focused)) {
        button->Click();
        return;
      }
      // The radio button test must come before the check box test. TRadioButton derives from
      // TCheckBox, so the check box branch would toggle it off through TCheckBox::SetChecked.
      if (auto* box = dynamic_cast<TRadioButton*>(focused)) {
        box->SetChecked(true);
        return;
      }
      if (auto* box = dynamic_cast<TCheckBox*>(focused)) {
        box->SetChecked(!box->Checked());
        return;
      }
    }
  }
  // Every other key, Tab and Space included, goes to the dialog manager; only messages it does not
  // take are translated and dispatched.
  if (handle_ != nullptr && IsDialogMessageA(handle_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

int TForm::Run() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) HandleMessage(message);
  return 0;
}

}  // namespace forms
