// The system's colour and open dialogs, set up as the form's dialogs are.
#include "forms.h"

#include <commdlg.h>

#include <cstring>

namespace forms {
namespace {
// The dialog's title comes from lCustData, which Execute points at the caption; returning 0 leaves
// all other processing to the dialog.
UINT_PTR CALLBACK ColorHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* choose = reinterpret_cast<const CHOOSECOLORA*>(lParam);
    SetWindowTextA(dialog, reinterpret_cast<const char*>(choose->lCustData));
  }
  return 0;
}
}  // namespace

bool TColorDialog::Execute(HWND owner) {
  // Static, so the sixteen custom colours are kept across calls for the life of the process.
  static COLORREF customColours[16] = {};
  CHOOSECOLORA choose{};
  choose.lStructSize = sizeof(choose);
  choose.hwndOwner = owner;
  choose.rgbResult = color;
  choose.lpCustColors = customColours;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
  choose.lpfnHook = ColorHook;
  // The caption string lives through the modal call, which covers the whole time the hook needs
  // it.
  choose.lCustData = reinterpret_cast<LPARAM>(caption.c_str());
  // On cancel, `color` keeps the value it was given.
  if (!ChooseColorA(&choose)) return false;
  color = choose.rgbResult;
  return true;
}

bool TOpenDialog::Execute(HWND owner) {
  // The '|'-separated filter becomes the system's zero-separated list with two zeros at its end.
  std::string filters = filter;
  // For example, "Audio|*.mp3|All|*.*" becomes "Audio", "*.mp3", "All", "*.*", each followed by a
  // zero, then one more zero.
  for (char& c : filters)
    if (c == '|') c = '\0';
  filters.push_back('\0');
  filters.push_back('\0');
  char file[MAX_PATH] = "";
  OPENFILENAMEA open{};
  open.lStructSize = sizeof(open);
  open.hwndOwner = owner;
  open.lpstrFilter = filters.c_str();
  open.nFilterIndex = static_cast<DWORD>(filterIndex);
  open.lpstrFile = file;
  open.nMaxFile = sizeof(file);
  open.lpstrTitle = title.c_str();
  open.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!GetOpenFileNameA(&open)) return false;
  fileName = file;
  // The one-based filter index the user chose is kept, so the next call opens on it.
  filterIndex = static_cast<int>(open.nFilterIndex);
  return true;
}

}  // namespace forms
