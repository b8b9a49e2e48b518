// The horizontal track bar: a Win32 trackbar, custom-drawn, whose value the layer keeps.
#include "forms.h"

#include <commctrl.h>
#include "layer_internal.h"
#include "skin.h"

namespace forms {

// The range and value are stored before the window exists, so the Sync call below, which does
// nothing until handle_ is set, can push all three once the control is made.
void TTrackBar::Create(TControl* parent, int x, int y, int width, int height, int minValue, int maxValue, int value) {
  min_ = minValue;
  max_ = maxValue;
  value_ = value;
  CreateWindowFor(TRACKBAR_CLASSA, "", WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS | TBS_BOTH, 0, parent, x, y,
                  width, height);
  SendMessageA(handle_, TBM_SETTHUMBLENGTH, 18, 0);
  Sync();
}

// Page size depends on the span: 0..100 pages by 10, 0..20 by 5. The range messages pass FALSE so
// they do not redraw. TBM_SETPOS redraws, and the invalidate repaints the custom-drawn channel
// fill.
void TTrackBar::Sync() {
  if (handle_ == nullptr) return;
  SendMessageA(handle_, TBM_SETRANGEMIN, FALSE, min_);
  SendMessageA(handle_, TBM_SETRANGEMAX, FALSE, max_);
  SendMessageA(handle_, TBM_SETPAGESIZE, 0, (max_ - min_) >= 50 ? 10 : 5);
  SendMessageA(handle_, TBM_SETPOS, TRUE, value_);
  InvalidateRect(handle_, nullptr, TRUE);
}

// Used after a bound moves. It never fires OnChange. If min_ exceeds max_, the value ends at max_.
void TTrackBar::Clamp() {
  if (value_ > max_)
    value_ = max_;
  else if (value_ < min_)
    value_ = min_;
}

// With a range of 0..10, SetValue(15) stores 10. An unchanged value still re-syncs the control's
// thumb but does not fire OnChange.
void TTrackBar::SetValue(int value) {
  if (value > max_)
    value = max_;
  else if (value < min_)
    value = min_;
  if (value == value_) {
    Sync();
    return;
  }
  value_ = value;
  Sync();
  if (OnChange) OnChange(this);
}

void TTrackBar::SetMinValue(int minValue) {
  min_ = minValue;
  Clamp();
  Sync();
}

void TTrackBar::SetMaxValue(int maxValue) {
  max_ = maxValue;
  Clamp();
  Sync();
}

// Routing the control's position through SetValue clamps it, and OnChange fires only on a real
// change.
void TTrackBar::Scroll() { SetValue(static_cast<int>(SendMessageA(handle_, TBM_GETPOS, 0, 0))); }

LRESULT TTrackBar::Notify(NMHDR* header) {
  if (header->code != NM_CUSTOMDRAW) return 0;
  auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(header);
  const bool enabled = Enabled();
  switch (draw->dwDrawStage) {
    case CDDS_PREPAINT:
      // Asks for a notice per part (channel, thumb) and one after painting, for the focus ring.
      return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT: {
      HDC dc = draw->hdc;
      // The channel is narrowed to a 6-pixel band around its middle and filled from its left edge
      // to the thumb's centre. A thumb at 40..58 fills up to x = 49.
      if (draw->dwItemSpec == TBCD_CHANNEL) {
        RECT channel = draw->rc;
        const int middle = (channel.top + channel.bottom) / 2;
        channel.top = middle - 3;
        channel.bottom = middle + 3;
        skin::RoundedBox(dc, channel, skin::kFieldBack, skin::kFrame, 6);
        RECT thumb{};
        SendMessageA(handle_, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        RECT filled{channel.left + 1, channel.top + 1, (thumb.left + thumb.right) / 2, channel.bottom - 1};
        if (filled.right > filled.left) skin::Fill(dc, filled, enabled ? skin::kAccentDark : RGB(44, 52, 66));
        return CDRF_SKIPDEFAULT;
      }
      // An amber rounded thumb with a 2-pixel grip at its centre, inset 4 pixels from the top and
      // bottom.
      if (draw->dwItemSpec == TBCD_THUMB) {
        RECT thumb = draw->rc;
        skin::RoundedBox(dc, thumb, enabled ? skin::kAccent : RGB(70, 78, 94),
                         enabled ? RGB(255, 228, 140) : skin::kFrame, 6);
        const int middle = (thumb.left + thumb.right) / 2;
        skin::Fill(dc, {middle - 1, thumb.top + 4, middle + 1, thumb.bottom - 4},
                   enabled ? skin::kAccentDark : skin::kFrame);
        return CDRF_SKIPDEFAULT;
      }
      return CDRF_SKIPDEFAULT;  // no tick marks
    }
    case CDDS_POSTPAINT:
      // The ring goes around the whole client area, and only while the control has focus.
      if (GetFocus() == handle_) {
        RECT client;
        GetClientRect(handle_, &client);
        skin::FocusRing(draw->hdc, client);
      }
      return CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

}  // namespace forms
