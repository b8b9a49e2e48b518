// The main form: its controls and their places, the start-up in its 26 steps, and OK, Cancel,
// close and Preview.
#include <windows.h>
#include <shellapi.h>

#include <bass_audio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "skin.h"

DeviceEnumeration deviceCatalog;
SoundManager soundManager;

namespace {
// The default for the CreateCatalogDirect3D seam hands the catalog its own CreateDirect3D;
// FormCreate ignores the status it returns.
int32_t CreateDirect3DOfTheSystem(DeviceEnumeration& catalog) { return catalog.CreateDirect3D(); }
// The default EndProgram ends the process through the C run-time's exit, so nothing after an OK or
// Cancel click runs.
void ExitProgram(int status) { std::exit(status); }

// Both radio sets pass this same group number; each set has its own group box as parent.
constexpr int kRadioGroup = 1;
// Track bars start 4 to the left of this margin and are 8 wider than kPageWidth, so they run from
// x 12 to 363.
constexpr int kPageLeft = 16;
constexpr int kPageWidth = 343;  // controls span the sheet with a margin of 16 on each side
}  // namespace

// Both seams are set during static initialisation. A replacement must be in place before
// CreateForm for the catalog, and before OK or Cancel for the exit.
int32_t (*CreateCatalogDirect3D)(DeviceEnumeration& catalog) = CreateDirect3DOfTheSystem;
void (*EndProgram)(int status) = ExitProgram;

// FormClose also frees the list. FreePlaylist leaves playlistHead null, so a second call does
// nothing.
TZentraApp::~TZentraApp() { FreePlaylist(); }

// Creates the window and every control with its parent and rectangle, and sets dialog options. No
// stored value is shown here; FormCreate fills the controls after BindEvents.
void TZentraApp::CreateControls() {
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
  // This comes first because every control below has this form, or one of its children, as parent.
  Create(kFormCaption, kFormClientWidth, kFormClientHeight, icon);

  PageControl1.Create(this, 0, 0, 377, 321, 30);
  // Sheets are added in this order, so p1 is the first tab; FormCreate step 1 makes it active.
  p1.Create(&PageControl1, "Cars");
  p2.Create(&PageControl1, "Camera");
  p3.Create(&PageControl1, "Graphics");
  p4.Create(&PageControl1, "Miscellaneous");
  p5.Create(&PageControl1, "Music");
  spSkinTabSheet2.Create(&PageControl1, "About");

  // "Cars"
  spSkinStdLabel1.Create(&p1, "Car", kPageLeft, 16, 200, 16);
  spSkinComboBox1.Create(&p1, kPageLeft, 34, kPageWidth, 13);
  Button3.Create(&p1, "Body Paint", kPageLeft, 82, 164, 25);
  // Right-aligned: it starts at 16 + 343 − 164 = 195, so its right edge meets the others at 359.
  Button4.Create(&p1, "Windows Paint", kPageLeft + kPageWidth - 164, 82, 164, 25);
  Label2.Create(&p1, "Windows Transparency", kPageLeft, 136, kPageWidth, 16);
  // LoadCarList sets the value to 255 minus the car's Transp, so this 20..235 range stands for
  // Transp 235..20; a Transp of 55 shows as 200.
  TrackBar1.Create(&p1, kPageLeft - 4, 156, kPageWidth + 8, 30, 20, 235, 50);

  // "Camera"
  spSkinGroupBox1.Create(&p2, "Type", kPageLeft, 10, kPageWidth, 82);
  RadioButton1.Create(&spSkinGroupBox1, "Changeable", 16, 24, 150, 20, kRadioGroup);
  RadioButton2.Create(&spSkinGroupBox1, "Clockwise", 180, 24, 150, 20, kRadioGroup);
  RadioButton3.Create(&spSkinGroupBox1, "AntiClockwise", 16, 52, 150, 20, kRadioGroup);
  RadioButton4.Create(&spSkinGroupBox1, "Static", 180, 52, 150, 20, kRadioGroup);
  Label3.Create(&p2, "Speed", kPageLeft, 104, kPageWidth, 16);
  // Created as 0..75. FormCreate narrows it to 5..70, the range LoadSettings accepts for CamSpeed,
  // before setting the value.
  TrackBar2.Create(&p2, kPageLeft - 4, 122, kPageWidth + 8, 30, 0, 75, 50);
  Label4.Create(&p2, "Distance", kPageLeft, 160, kPageWidth, 16);
  TrackBar3.Create(&p2, kPageLeft - 4, 178, kPageWidth + 8, 30, 50, 75, 50);
  Label5.Create(&p2, "Height", kPageLeft, 216, kPageWidth, 16);
  // 17..32 is the same range LoadSettings accepts for CamHeight; FormCreate only sets the maximum
  // again.
  TrackBar4.Create(&p2, kPageLeft - 4, 234, kPageWidth + 8, 30, 17, 32, 32);

  // "Graphics"
  CheckBox3.Create(&p3, "Use Desktop Settings", kPageLeft, 14, 250, 20);
  Label7.Create(&p3, "Mode", kPageLeft, 46, 200, 16);
  ComboBox2.Create(&p3, kPageLeft, 64, kPageWidth, 8);
  spSkinStdLabel2.Create(&p3, "Gamma Control:", kPageLeft, 104, 200, 16);
  // Right-aligned at 16 + 343 − 80 = 279; FormCreate writes the gamma bar's value here.
  Label10.Create(&p3, "100%", kPageLeft + kPageWidth - 80, 104, 80, 16, DT_RIGHT);
  TrackBar6.Create(&p3, kPageLeft - 4, 122, kPageWidth + 8, 30, 10, 200, 50);
  spSkinStdLabel3.Create(&p3, "Fullscreen Antialiasing", kPageLeft, 164, 250, 16);
  ComboBox3.Create(&p3, kPageLeft, 182, kPageWidth, 8);
  CheckBox4.Create(&p3, "VSYNC", kPageLeft, 222, 150, 20);
  // Created hidden, yet FormCreate step 23 still sets its check from VSYNC.
  CheckBox4.SetVisible(false);

  // "Miscellaneous"
  spSkinGroupBox2.Create(&p4, "Time", kPageLeft, 10, kPageWidth, 84);
  CheckBox5.Create(&spSkinGroupBox2, "Show Time", 16, 24, 150, 20);
  RadioButton5.Create(&spSkinGroupBox2, "24h Style", 16, 52, 150, 20, kRadioGroup);
  RadioButton6.Create(&spSkinGroupBox2, "12h Style", 180, 52, 150, 20, kRadioGroup);
  // Indented to x 32, which lines these boxes up with Show Time: 16 inside a group box that sits
  // at 16.
  CheckBox6.Create(&p4, "Exit on Mouse Move", kPageLeft + 16, 108, 250, 20);
  CheckBox7.Create(&p4, "Show FPS", kPageLeft + 16, 136, 250, 20);
  CheckBox8.Create(&p4, "Show Help", kPageLeft + 16, 164, 250, 20);

  // "Music"
  CheckBox1.Create(&p5, "Enable Music", kPageLeft, 10, 200, 20);
  Label6.Create(&p5, "Master Volume", kPageLeft, 38, kPageWidth, 16);
  // FormCreate sets the stored volume first and then reapplies these bounds.
  TrackBar5.Create(&p5, kPageLeft - 4, 56, kPageWidth + 8, 30, 1, 100, 10);
  spSkinGroupBox3.Create(&p5, "PlayList", kPageLeft, 94, kPageWidth, 188);
  // Its rows stay index-aligned with the playlistHead nodes; the playlist handlers use a row index
  // as a node position.
  RichEdit1.Create(&spSkinGroupBox3, 12, 22, 236, 128);
  // The button column sits right of the list box, which ends at 12 + 236 = 248. Buttons are 27
  // apart.
  const int column = 258, buttonWidth = 73;
  Button5.Create(&spSkinGroupBox3, "Add", column, 22, buttonWidth, 22);
  Button6.Create(&spSkinGroupBox3, "Delete", column, 49, buttonWidth, 22);
  BitBtn1.Create(&spSkinGroupBox3, "Play", column, 76, buttonWidth, 22);
  Button11.Create(&spSkinGroupBox3, "Stop", column, 103, buttonWidth, 22);
  Button10.Create(&spSkinGroupBox3, "Save", column, 130, buttonWidth, 22);
  CheckBox2.Create(&spSkinGroupBox3, "Random", 12, 158, 150, 20);

  // "About": the picture at the left edge, a little above the sheet's top so that its title
  // and its foot both show.
  Image1.Create(&spSkinTabSheet2, "ABOUT", 0, -20, 169, 329);
  spSkinStdLabel8.Create(&spSkinTabSheet2, "Orvanta 3D Halden v2.30", 185, 36, 180, 22);
  spSkinStdLabel8.font = forms::skin::TitleFont();
  spSkinStdLabel8.colour = forms::skin::kAccent;
  spSkinStdLabel4.Create(&spSkinTabSheet2, "Web Site:", 185, 92, 170, 16);
  spSkinLinkLabel1.Create(&spSkinTabSheet2, kWebSiteText, 185, 110, 170, 16);
  spSkinStdLabel5.Create(&spSkinTabSheet2, "E-Mail:", 185, 144, 170, 16);
  spSkinLinkLabel2.Create(&spSkinTabSheet2, kMailText, 185, 162, 170, 16);
  // The chained assignment gives both captions the dim colour.
  spSkinStdLabel4.colour = spSkinStdLabel5.colour = forms::skin::kTextDim;

  // Below the tabs, and the bottom row.
  spSkinLinkLabel3.Create(this, kWebSiteText, (kFormClientWidth - 100) / 2, 330, 100, 16);
  Button1.Create(this, "OK", 4, 361, 97, 25, IDOK);
  // Preview is centred at (379 − 169) / 2 = 105. Cancel mirrors OK at 379 − 4 − 97 = 278.
  Button9.Create(this, "Preview", (kFormClientWidth - 169) / 2, 361, 169, 25);
  Button8.Create(this, "Cancel", kFormClientWidth - 4 - 97, 361, 97, 25, IDCANCEL);

  Color1.caption = "Set color";
  Color1.color = 0;
  OpenDialog1.title = "Open file";
  OpenDialog1.filter = kMusicFilter;
  // The index is 1-based in the Windows open dialog, so this picks the combined music filter.
  OpenDialog1.filterIndex = 1;
}

void TZentraApp::BindEvents() {
  // bind turns a member handler into a callable that captures this and the member pointer, so each
  // control event runs the handler on this form.
  auto bind = [this](void (TZentraApp::*handler)(TControl*)) {
    return [this, handler](TControl* sender) { (this->*handler)(sender); };
  };
  OnClose = bind(&TZentraApp::FormClose);
  spSkinLinkLabel3.OnClick = bind(&TZentraApp::spSkinLinkLabel3Click);
  Button1.OnClick = bind(&TZentraApp::Button1Click);
  Button9.OnClick = bind(&TZentraApp::Button9Click);
  Button8.OnClick = bind(&TZentraApp::Button8Click);
  spSkinComboBox1.OnChange = bind(&TZentraApp::spSkinComboBox1Change);
  Button3.OnClick = bind(&TZentraApp::Button3Click);
  Button4.OnClick = bind(&TZentraApp::Button4Click);
  TrackBar1.OnChange = bind(&TZentraApp::TrackBar1Change);
  RadioButton1.OnClick = bind(&TZentraApp::RadioButton1Click);
  RadioButton2.OnClick = bind(&TZentraApp::RadioButton2Click);
  RadioButton3.OnClick = bind(&TZentraApp::RadioButton3Click);
  RadioButton4.OnClick = bind(&TZentraApp::RadioButton4Click);
  TrackBar2.OnChange = bind(&TZentraApp::TrackBar2Change);
  TrackBar3.OnChange = bind(&TZentraApp::TrackBar3Change);
  TrackBar4.OnChange = bind(&TZentraApp::TrackBar4Change);
  CheckBox3.OnClick = bind(&TZentraApp::CheckBox3Click);
  ComboBox2.OnChange = bind(&TZentraApp::ComboBox2Change);
  TrackBar6.OnChange = bind(&TZentraApp::TrackBar6Change);
  ComboBox3.OnChange = bind(&TZentraApp::ComboBox3Change);
  CheckBox5.OnClick = bind(&TZentraApp::CheckBox5Click);
  RadioButton5.OnClick = bind(&TZentraApp::RadioButton5Click);
  RadioButton6.OnClick = bind(&TZentraApp::RadioButton6Click);
  CheckBox6.OnClick = bind(&TZentraApp::CheckBox6Click);
  CheckBox7.OnClick = bind(&TZentraApp::CheckBox7Click);
  CheckBox8.OnClick = bind(&TZentraApp::CheckBox8Click);
  CheckBox1.OnClick = bind(&TZentraApp::CheckBox1Click);
  TrackBar5.OnChange = bind(&TZentraApp::TrackBar5Change);
  Button5.OnClick = bind(&TZentraApp::Button5Click);
  Button6.OnClick = bind(&TZentraApp::Button6Click);
  BitBtn1.OnClick = bind(&TZentraApp::BitBtn1Click);
  Button11.OnClick = bind(&TZentraApp::Button11Click);
  Button10.OnClick = bind(&TZentraApp::Button10Click);
  CheckBox2.OnClick = bind(&TZentraApp::CheckBox2Click);
  spSkinLinkLabel1.OnClick = bind(&TZentraApp::spSkinLinkLabel1Click);
  spSkinLinkLabel2.OnClick = bind(&TZentraApp::spSkinLinkLabel2Click);
  // CheckBox4 ("VSYNC"), Color1Show, Color1Close and spSkinComboBox2Change are bound to nothing.
}

// Order matters. Controls must exist before handlers attach, and handlers attach before FormCreate
// fills the controls. Any change events those setters raise therefore arrive while FormReady is
// still 0.
void TZentraApp::CreateForm() {
  CreateControls();
  BindEvents();
  FormCreate(this);
}

void TZentraApp::FormCreate(TControl*) {
  TConfigSettings& s = ConfigSettings;
  PageControl1.SetActivePage(&p1);    // 1
  okPressed = 0;                      // 2
  LoadSettings();                     // 3
  LoadCarList();                      // 4
  // The snapshot is taken before step 17 rewrites the display fields, so a restore on close brings
  // back the values as read rather than the catalog's choice.
  settingsSnapshot = ConfigSettings;  // 5
  std::memcpy(carSnapshot, carRecords, sizeof(carSnapshot));
  CheckBox5.SetChecked(s.ShowTime != 0);         // 6
  RadioButton5.SetChecked(s.DigClock_24H != 0);  // 7
  RadioButton6.SetChecked(s.DigClock_24H != 1);
  CheckBox6.SetChecked(s.ExitOnMouseMove != 0);  // 8
  // Clock style can only be edited while Show Time is on.
  if (!CheckBox5.Checked()) {                    // 9
    RadioButton5.SetEnabled(false);
    RadioButton6.SetEnabled(false);
  }
  CheckBox7.SetChecked(s.ShowFPS != 0);  // 10
  CheckBox8.SetChecked(s.ShowHelp != 0);
  CheckBox1.SetChecked(s.Music != 0);
  CheckBox2.SetChecked(s.MusRand != 0);
  TrackBar5.SetValue(s.MusicVolume);  // 11
  TrackBar5.SetMaxValue(100);
  TrackBar5.SetMinValue(1);
  // With music off, the volume bar, its label, the list, Add, Delete and Random are greyed; Play,
  // Stop and Save stay enabled.
  if (s.Music == 0) {  // 12
    for (TControl* control :
         {static_cast<TControl*>(&TrackBar5), static_cast<TControl*>(&Label6), static_cast<TControl*>(&RichEdit1),
          static_cast<TControl*>(&Button5), static_cast<TControl*>(&Button6), static_cast<TControl*>(&CheckBox2)}) {
      control->SetEnabled(false);
    }
  }
  // Here the bounds go in before the values, the reverse of TrackBar5. TrackBar4 keeps its minimum
  // of 17 from creation.
  TrackBar4.SetMaxValue(32);  // 13
  TrackBar4.SetValue(s.CamHeight);
  TrackBar3.SetMaxValue(75);
  TrackBar3.SetMinValue(50);
  TrackBar3.SetValue(s.CamDistance);
  TrackBar2.SetMaxValue(70);
  TrackBar2.SetMinValue(5);
  TrackBar2.SetValue(s.CamSpeed);
  // Static disables speed, distance and height. Changeable, also used for any other value, keeps
  // speed and disables distance and height. Clockwise and AntiClockwise leave all three as
  // created.
  switch (s.CamType) {  // 14
    case 1:
      RadioButton2.SetChecked(true);
      break;
    case 2:
      RadioButton3.SetChecked(true);
      break;
    case 3:
      RadioButton4.SetChecked(true);
      EnableCameraControls(false, false);
      break;
    default:
      RadioButton1.SetChecked(true);
      EnableCameraControls(true, false);
      break;
  }
  // The status is ignored; step 16 runs whether or not Direct3D was created.
  CreateCatalogDirect3D(deviceCatalog);                                                                // 15
  // The catalog gets the stored mode and antialiasing. Step 17 copies its deviceSettings back, so
  // whatever it picked replaces the stored values.
  deviceCatalog.SelectDeviceSettings(static_cast<uint32_t>(s.Width), static_cast<uint32_t>(s.Height),  // 16
                                     static_cast<uint32_t>(s.BitCount), static_cast<uint32_t>(s.FSAA));
  const DeviceSettings& chosen = deviceCatalog.deviceSettings;  // 17
  s.Width = static_cast<int32_t>(chosen.width);
  s.Height = static_cast<int32_t>(chosen.height);
  s.BitCount = static_cast<int32_t>(BitCountOfFormat(chosen.backBufferFormat));
  s.FSAA = static_cast<int32_t>(chosen.multisampleType);

  // An out-of-range current adapter falls back to adapter 0.
  const uint32_t adapterIndex =
      deviceCatalog.currentAdapter < static_cast<uint32_t>(kMaxAdapters) ? deviceCatalog.currentAdapter : 0;
  const AdapterRecord& adapter = deviceCatalog.adapters[adapterIndex];
  char text[64];
  // Rows exist only for supported types, so a row number differs from j. If j = 0, 2 and 4 are
  // supported, the rows read None, 3 samples and 5 samples, and a current type at j = 4 becomes
  // row 2.
  int matching = -1, added = 0;  // 18
  for (int j = 0; j < kMultisampleTypeCount; ++j) {
    if (adapter.multisampleSupported[j] == 0) continue;
    if (j == 0)
      std::snprintf(text, sizeof(text), "None");
    else
      std::snprintf(text, sizeof(text), "%i samples", j + 1);
    ComboBox3.AddItem(text);
    if (kMultisampleTypes[j] == adapter.multisampleType && matching < 0) matching = added;
    ++added;
  }
  // Row 0 is used when the current type has no row; an empty list gets no selection.
  if (added > 0) ComboBox3.SetItemIndex(matching >= 0 ? matching : 0);
  // Each mode gets one row in order, so row j is modes[j] and currentMode can select its row
  // directly.
  for (uint32_t j = 0; j < adapter.modeCount && j < static_cast<uint32_t>(kMaxAdapterModes); ++j) {  // 19
    const ModeRecord& mode = adapter.modes[j];
    std::snprintf(text, sizeof(text), "%ld x %ld %s", static_cast<long>(mode.width), static_cast<long>(mode.height),
                  BitCountOfFormat(mode.format) == 32 ? "32 bits" : "16 bits");
    ComboBox2.AddItem(text);
  }
  if (adapter.modeCount > 0 && adapter.currentMode < adapter.modeCount) {
    ComboBox2.SetItemIndex(static_cast<int>(adapter.currentMode));
  }
  deviceCatalog.UpdateDeviceSettings();  // 20
  // Desktop settings grey the mode list and its label, and tick the box.
  if (s.UseDesktopSettings != 0) {       // 21
    ComboBox2.SetEnabled(false);
    Label7.SetEnabled(false);
    CheckBox3.SetChecked(true);
  }
  TrackBar6.SetMaxValue(200);  // 22
  TrackBar6.SetMinValue(10);
  TrackBar6.SetValue(s.GmCntrl);
  // The caption comes from the bar's value, not from s.GmCntrl; a value of 150 reads "150%".
  Label10.SetCaption(std::to_string(TrackBar6.Value()) + "%");
  CheckBox4.SetChecked(s.VSYNC != 0);  // 23
  LoadPlaylist();                      // 24
  soundManager.Init(nullptr);          // 25
  soundManager.SetVolume(static_cast<uint32_t>(s.MusicVolume));
  // Start-up is complete.
  FormReady = 1;  // 26
}

// OK flags the press so that a later FormClose keeps the edits, writes the store, then ends the
// process with status 0.
void TZentraApp::Button1Click(TControl*) {
  okPressed = 1;
  SaveSettings();
  EndProgram(0);
}

// Cancel writes nothing itself before ending the process.
void TZentraApp::Button8Click(TControl*) { EndProgram(0); }

// Without OK, the snapshots from step 5 replace the edits, and those restored values are still
// written. Closing therefore saves the values read at start-up, including defaults for any that
// were absent.
void TZentraApp::FormClose(TControl*) {
  if (okPressed == 0) {
    ConfigSettings = settingsSnapshot;
    std::memcpy(carRecords, carSnapshot, sizeof(carRecords));
  }
  SaveSettings();
  FreePlaylist();
}

// Preview stops the track, saves the current edits, and then starts the program from the install
// folder with "-s". The form stays open.
void TZentraApp::Button9Click(TControl*) {
  BASS_ChannelStop(currentStream);
  SaveSettings();
  ShellExecuteA(nullptr, "open", "Orvanta 3D Halden.exe", "-s", installFolder, SW_SHOWNORMAL);
}
