// Shared between the files of the layer only.
#pragma once
#include <windows.h>

namespace forms {
class TControl;

inline constexpr char kLayerClass[] = "HaldenFormsWindow";
inline constexpr char kLinkClass[] = "HaldenFormsLink";
inline constexpr int kItemHeight = 18;  // one line of a list or combo box

// Paints what the control's parent panel shows behind the control into the control's DC, so
// that a control with a see-through background sits on its parent's gradient or fill.
void PaintParentBackground(TControl* control, HDC dc);

// Answers WM_PAINT: calls paint(dc, client) between BeginPaint and EndPaint.
template <typename Painter>
LRESULT PaintClient(HWND window, Painter paint) {
  PAINTSTRUCT paintStruct;
  HDC dc = BeginPaint(window, &paintStruct);
  RECT client;
  GetClientRect(window, &client);
  paint(dc, client);
  EndPaint(window, &paintStruct);
  return 0;
}

// Links a window and its control object both ways.
void AttachWindow(TControl* control, HWND window);
// Sets the control's handle (the control classes befriend no one else).
void SetHandle(TControl* control, HWND window);

}  // namespace forms
