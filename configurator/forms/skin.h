// The configurator's look: the saver's dark panels and amber accent, and the painting helpers
// every skinned control of the layer shares.
#pragma once
#include <windows.h>

namespace forms::skin {

inline constexpr COLORREF kFormBack = RGB(12, 16, 26);  // around the pages
inline constexpr COLORREF kPageTop = RGB(26, 34, 52);   // the panel gradient of the help picture
inline constexpr COLORREF kPageBottom = RGB(10, 13, 21);
inline constexpr COLORREF kPageBack = RGB(19, 25, 38);  // flat fill of pages and group boxes
inline constexpr COLORREF kFrame = RGB(58, 70, 94);     // panel and control borders
inline constexpr COLORREF kText = RGB(224, 228, 236);
inline constexpr COLORREF kTextDim = RGB(150, 160, 178);
inline constexpr COLORREF kTextDisabled = RGB(86, 94, 110);
inline constexpr COLORREF kAccent = RGB(232, 196, 64);  // the clock's amber
inline constexpr COLORREF kAccentDark = RGB(128, 104, 36);
inline constexpr COLORREF kFieldBack = RGB(8, 11, 18);  // lists, combo fields, bar channels
inline constexpr COLORREF kButtonTop = RGB(50, 62, 86);
inline constexpr COLORREF kButtonBottom = RGB(30, 38, 56);
inline constexpr COLORREF kButtonHot = RGB(66, 80, 108);
inline constexpr COLORREF kLink = RGB(120, 170, 255);
inline constexpr COLORREF kLinkActive = RGB(70, 130, 255);
inline constexpr COLORREF kSelection = RGB(92, 76, 26);

// The shared GDI objects (made once, kept to the end of the program).
HFONT Font();
HFONT BoldFont();
HFONT UnderlinedFont();
HFONT TitleFont();
HBRUSH PageBrush();
HBRUSH FieldBrush();
HBRUSH FormBrush();

void Fill(HDC dc, const RECT& rect, COLORREF colour);
void Frame(HDC dc, const RECT& rect, COLORREF colour);
void VerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);
void RoundedBox(HDC dc, const RECT& rect, COLORREF fill, COLORREF border, int radius);
// The visible focus mark: an amber ring just inside `rect`.
void FocusRing(HDC dc, const RECT& rect);
// Text in `rect` with DrawText flags, transparent background.
void Text(HDC dc, const char* text, RECT rect, COLORREF colour, UINT flags, HFONT font = nullptr);

}  // namespace forms::skin
