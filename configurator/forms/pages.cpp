// The page control (a strip of tabs over the sheets), its sheets and the group box.
#include <algorithm>

#include "forms.h"
#include "layer_internal.h"
#include "skin.h"

namespace forms {
namespace {
// The strip of tabs: takes the focus (Tab stop), switches pages on a click and on the arrows.
class TTabStrip : public TControl {
 public:
  // The strip keeps no page state of its own; pages, tab positions and the active page all come
  // from the owning TPageControl.
  explicit TTabStrip(TPageControl* owner) : owner_(owner) {}
  void Create(int width, int height) {
    CreateWindowFor(kLayerClass, "", WS_VISIBLE | WS_TABSTOP, 0, owner_, 0, 0, width, height);
  }
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        return PaintClient(handle_, [&](HDC dc, const RECT&) { PaintTabs(dc); });
      }
      case WM_LBUTTONDOWN: {
        const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const auto& pages = owner_->Pages();
        // Each tab is hit-tested in turn; a click between or beyond the tabs changes nothing.
        for (size_t i = 0; i < pages.size(); ++i) {
          const RECT tab = owner_->TabRect(static_cast<int>(i));
          if (PtInRect(&tab, point)) {
            SetFocus(handle_);
            owner_->SetActivePage(pages[i]);
            break;
          }
        }
        return 0;
      }
      case WM_GETDLGCODE:
        // Arrow keys come to the strip instead of moving the focus between controls.
        return DLGC_WANTARROWS;
      case WM_KEYDOWN: {
        const auto& pages = owner_->Pages();
        const int count = static_cast<int>(pages.size());
        if (count == 0) break;
        // The index moves one step and is clamped at the ends. With three pages, Right on the last
        // page stays there; with no active page (index -1), both Right and Left select the first.
        int index = owner_->PageIndex(owner_->ActivePage());
        if (wParam == VK_RIGHT || wParam == VK_DOWN)
          index = std::min(index + 1, count - 1);
        else if (wParam == VK_LEFT || wParam == VK_UP)
          index = std::max(index - 1, 0);
        else if (wParam == VK_HOME)
          index = 0;
        else if (wParam == VK_END)
          index = count - 1;
        else
          break;
        owner_->SetActivePage(pages[index]);
        return 0;
      }
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        InvalidateRect(handle_, nullptr, FALSE);
        return 0;
      default:
        break;
    }
    return TControl::Message(message, wParam, lParam);
  }

 private:
  void PaintTabs(HDC windowDc) {
    RECT client;
    GetClientRect(handle_, &client);
    // Painted off screen and copied in one go, so that switching pages does not flicker.
    HDC dc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    skin::VerticalGradient(dc, client, RGB(22, 29, 45), RGB(16, 21, 33));
    skin::Fill(dc, {0, client.bottom - 1, client.right, client.bottom}, skin::kFrame);
    const auto& pages = owner_->Pages();
    const bool focused = GetFocus() == handle_;
    for (size_t i = 0; i < pages.size(); ++i) {
      const RECT tab = owner_->TabRect(static_cast<int>(i));
      const bool active = pages[i] == owner_->ActivePage();
      // The active tab is filled down to the strip's bottom and framed with its lower edge below
      // the client, so only three sides show. It gets a two-pixel accent bar on top, and its part
      // of the bottom line is painted over so that the tab opens into the page.
      if (active) {
        skin::Fill(dc, {tab.left, tab.top, tab.right, client.bottom}, skin::kPageBack);
        skin::Frame(dc, {tab.left, tab.top, tab.right, client.bottom + 1}, skin::kFrame);
        skin::Fill(dc, {tab.left + 1, tab.top + 1, tab.right - 1, tab.top + 3}, skin::kAccent);
        skin::Fill(dc, {tab.left + 1, client.bottom - 1, tab.right - 1, client.bottom}, skin::kPageBack);
      }
      RECT text = tab;
      // The caption is moved 3 pixels down to clear the accent bar. It is bold when active, the
      // same font that TabRect measures with, so every caption fits its tab.
      text.top += 3;
      skin::Text(dc, pages[i]->Caption().c_str(), text, active ? skin::kAccent : skin::kTextDim,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE, active ? skin::BoldFont() : skin::Font());
      if (active && focused) skin::FocusRing(dc, {tab.left + 3, tab.top + 6, tab.right - 3, tab.bottom - 3});
    }
    BitBlt(windowDc, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }

  TPageControl* owner_;
};
}  // namespace

// The strip is made after the page control's window, as its child spanning the full width and
// tabHeight pixels high. WS_EX_CONTROLPARENT lets dialog keyboard navigation reach into the
// sheets.
void TPageControl::Create(TControl* parent, int x, int y, int width, int height, int tabHeight) {
  tabHeight_ = tabHeight;
  CreateWindowFor(kLayerClass, "", WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent, x, y, width, height);
  auto* strip = new TTabStrip(this);  // lives as long as the program's one form
  strip->Create(width, tabHeight);
  strip_ = strip->Handle();
}

LRESULT TPageControl::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    return PaintClient(handle_, [&](HDC dc, const RECT&) { Paint(dc); });
  }
  return TControl::Message(message, wParam, lParam);
}

void TPageControl::Paint(HDC dc) {
  RECT client;
  GetClientRect(handle_, &client);
  skin::Fill(dc, client, skin::kPageBack);
  // The frame's top edge lies at row tabHeight_ - 1, under the strip, so only its sides and bottom
  // show around the sheets.
  skin::Frame(dc, {0, tabHeight_ - 1, client.right, client.bottom}, skin::kFrame);
}

RECT TPageControl::PageRect() const {
  RECT client;
  GetClientRect(handle_, &client);
  // The area inside the one-pixel frame and below the strip: a 400 × 300 control with tabHeight 24
  // gives {1, 24, 399, 299}.
  return {1, tabHeight_, client.right - 1, client.bottom - 1};
}

RECT TPageControl::TabRect(int index) const {
  // Tabs as wide as their captions need, on one line (six fit in the form's width).
  HDC dc = GetDC(handle_);
  HGDIOBJ old = SelectObject(dc, skin::BoldFont());
  int x = 2;
  RECT tab{};
  // Widths add up from x = 2, each tab being its bold caption plus 16 pixels, with a 1-pixel gap
  // between tabs. Captions 40 and 60 pixels wide give {2, 2, 58, tabHeight_} and {59, 2, 135,
  // tabHeight_}. An index past the last tab returns the last tab; with no pages or a negative
  // index, the result is an empty rectangle.
  for (int i = 0; i <= index && i < static_cast<int>(pages_.size()); ++i) {
    SIZE size{};
    const std::string caption = pages_[i]->Caption();
    GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    const int width = size.cx + 16;
    tab = {x, 2, x + width, tabHeight_};
    x += width + 1;
  }
  SelectObject(dc, old);
  ReleaseDC(handle_, dc);
  return tab;
}

void TPageControl::AddPage(TTabSheet* page) {
  pages_.push_back(page);
  // Only the first page added becomes active at once. Later pages stay hidden until chosen,
  // because sheets are created without WS_VISIBLE.
  if (active_ == nullptr) SetActivePage(page);
}

int TPageControl::PageIndex(const TTabSheet* page) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == page) return static_cast<int>(i);
  return -1;
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // The new page is shown before the old one is hidden. Passing nullptr hides the active page and
  // leaves none active.
  if (page == active_) return;
  TTabSheet* previous = active_;
  active_ = page;
  if (page != nullptr) ShowWindow(page->Handle(), SW_SHOW);
  if (previous != nullptr) {
    // Focus inside the page that goes away moves to the strip of tabs.
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(previous->Handle(), focus)) SetFocus(strip_);
    ShowWindow(previous->Handle(), SW_HIDE);
  }
  if (strip_ != nullptr) InvalidateRect(strip_, nullptr, FALSE);
}

void TTabSheet::Create(TPageControl* pageControl, const char* caption) {
  owner = pageControl;
  // The sheet fills the page control's PageRect, so the page control must be created first;
  // AddPage then decides whether the hidden sheet is shown.
  const RECT area = pageControl->PageRect();
  CreateWindowFor(kLayerClass, caption, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, pageControl, area.left, area.top,
                  area.right - area.left, area.bottom - area.top);
  pageControl->AddPage(this);
}

void TTabSheet::Paint(HDC dc, const RECT& client) {
  skin::Fill(dc, client, skin::kPageBack);
  FrameListBoxes(dc);
}

void TGroupBox::Create(TControl* parent, const char* caption, int x, int y, int width, int height) {
  CreateWindowFor(kLayerClass, caption, WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent, x, y, width, height);
}

void TGroupBox::Paint(HDC dc, const RECT& client) {
  skin::Fill(dc, client, skin::kPageBack);
  // The frame starts 7 pixels down, so its top edge runs through the middle of the 15-pixel
  // caption line.
  const RECT frame{client.left, client.top + 7, client.right, client.bottom};
  skin::RoundedBox(dc, frame, skin::kPageBack, skin::kFrame, 8);
  const std::string caption = Caption();
  HGDIOBJ old = SelectObject(dc, skin::BoldFont());
  SIZE size{};
  GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
  SelectObject(dc, old);
  // A gap in the frame is cleared from x = 10 to the caption width plus 20, and the caption is
  // drawn from x = 15. A caption 50 pixels wide clears 10 to 70 and is written from 15 to 67.
  skin::Fill(dc, {10, 0, 10 + size.cx + 10, 15}, skin::kPageBack);
  skin::Text(dc, caption.c_str(), {15, 0, 15 + size.cx + 2, 15}, skin::kAccent, DT_SINGLELINE | DT_VCENTER,
             skin::BoldFont());
  FrameListBoxes(dc);
}

}  // namespace forms
