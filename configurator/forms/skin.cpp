/*
 * Supplies the fonts, brushes and drawing helpers that every control paints with. Each font and
 * brush is created on its first call, kept in a function-local static and handed out from then on
 * without being freed here. The helpers draw straight into a given DC and put back any colour,
 * mode, font, pen or brush they change.
 */
#include "skin.h"

namespace forms::skin {
namespace {
HFONT MakeFont(const char* face, int height, int weight, bool underline) {
  // A negative height requests that character height in logical units.
  return CreateFontA(height, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}
}  // namespace

// The form's font is "MS Sans Serif", height -11, as the form resource gives it.
HFONT Font() {
  static HFONT font = MakeFont("MS Sans Serif", -11, FW_NORMAL, false);
  return font;
}
HFONT BoldFont() {
  static HFONT font = MakeFont("MS Sans Serif", -11, FW_BOLD, false);
  return font;
}
HFONT UnderlinedFont() {
  static HFONT font = MakeFont("MS Sans Serif", -11, FW_NORMAL, true);
  return font;
}
HFONT TitleFont() {
  static HFONT font = MakeFont("Tahoma", -15, FW_BOLD, false);
  return font;
}
HBRUSH PageBrush() {
  static HBRUSH brush = CreateSolidBrush(kPageBack);
  return brush;
}
HBRUSH FieldBrush() {
  static HBRUSH brush = CreateSolidBrush(kFieldBack);
  return brush;
}
HBRUSH FormBrush() {
  static HBRUSH brush = CreateSolidBrush(kFormBack);
  return brush;
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  const COLORREF old = SetBkColor(dc, colour);
  // ETO_OPAQUE with no text fills the rectangle in the background colour, so no brush is needed.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

void Frame(HDC dc, const RECT& rect, COLORREF colour) {
  Fill(dc, {rect.left, rect.top, rect.right, rect.top + 1}, colour);
  Fill(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
  Fill(dc, {rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
  Fill(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void VerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
  const int height = rect.bottom - rect.top;
  if (height <= 0) return;
  for (int y = 0; y < height; ++y) {
    // t runs from 0 on the top row to 256 on the bottom row. With a height of 3, the rows get the
    // top colour, the midpoint and the bottom colour; a one-row gradient uses only the top colour.
    const int t = height > 1 ? y * 256 / (height - 1) : 0;
    auto mix = [t](int a, int b) { return a + (b - a) * t / 256; };
    const COLORREF colour = RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
                                mix(GetBValue(top), GetBValue(bottom)));
    Fill(dc, {rect.left, rect.top + y, rect.right, rect.top + y + 1}, colour);
  }
}

void RoundedBox(HDC dc, const RECT& rect, COLORREF fill, COLORREF border, int radius) {
  // The brush and pen are made for each call and deleted only after the old ones are selected
  // back.
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, border);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, radius, radius);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void FocusRing(HDC dc, const RECT& rect) {
  HPEN pen = CreatePen(PS_DOT, 1, kAccent);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // A null brush and transparent mode leave the inside and the gaps between the dots untouched.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void Text(HDC dc, const char* text, RECT rect, COLORREF colour, UINT flags, HFONT font) {
  HGDIOBJ oldFont = SelectObject(dc, font ? font : Font());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, colour);
  // DT_NOPREFIX shows & literally, and rect is a copy, so flags that alter it never reach the
  // caller.
  DrawTextA(dc, text, -1, &rect, flags | DT_NOPREFIX);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

}  // namespace forms::skin
