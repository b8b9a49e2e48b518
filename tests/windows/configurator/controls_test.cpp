// The control layer's event rules, on controls of a form of their own.
#include <gtest/gtest.h>

#include "forms.h"
#include "message_pump.h"

#include <commctrl.h>

namespace {

// Each test gets a fresh form holding one page control with one tab sheet, and the sheet is the
// parent of the controls under test. SetUp creates them in this order because each one is passed
// as the next one's parent.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.Create("controls", 300, 200, nullptr);
    page.Create(&form, 0, 0, 300, 200, 30);
    sheet.Create(&page, "Page");
  }
  forms::TForm form;
  forms::TPageControl page;
  forms::TTabSheet sheet;
};

// SetChecked raises OnClick on every call, even when the state does not change. So false, true and
// true each fire, and the system click toggles true to false and fires once more, which gives four
// entries.
TEST_F(ControlsTest, CheckBoxFiresOnEverySet) {
  forms::TCheckBox box;
  box.Create(&sheet, "box", 10, 10, 100, 20);
  std::vector<bool> clicks;
  box.OnClick = [&](forms::TControl*) { clicks.push_back(box.Checked()); };
  box.SetChecked(false);
  box.SetChecked(true);
  box.SetChecked(true);
  SendMessageA(box.Handle(), BM_CLICK, 0, 0);  // a user's click toggles
  EXPECT_EQ(clicks, (std::vector<bool>{false, true, true, false}));
}

// Radio buttons fire OnClick only on the change to checked. A button that a sibling unchecks, or
// one unchecked by SetChecked(false), fires nothing. A group is the set of buttons that share both
// parent and group index, so c (index 0) and other (another group box) keep their checks.
TEST_F(ControlsTest, RadioButtonFiresWhenCheckedAndUnchecksItsGroupSilently) {
  forms::TGroupBox first, second;
  first.Create(&sheet, "first", 0, 0, 140, 100);
  second.Create(&sheet, "second", 150, 0, 140, 100);
  forms::TRadioButton a, b, c, other;
  a.Create(&first, "a", 5, 20, 100, 20, 1);
  b.Create(&first, "b", 5, 45, 100, 20, 1);
  c.Create(&first, "c", 5, 70, 100, 20, 0);  // group index 0: no group
  other.Create(&second, "other", 5, 20, 100, 20, 1);
  int aClicks = 0, bClicks = 0;
  a.OnClick = [&](forms::TControl*) { ++aClicks; };
  b.OnClick = [&](forms::TControl*) { ++bClicks; };
  other.SetChecked(true);
  c.SetChecked(true);
  a.SetChecked(true);
  // A second check of a button that is already checked fires no event, so aClicks stays 1.
  a.SetChecked(true);
  EXPECT_EQ(aClicks, 1);
  b.SetChecked(true);
  EXPECT_EQ(bClicks, 1);
  EXPECT_FALSE(a.Checked());
  EXPECT_EQ(aClicks, 1);  // unchecked without an event
  EXPECT_TRUE(c.Checked());
  EXPECT_TRUE(other.Checked());  // another parent
  b.SetChecked(false);
  EXPECT_EQ(bClicks, 1);
  // The system click takes the same path as SetChecked and fires once.
  SendMessageA(a.Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(a.Checked());
  EXPECT_EQ(aClicks, 2);
}

// The key messages go straight to the form's HandleMessage. The form is shown and the button
// focused first, because the test checks where focus lands.
TEST_F(ControlsTest, ArrowsMoveThroughARadioGroupAndCheck) {
  forms::TRadioButton a, b, c;
  a.Create(&sheet, "a", 5, 20, 100, 20, 1);
  b.Create(&sheet, "b", 5, 45, 100, 20, 1);
  c.Create(&sheet, "c", 5, 70, 100, 20, 1);
  a.SetChecked(true);
  page.SetActivePage(&sheet);
  ShowWindow(form.Handle(), SW_SHOW);
  SetFocus(a.Handle());
  MSG down{a.Handle(), WM_KEYDOWN, VK_DOWN, 0, 0, {}};
  form.HandleMessage(down);
  EXPECT_TRUE(b.Checked());
  EXPECT_FALSE(a.Checked());
  EXPECT_EQ(GetFocus(), b.Handle());
  MSG up{b.Handle(), WM_KEYDOWN, VK_UP, 0, 0, {}};
  form.HandleMessage(up);
  // From b, one up reaches a, and a second up wraps to c, the group's last button.
  form.HandleMessage(up);  // wraps round to the last
  EXPECT_TRUE(c.Checked());
  ShowWindow(form.Handle(), SW_HIDE);
}

// The bar starts with range 0 to 75 and value 50. Max 70 and min 5 leave 50 alone, and
// SetValue(50) changes nothing. 90 clamps to 70 and fires. 80 clamps to 70 again, which is no
// change and no event. -3 clamps to 5 and fires. Raising the minimum to 20 moves the value with no
// event, so the list holds 70 and 5.
TEST_F(ControlsTest, TrackBarClampsAndFiresOnlyOnAChange) {
  forms::TTrackBar bar;
  bar.Create(&sheet, 10, 10, 200, 30, 0, 75, 50);
  std::vector<int> changes;
  bar.OnChange = [&](forms::TControl*) { changes.push_back(bar.Value()); };
  bar.SetMaxValue(70);
  bar.SetMinValue(5);
  bar.SetValue(50);
  bar.SetValue(90);
  bar.SetValue(80);
  bar.SetValue(-3);
  bar.SetMinValue(20);  // clamps silently
  EXPECT_EQ(bar.Value(), 20);
  EXPECT_EQ(changes, (std::vector<int>{70, 5}));
  // The user's move arrives as the control's scroll message.
  SendMessageA(bar.Handle(), TBM_SETPOS, TRUE, 33);
  // The scroll notification goes to the bar's parent sheet, which reads the native position, 33,
  // and fires OnChange.
  SendMessageA(sheet.Handle(), WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(bar.Handle()));
  EXPECT_EQ(changes.back(), 33);
  // The clamped minimum also reaches the native control.
  EXPECT_EQ(SendMessageA(bar.Handle(), TBM_GETRANGEMIN, 0, 0), 20);
}

// Events follow the shown text, not the index. The second SetItemIndex(0) and the move from item 1
// to item 2, both "two", fire nothing, while -1 clears the text to "" and fires.
TEST_F(ControlsTest, ComboFiresWhenTheShownTextChanges) {
  forms::TComboBox combo;
  combo.Create(&sheet, 10, 10, 150, 8);
  std::vector<std::string> changes;
  combo.OnChange = [&](forms::TControl*) { changes.push_back(combo.Text()); };
  combo.AddItem("one");
  combo.AddItem("two");
  combo.AddItem("two");
  combo.SetItemIndex(0);
  combo.SetItemIndex(0);
  combo.SetItemIndex(1);
  combo.SetItemIndex(2);  // the same text
  combo.SetItemIndex(-1);
  EXPECT_EQ(changes, (std::vector<std::string>{"one", "two", ""}));
}

TEST_F(ControlsTest, ListBoxInsertsDeletesAndSelects) {
  forms::TListBox list;
  list.Create(&sheet, 10, 10, 150, 100);
  list.AddItem("a");
  list.AddItem("c");
  // Inserting at index 1 shifts "c" to index 2. A new list has no selection, so its index is -1.
  list.InsertItem(1, "b");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(1), "b");
  EXPECT_EQ(list.ItemIndex(), -1);
  list.SetItemIndex(2);
  EXPECT_EQ(list.ItemIndex(), 2);
  list.DeleteItem(0);
  EXPECT_EQ(list.Item(0), "b");
}

TEST_F(ControlsTest, EnterPressesTheFocusedButtonEscapeCancelsAltF4Closes) {
  forms::TButton button;
  button.Create(&sheet, "press", 10, 10, 80, 25);
  int pressed = 0, closes = 0;
  button.OnClick = [&](forms::TControl*) { ++pressed; };
  form.OnClose = [&](forms::TControl*) { ++closes; };
  page.SetActivePage(&sheet);
  ShowWindow(form.Handle(), SW_SHOW);
  SetFocus(button.Handle());
  MSG enter{button.Handle(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  // Enter clicks the focused button.
  form.HandleMessage(enter);
  EXPECT_EQ(pressed, 1);
  // Escape presses the form's Cancel button, as in every dialog.
  forms::TButton cancel;
  // The button is created on the form itself with the IDCANCEL id. Pressed staying at 1 below
  // shows that Escape did not click the focused button.
  cancel.Create(&form, "Cancel", 100, 170, 80, 25, IDCANCEL);
  int cancelled = 0;
  cancel.OnClick = [&](forms::TControl*) { ++cancelled; };
  MSG escape{button.Handle(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  form.HandleMessage(escape);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(pressed, 1);
  // Bit 29 of lParam is the context code that marks the Alt key as held down.
  MSG altF4{button.Handle(), WM_SYSKEYDOWN, VK_F4, 0x20000000, 0, {}};
  form.HandleMessage(altF4);
  EXPECT_EQ(closes, 1);
  // The close runs OnClose once and destroys the form's window.
  EXPECT_FALSE(IsWindow(form.Handle()));
  DropQuitMessages();
}

}  // namespace
