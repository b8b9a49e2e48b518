// Shared between the files of the layer only.
#pragma once
#include <windows.h>

namespace forms {
class TControl;

inline constexpr char kLayerClass[] = "HaldenFormsWindow";
inline constexpr char kLinkClass[] = "HaldenFormsLink";
inline constexpr int kItemHeight = 18;  // one line of a list or combo box

// Links a window and its control object both ways.
void AttachWindow(TControl* control, HWND window);
// Sets the control's handle (the control classes befriend no one else).
void SetHandle(TControl* control, HWND window);

}  // namespace forms
