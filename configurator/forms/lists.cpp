// The fixed drop-down list and the list box: owner-drawn Win32 combo and list boxes.
#include "forms.h"
#include "layer_internal.h"
#include "skin.h"

namespace forms {
namespace {
// Height of the closed field; Create adds the drop-down list below it, for example 22 + 8 × 18 + 2
// = 168 pixels for eight lines.
constexpr int kComboHeight = 22;

// The length is requested first, and a negative answer, such as for an index out of range, gives
// an empty string. The buffer gets one extra byte for the terminator that the text message writes
// and is then cut back, so a three-letter item takes four bytes and returns three characters.
std::string ItemText(HWND window, UINT lengthMessage, UINT textMessage, int index) {
  const LRESULT length = SendMessageA(window, lengthMessage, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(window, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// field is true for the combo box's closed field, which never shows the selection colour or a
// focus ring. A selected row in a disabled list keeps a dimmed selection colour.
void PaintListItem(const DRAWITEMSTRUCT& item, const std::string& text, bool field) {
  HDC dc = item.hDC;
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;
  const bool selected = (item.itemState & ODS_SELECTED) != 0 && !field;
  const COLORREF selection = enabled ? skin::kSelection : RGB(38, 44, 56);
  skin::Fill(dc, item.rcItem, selected ? selection : skin::kFieldBack);
  RECT textRect = item.rcItem;
  textRect.left += 5;
  skin::Text(dc, text.c_str(), textRect,
             !enabled   ? skin::kTextDisabled
             : selected ? skin::kAccent
                        : skin::kText,
             DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  if ((item.itemState & ODS_FOCUS) && !field) skin::FocusRing(dc, item.rcItem);
}

// The combo box's own face (field, border and arrow) in the skin; the list that drops down
// is owner-drawn by the items.
LRESULT CALLBACK ComboFaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The combo box's own procedure, saved by TComboBox::Create; every message not answered here
  // goes on to it.
  auto original = reinterpret_cast<WNDPROC>(GetPropA(window, "HaldenComboProc"));
  if (message == WM_PAINT) {
    return PaintClient(window, [&](HDC dc, const RECT& client) {
      const bool enabled = IsWindowEnabled(window) != 0;
      const bool focused = GetFocus() == window;
      skin::Fill(dc, client, skin::kPageBack);
      skin::RoundedBox(dc, client, skin::kFieldBack, focused && enabled ? skin::kAccent : skin::kFrame, 6);
      const int index = static_cast<int>(SendMessageA(window, CB_GETCURSEL, 0, 0));
      const std::string text = index >= 0 ? ItemText(window, CB_GETLBTEXTLEN, CB_GETLBTEXT, index) : std::string();
      // The text stops 24 pixels short of the right edge, which leaves the arrow area free.
      RECT textRect{client.left + 7, client.top, client.right - 24, client.bottom};
      skin::Text(dc, text.c_str(), textRect, enabled ? skin::kText : skin::kTextDisabled,
                 DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
      // The arrow.
      const COLORREF arrow = enabled ? skin::kAccent : skin::kTextDisabled;
      const int cx = client.right - 13, cy = (client.top + client.bottom) / 2 - 1;
      // Four rows, each one pixel shorter at both ends (9, 7, 5 and 3 pixels wide), form a
      // downward triangle centred on cx.
      for (int row = 0; row < 4; ++row) skin::Fill(dc, {cx - 4 + row, cy + row, cx + 5 - row, cy + row + 1}, arrow);
      skin::Fill(dc, {client.right - 25, client.top + 4, client.right - 24, client.bottom - 4}, skin::kFrame);
      if (focused && enabled)
        skin::FocusRing(dc, {client.left + 3, client.top + 3, client.right - 27, client.bottom - 3});
    });
  }
  if (message == WM_ERASEBKGND) return 1;
  // The face depends on the focus and the enabled state, so it is repainted after the original
  // procedure has handled the change.
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_ENABLE) {
    const LRESULT result = CallWindowProcA(original, window, message, wParam, lParam);
    InvalidateRect(window, nullptr, FALSE);
    return result;
  }
  // The original procedure is put back before it receives WM_NCDESTROY, and the property is
  // removed as the window goes.
  if (message == WM_NCDESTROY) {
    RemovePropA(window, "HaldenComboProc");
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  }
  return CallWindowProcA(original, window, message, wParam, lParam);
}
}  // namespace

// For a drop-down list, the window height also sets the size of the list that opens, which is why
// the item lines are added to the field height.
void TComboBox::Create(TControl* parent, int x, int y, int width, int dropDownLines) {
  CreateWindowFor("COMBOBOX", "",
                  WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0,
                  parent, x, y, width, kComboHeight + dropDownLines * kItemHeight + 2);
  // Index -1 sets the height of the closed selection field, here 16 pixels.
  SendMessageA(handle_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kComboHeight - 6);
  // The original procedure must be stored before the replacement is installed, because
  // ComboFaceProc reads it on every message.
  SetPropA(handle_, "HaldenComboProc", reinterpret_cast<HANDLE>(GetWindowLongPtrA(handle_, GWLP_WNDPROC)));
  SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboFaceProc));
}

void TComboBox::AddItem(const std::string& text) {
  SendMessageA(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TComboBox::Clear() {
  SendMessageA(handle_, CB_RESETCONTENT, 0, 0);
  // Clearing empties the shown text, so OnChange fires if an item had been shown.
  Changed();
}

int TComboBox::Count() const { return static_cast<int>(SendMessageA(handle_, CB_GETCOUNT, 0, 0)); }

std::string TComboBox::Item(int index) const { return ItemText(handle_, CB_GETLBTEXTLEN, CB_GETLBTEXT, index); }

int TComboBox::ItemIndex() const { return static_cast<int>(SendMessageA(handle_, CB_GETCURSEL, 0, 0)); }

void TComboBox::SetItemIndex(int index) {
  SendMessageA(handle_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  InvalidateRect(handle_, nullptr, FALSE);
  Changed();
}

// Compares the shown text, not the index, with the last one reported. OnChange fires only when the
// text differs, so choosing the same item again, or another item with the same text, reports
// nothing.
void TComboBox::Changed() {
  const int index = ItemIndex();
  const std::string text = index >= 0 ? Item(index) : std::string();
  if (text == shownText_) return;
  shownText_ = text;
  if (OnChange) OnChange(this);
}

void TComboBox::Command(WORD code) {
  if (code == CBN_SELCHANGE) Changed();
}

void TComboBox::DrawItem(const DRAWITEMSTRUCT& item) {
  // An ID of -1 means there is no item to draw, as in an empty list, so only the background is
  // painted.
  if (item.itemID == static_cast<UINT>(-1)) {
    skin::Fill(item.hDC, item.rcItem, skin::kFieldBack);
    return;
  }
  PaintListItem(item, Item(static_cast<int>(item.itemID)), (item.itemState & ODS_COMBOBOXEDIT) != 0);
}

void TListBox::Create(TControl* parent, int x, int y, int width, int height) {
  CreateWindowFor(
      "LISTBOX", "",
      WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
      parent, x, y, width, height);
}

void TListBox::Command(WORD code) {
  // The frame that the parent draws shows the focus.
  if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS) InvalidateRect(GetParent(handle_), nullptr, FALSE);
}

void TListBox::DrawItem(const DRAWITEMSTRUCT& item) {
  if (item.itemID == static_cast<UINT>(-1)) {
    skin::Fill(item.hDC, item.rcItem, skin::kFieldBack);
    // An empty list still shows the focus ring over the blank item area.
    if (item.itemState & ODS_FOCUS) skin::FocusRing(item.hDC, item.rcItem);
    return;
  }
  PaintListItem(item, Item(static_cast<int>(item.itemID)), false);
}

void TListBox::AddItem(const std::string& text) {
  SendMessageA(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TListBox::InsertItem(int index, const std::string& text) {
  SendMessageA(handle_, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
}

void TListBox::DeleteItem(int index) { SendMessageA(handle_, LB_DELETESTRING, static_cast<WPARAM>(index), 0); }

int TListBox::Count() const { return static_cast<int>(SendMessageA(handle_, LB_GETCOUNT, 0, 0)); }

std::string TListBox::Item(int index) const { return ItemText(handle_, LB_GETTEXTLEN, LB_GETTEXT, index); }

int TListBox::ItemIndex() const { return static_cast<int>(SendMessageA(handle_, LB_GETCURSEL, 0, 0)); }

// Unlike TComboBox::SetItemIndex, this triggers no change handling of its own.
void TListBox::SetItemIndex(int index) { SendMessageA(handle_, LB_SETCURSEL, static_cast<WPARAM>(index), 0); }

}  // namespace forms
