// Push buttons, check boxes and radio buttons: owner-drawn Win32 buttons whose state the layer
// keeps, so that the events follow the rules in forms.h.
#include "forms.h"
#include "layer_internal.h"
#include "skin.h"

namespace forms {
namespace {
// Draws a check box or radio button caption `indent` pixels right of the item's left edge,
// vertically centred, and greyed when the item is disabled.
void PaintBoxCaption(const DRAWITEMSTRUCT& item, const std::string& caption, int indent) {
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;
  RECT text = item.rcItem;
  text.left += indent;
  skin::Text(item.hDC, caption.c_str(), text, enabled ? skin::kText : skin::kTextDisabled, DT_SINGLELINE | DT_VCENTER);
  if (item.itemState & ODS_FOCUS) {
    // DT_CALCRECT only measures. The skin's font is selected while it does, so the size matches
    // the drawn text, and the old font is put back afterwards.
    RECT measured = text;
    HGDIOBJ old = SelectObject(item.hDC, skin::Font());
    DrawTextA(item.hDC, caption.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(item.hDC, old);
    const int middle = (item.rcItem.top + item.rcItem.bottom) / 2;
    const int half = (measured.bottom - measured.top) / 2;
    // The ring hugs the text, 3 pixels wider on each side and 2 taller, centred on the item's
    // middle: with a middle of 20 and text 14 high, it spans 11 to 29.
    skin::FocusRing(item.hDC, {text.left - 3, middle - half - 2, text.left + (measured.right - measured.left) + 3,
                               middle + half + 2});
  }
}
// Lights a push button up while the mouse is on it.
LRESULT CALLBACK HotButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The button's previous window procedure, saved by TButton::Create, receives every message after
  // this one.
  auto original = reinterpret_cast<WNDPROC>(GetPropA(window, "HaldenButtonProc"));
  auto* button = dynamic_cast<TButton*>(TControl::FromHandle(window));
  // The hot flag lets only the first move through, so TrackMouseEvent is armed once each time the
  // mouse enters; it yields one WM_MOUSELEAVE, which clears the flag.
  if (button != nullptr && message == WM_MOUSEMOVE && !button->hot) {
    button->hot = true;
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
    TrackMouseEvent(&track);
    // Repaints without erasing, since DrawItem paints the whole item itself.
    InvalidateRect(window, nullptr, FALSE);
  } else if (button != nullptr && message == WM_MOUSELEAVE) {
    button->hot = false;
    InvalidateRect(window, nullptr, FALSE);
  } else if (message == WM_NCDESTROY) {
    // Before the window goes, the property is removed and the old procedure is put back, so
    // nothing refers to this procedure afterwards.
    RemovePropA(window, "HaldenButtonProc");
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  }
  return CallWindowProcA(original, window, message, wParam, lParam);
}
}  // namespace

void TButton::Create(TControl* parent, const char* caption, int x, int y, int width, int height, int id) {
  CreateWindowFor("BUTTON", caption, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, parent, x, y, width, height, id);
  // The old procedure must be saved before the swap. Read afterwards, it would be HotButtonProc
  // itself, and CallWindowProcA would call it again without end.
  SetPropA(handle_, "HaldenButtonProc", reinterpret_cast<HANDLE>(GetWindowLongPtrA(handle_, GWLP_WNDPROC)));
  SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HotButtonProc));
}

void TButton::Command(WORD code) {
  // Only BN_CLICKED reaches OnClick here; the form's Enter key calls Click directly.
  if (code == BN_CLICKED) Click();
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::DrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  const RECT& r = item.rcItem;
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  // The parent's background is painted first, so the rounded corners show it rather than a square.
  PaintParentBackground(this, dc);
  RECT face = r;
  // A pressed button gets a dark face with an accent rim. Otherwise a hot, enabled button lights
  // its face and top half, and the rim turns to the accent colour when the button is focused or
  // lit.
  if (pressed) {
    skin::RoundedBox(dc, face, RGB(24, 30, 44), skin::kAccent, 6);
  } else {
    const bool lit = hot && enabled;
    skin::RoundedBox(dc, face, lit ? skin::kButtonTop : skin::kButtonBottom,
                     enabled && (focused || lit) ? skin::kAccent : skin::kFrame, 6);
    // The top half gets a gradient over the face as a highlight.
    RECT top{face.left + 2, face.top + 2, face.right - 2, (face.top + face.bottom) / 2};
    skin::VerticalGradient(dc, top, lit ? skin::kButtonHot : skin::kButtonTop,
                           lit ? skin::kButtonTop : skin::kButtonBottom);
  }
  RECT text = r;
  // The caption moves one pixel right and down while pressed.
  if (pressed) OffsetRect(&text, 1, 1);
  // Disabled grey wins over the focus accent, which wins over the normal text colour.
  skin::Text(dc, Caption().c_str(), text,
             !enabled  ? skin::kTextDisabled
             : focused ? skin::kAccent
                       : skin::kText,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE, skin::BoldFont());
  if (focused && enabled) skin::FocusRing(dc, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
}

void TCheckBox::Create(TControl* parent, const char* caption, int x, int y, int width, int height) {
  CreateWindowFor("BUTTON", caption, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, parent, x, y, width, height);
}

void TCheckBox::Command(WORD code) {
  // A double click counts as a second click and toggles again.
  if (code == BN_CLICKED || code == BN_DOUBLECLICKED) SetChecked(!checked_);
}

// Fires OnClick on every call, even when the state does not change. It may be called before
// Create, since only the repaint needs a window.
void TCheckBox::SetChecked(bool checked) {
  checked_ = checked;
  if (handle_ != nullptr) InvalidateRect(handle_, nullptr, FALSE);
  if (OnClick) OnClick(this);
}

void TCheckBox::DrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;
  PaintParentBackground(this, dc);
  const int middle = (item.rcItem.top + item.rcItem.bottom) / 2;
  // A 14 by 14 box, one pixel from the left edge and centred vertically.
  const RECT box{item.rcItem.left + 1, middle - 7, item.rcItem.left + 15, middle + 7};
  skin::RoundedBox(dc, box, skin::kFieldBack, enabled ? skin::kFrame : RGB(44, 52, 66), 4);
  if (checked_) {
    // A tick in amber.
    HPEN pen = CreatePen(PS_SOLID, 2, enabled ? skin::kAccent : skin::kTextDisabled);
    HGDIOBJ old = SelectObject(dc, pen);
    // The tick runs from the box's left middle, down 3 pixels, then up to 3 above the middle.
    MoveToEx(dc, box.left + 3, middle, nullptr);
    LineTo(dc, box.left + 6, middle + 3);
    LineTo(dc, box.left + 11, middle - 3);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  // The 22 pixels clear the box and leave a gap before the caption.
  PaintBoxCaption(item, Caption(), 22);
}

void TRadioButton::Create(TControl* parent, const char* caption, int x, int y, int width, int height, int group) {
  // Set before the window exists, so the group is known from the start.
  groupIndex = group;
  TCheckBox::Create(parent, caption, x, y, width, height);
}

void TRadioButton::Command(WORD code) {
  // A click only ever checks. On a button that is already checked, SetChecked returns early and
  // fires no event.
  if (code == BN_CLICKED || code == BN_DOUBLECLICKED) SetChecked(true);
}

void TRadioButton::SetChecked(bool checked) {
  // No change means no repaint and no event.
  if (checked_ == checked) return;
  checked_ = checked;
  if (handle_ != nullptr) InvalidateRect(handle_, nullptr, FALSE);
  // Unchecking repaints but touches no sibling and fires no event.
  if (!checked) return;
  // Group 0 means no exclusion. The walk covers every child window of the same parent. Siblings
  // are cleared through the field, not SetChecked, so only this button's OnClick fires.
  if (groupIndex != 0 && handle_ != nullptr) {
    HWND parentWindow = GetParent(handle_);
    for (HWND sibling = GetWindow(parentWindow, GW_CHILD); sibling != nullptr;
         sibling = GetWindow(sibling, GW_HWNDNEXT)) {
      auto* other = dynamic_cast<TRadioButton*>(FromHandle(sibling));
      if (other == nullptr || other == this || other->groupIndex != groupIndex || !other->checked_) continue;
      other->checked_ = false;
      InvalidateRect(sibling, nullptr, FALSE);
    }
  }
  // The event comes after the siblings are cleared, so a handler sees one checked button in the
  // group.
  if (OnClick) OnClick(this);
}

void TRadioButton::DrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;
  PaintParentBackground(this, dc);
  const int middle = (item.rcItem.top + item.rcItem.bottom) / 2;
  const RECT ring{item.rcItem.left + 1, middle - 7, item.rcItem.left + 15, middle + 7};
  // A radius as large as the 14-pixel box makes the ring a circle; the dot inside it is a 6 by 6
  // square, rounded the same way.
  skin::RoundedBox(dc, ring, skin::kFieldBack, enabled ? skin::kFrame : RGB(44, 52, 66), 14);
  if (checked_) {
    const COLORREF dot = enabled ? skin::kAccent : skin::kTextDisabled;
    skin::RoundedBox(dc, {ring.left + 4, ring.top + 4, ring.right - 4, ring.bottom - 4}, dot, dot, 6);
  }
  PaintBoxCaption(item, Caption(), 22);
}

}  // namespace forms
