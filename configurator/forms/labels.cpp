// Static labels, link labels and the picture.
#include "forms.h"
#include "layer_internal.h"
#include "skin.h"

namespace forms {

// Draws three child controls that paint themselves on the skin: a static text label, a clickable
// link label and a bitmap picture. Each Create records its settings and then makes its window
// through CreateWindowFor on one of the layer classes, so every message reaches the matching
// Message method. The plain label and the picture answer hit tests with HTTRANSPARENT and let
// mouse input pass to what lies beneath. The link label takes the mouse, the focus and the space
// key, and hands every other message to TLabel::Message, which supplies its erase and caption
// handling.
void TLabel::Create(TControl* parent, const char* caption, int x, int y, int width, int height, UINT alignment) {
  alignment_ = alignment;
  CreateWindowFor(kLayerClass, caption, WS_VISIBLE, 0, parent, x, y, width, height);
}

LRESULT TLabel::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Returning 1 marks the background as erased; WM_PAINT repaints the parent's background
    // itself, so nothing is filled twice.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      return PaintClient(handle_, [&](HDC dc, const RECT& client) {
        PaintParentBackground(this, dc);
        // A disabled label always uses the disabled colour; otherwise a colour of 0xFFFFFFFF means
        // none was chosen, and the skin's text colour is used.
        const COLORREF text = !Enabled() ? skin::kTextDisabled : colour != 0xFFFFFFFF ? colour : skin::kText;
        skin::Text(dc, Caption().c_str(), client, text, alignment_ | DT_SINGLELINE | DT_VCENTER, font);
      });
    }
    case WM_SETTEXT: {
      // The default procedure stores the new text first, so the repaint requested next already
      // reads it through Caption().
      const LRESULT result = DefWindowProcA(handle_, message, wParam, lParam);
      InvalidateRect(handle_, nullptr, FALSE);
      return result;
    }
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    default:
      return TControl::Message(message, wParam, lParam);
  }
}

void TLinkLabel::Create(TControl* parent, const char* caption, int x, int y, int width, int height) {
  alignment_ = DT_LEFT;
  font = skin::UnderlinedFont();
  CreateWindowFor(kLinkClass, caption, WS_VISIBLE | WS_TABSTOP, 0, parent, x, y, width, height);
}

void TLinkLabel::Click() {
  if (OnClick) OnClick(this);
}

LRESULT TLinkLabel::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // This overrides the HTTRANSPARENT that TLabel::Message would return, so the link receives
    // mouse input.
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_MOUSEMOVE:
      // The hover state is set once on entry; TME_LEAVE requests the WM_MOUSELEAVE below, which
      // clears it so that the next move starts tracking again.
      if (!active_) {
        active_ = true;
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, handle_, 0};
        TrackMouseEvent(&track);
        InvalidateRect(handle_, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSELEAVE:
      active_ = false;
      InvalidateRect(handle_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(handle_);
      return 0;
    case WM_LBUTTONUP:
      Click();
      return 0;
    case WM_GETDLGCODE:
      return DLGC_BUTTON;
    case WM_KEYUP:
      if (wParam == VK_SPACE) Click();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(handle_, nullptr, FALSE);
      return 0;
    case WM_PAINT: {
      return PaintClient(handle_, [&](HDC dc, const RECT& client) {
        PaintParentBackground(this, dc);
        const COLORREF text = !Enabled() ? skin::kTextDisabled : active_ ? skin::kLinkActive : skin::kLink;
        RECT measured = client;
        skin::Text(dc, Caption().c_str(), measured, text, DT_SINGLELINE | DT_VCENTER, font);
        if (GetFocus() == handle_) skin::FocusRing(dc, client);
      });
    }
    default:
      return TLabel::Message(message, wParam, lParam);
  }
}

void TImage::Create(TControl* parent, const char* resourceName, int x, int y, int width, int height) {
  // Loads the named bitmap from the program's own resources; if none is found, bitmap stays null
  // and the picture paints only the page colour.
  bitmap = static_cast<HBITMAP>(
      LoadImageA(GetModuleHandleA(nullptr), resourceName, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR | LR_CREATEDIBSECTION));
  CreateWindowFor(kLayerClass, "", WS_VISIBLE, 0, parent, x, y, width, height);
}

LRESULT TImage::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      return PaintClient(handle_, [&](HDC dc, const RECT& client) {
        skin::Fill(dc, client, skin::kPageBack);
        if (bitmap != nullptr) {
          HDC source = CreateCompatibleDC(dc);
          HGDIOBJ old = SelectObject(source, bitmap);
          // The bitmap is copied unscaled from its top-left corner and is cut off at the client
          // size.
          BitBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
          SelectObject(source, old);
          DeleteDC(source);
        }
      });
    }
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    default:
      return TControl::Message(message, wParam, lParam);
  }
}

}  // namespace forms
