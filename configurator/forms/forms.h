// The configurator's control layer: a form, its page control with tabs, and thin classes over
// the Win32 controls it needs, with the event behaviour the form relies on:
//   - TCheckBox::SetChecked stores the state and fires OnClick every time;
//   - TRadioButton::SetChecked fires OnClick only when it makes the button checked, and then
//     unchecks, without events, every other checked radio button of the same parent with the
//     same non-zero group index;
//   - TTrackBar::SetValue clamps into MinValue..MaxValue and fires OnChange only when the held
//     value changes; SetMinValue and SetMaxValue clamp the held value silently;
//   - TComboBox::SetItemIndex shows that item and fires OnChange when the shown text changes.
// A user's click or key goes through the same setters. Every control draws itself in the skin of
// skin.h; keyboard use (Tab order, Space, Enter, arrows, Alt+F4) is that of Windows.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace forms {

class TControl;
using TNotifyEvent = std::function<void(TControl* sender)>;

// Registers the window classes of the layer and initialises the common controls; once.
void InitializeLayer();

class TControl {
 public:
  TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl();

  HWND Handle() const { return handle_; }
  TControl* Parent() const { return parent_; }
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // The window of this control as a parent for children (the form's and pages' client areas).
  virtual HWND ClientHandle() const { return handle_; }

  // Notifications that the parent window passes on to the child control they concern.
  virtual void Command(WORD /*code*/) {}
  virtual void DrawItem(const DRAWITEMSTRUCT& /*item*/) {}
  virtual void Scroll() {}
  virtual LRESULT Notify(NMHDR* /*header*/) { return 0; }
  // Messages of the windows whose class is one of the layer's own.
  virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);

  static TControl* FromHandle(HWND window);

 protected:
  // Creates the window with this object attached. Layer classes get the object through
  // WM_NCCREATE; system controls through their user data.
  void CreateWindowFor(const char* className, const char* caption, DWORD style, DWORD exStyle, TControl* parent, int x,
                       int y, int width, int height, int id = 0);
  // Handles the messages that children send to their container.
  bool ContainerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  HWND handle_ = nullptr;
  TControl* parent_ = nullptr;

 private:
  friend void SetHandle(TControl* control, HWND window);
};

// A container of the layer's own class: the client of a tab, a group box.
class TPanel : public TControl {
 public:
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Paints this panel's background as it lies behind `child` into the child's DC.
  void PaintBackgroundFor(HDC dc, HWND child);

 protected:
  virtual void Paint(HDC dc, const RECT& client);
  void FrameListBoxes(HDC dc);
};

class TForm : public TPanel {
 public:
  using TCloseEvent = std::function<void(TControl* sender)>;
  // A top-level window with a skinned frame: caption bar with a minimise button only, fixed
  // size, client area width x height at the centre of the desktop.
  void Create(const char* caption, int clientWidth, int clientHeight, HICON icon);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Runs the message loop until the form is destroyed; keyboard navigation included.
  int Run();
  // One message the way Run handles it (tests feed keys through this).
  void HandleMessage(MSG& message);
  // Closes the form as the system would (OnClose, then the window is destroyed).
  void Close();

  TCloseEvent OnClose;
  bool closed = false;

 protected:
  void Paint(HDC dc, const RECT& client) override;

 private:
  void PaintFrame();
  RECT MinimiseBox() const;
  bool minimiseHot_ = false;
  HWND lastFocus_ = nullptr;
};

class TPageControl;

class TTabSheet : public TPanel {
 public:
  void Create(TPageControl* owner, const char* caption);
  TPageControl* owner = nullptr;

 protected:
  void Paint(HDC dc, const RECT& client) override;
};

class TPageControl : public TControl {
 public:
  void Create(TControl* parent, int x, int y, int width, int height, int tabHeight);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void AddPage(TTabSheet* page);
  void SetActivePage(TTabSheet* page);
  TTabSheet* ActivePage() const { return active_; }
  int PageIndex(const TTabSheet* page) const;
  const std::vector<TTabSheet*>& Pages() const { return pages_; }
  RECT PageRect() const;  // where the sheets lie, in this control's client coordinates
  RECT TabRect(int index) const;
  HWND StripHandle() const { return strip_; }  // the strip of tabs, which takes the focus

 private:
  void Paint(HDC dc);
  HWND strip_ = nullptr;
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
  int tabHeight_ = 30;
};

class TGroupBox : public TPanel {
 public:
  void Create(TControl* parent, const char* caption, int x, int y, int width, int height);

 protected:
  void Paint(HDC dc, const RECT& client) override;
};

class TLabel : public TControl {
 public:
  void Create(TControl* parent, const char* caption, int x, int y, int width, int height, UINT alignment = DT_LEFT);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  HFONT font = nullptr;
  COLORREF colour = 0xFFFFFFFF;  // none: the skin's text colour

 protected:
  UINT alignment_ = DT_LEFT;
};

// A link: hand cursor, underlined, blue, brighter while the mouse is on it; Space and Enter
// open it too when it has the focus.
class TLinkLabel : public TLabel {
 public:
  void Create(TControl* parent, const char* caption, int x, int y, int width, int height);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Click();
  TNotifyEvent OnClick;

 private:
  bool active_ = false;
};

class TImage : public TControl {
 public:
  // Shows the bitmap resource `resourceName` at its own size.
  void Create(TControl* parent, const char* resourceName, int x, int y, int width, int height);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  HBITMAP bitmap = nullptr;
};

class TButton : public TControl {
 public:
  void Create(TControl* parent, const char* caption, int x, int y, int width, int height, int id = 0);
  void Command(WORD code) override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;
  void Click();
  TNotifyEvent OnClick;
  bool hot = false;  // the mouse is on the button
};

class TCheckBox : public TControl {
 public:
  void Create(TControl* parent, const char* caption, int x, int y, int width, int height);
  void Command(WORD code) override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  TNotifyEvent OnClick;

 protected:
  bool checked_ = false;
};

class TRadioButton : public TCheckBox {
 public:
  void Create(TControl* parent, const char* caption, int x, int y, int width, int height, int groupIndex);
  void Command(WORD code) override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;
  void SetChecked(bool checked);
  int groupIndex = 0;
};

class TTrackBar : public TControl {
 public:
  void Create(TControl* parent, int x, int y, int width, int height, int minValue, int maxValue, int value);
  void Scroll() override;
  LRESULT Notify(NMHDR* header) override;
  int Value() const { return value_; }
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  void SetValue(int value);
  void SetMinValue(int minValue);
  void SetMaxValue(int maxValue);
  TNotifyEvent OnChange;

 private:
  void Clamp();
  void Sync();
  int min_ = 0, max_ = 10, value_ = 0;
};

class TComboBox : public TControl {
 public:
  // A fixed drop-down list showing `dropDownLines` lines when open.
  void Create(TControl* parent, int x, int y, int width, int dropDownLines);
  void Command(WORD code) override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;
  void AddItem(const std::string& text);
  void Clear();
  int Count() const;
  std::string Item(int index) const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  std::string Text() const { return shownText_; }
  TNotifyEvent OnChange;

 private:
  void Changed();
  std::string shownText_;
};

class TListBox : public TControl {
 public:
  void Create(TControl* parent, int x, int y, int width, int height);
  void Command(WORD code) override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;
  void AddItem(const std::string& text);
  void InsertItem(int index, const std::string& text);
  void DeleteItem(int index);
  int Count() const;
  std::string Item(int index) const;
  int ItemIndex() const;
  void SetItemIndex(int index);
};

// The system's colour dialog with the caption of the form's dialog.
class TColorDialog {
 public:
  std::string caption = "Set color";
  COLORREF color = 0;  // the class library's colour value: red in bits 0-7, blue in 16-23
  // Shows the dialog; true when the user confirmed (then `color` holds the choice).
  bool Execute(HWND owner);
};

// The system's open dialog: one existing file.
class TOpenDialog {
 public:
  std::string title = "Open file";
  // Filter pairs separated by '|', as the form gives them.
  std::string filter;
  int filterIndex = 1;
  std::string fileName;
  // Shows the dialog; true with `fileName` set when a file was chosen.
  bool Execute(HWND owner);
};

}  // namespace forms
