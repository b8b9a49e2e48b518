// The form's start-up from the stored settings, and the handlers of the tabs, driven through
// the control layer the way the user's clicks and keys arrive.
#include "configurator_test_support.h"

#include <bass_audio.h>

#include <cstring>
#include <vector>

#include "message_pump.h"

namespace config_test {
namespace {

// A choice in a drop-down list as the user makes it: the list's selection, then its
// notification to the parent window.
void UserSelects(forms::TComboBox& combo, int index) {
  // CB_SETCURSEL sends no notification of its own. So the CBN_SELCHANGE that a user's choice
  // produces is sent by hand to the parent, carrying the combo's control id and handle.
  SendMessageA(combo.Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(GetParent(combo.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo.Handle()), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo.Handle()));
}

// A click on an owner-drawn button, box or radio button, through the system.
void UserClicks(forms::TControl& control) { SendMessageA(control.Handle(), BM_CLICK, 0, 0); }

// These are the nine music-tab controls whose enabled state follows the Music switch.
std::vector<forms::TControl*> MusicControls(TZentraApp& app) {
  return {&app.Label6,   &app.TrackBar5, &app.RichEdit1, &app.Button5,  &app.Button6,
          &app.Button11, &app.Button10,  &app.BitBtn1,   &app.CheckBox2};
}

// Each start-up case holds values to store under the given names before the form opens, an
// optional change to the scripted adapter, and checks to run on the opened form.
struct StartCase {
  const char* what;
  std::vector<std::pair<const char*, uint32_t>> stored;
  // Null keeps the default adapter unchanged.
  std::function<void(ScriptedAdapter&)> adapterSetup;
  std::function<void(TZentraApp&)> check;
};

class StartUpTest : public ConfiguratorTest {};

// Each case starts from Restart and the saved default adapter, so nothing carries over from one
// case to the next. Every case also expects a single FormReady, the first tab active and CheckBox4
// hidden.
TEST_F(StartUpTest, ControlsShowTheStoredSettings) {
  const StartCase cases[] = {
      {"clock off, exit on mouse move on",
       {{"ShowTime", 1}, {"ExitOnMouseMove", 2}},
       nullptr,
       [](TZentraApp& app) {
         // Here the stored value is the setting plus one: ShowTime 1 gives 0 and unchecks the
         // clock box, and ExitOnMouseMove 2 gives 1. With the clock off, both format buttons are
         // disabled but keep their checks.
         EXPECT_FALSE(app.CheckBox5.Checked());
         EXPECT_TRUE(app.CheckBox6.Checked());
         EXPECT_FALSE(app.RadioButton5.Enabled());
         EXPECT_FALSE(app.RadioButton6.Enabled());
         EXPECT_TRUE(app.RadioButton5.Checked());  // 24-hour clock, the default
         EXPECT_FALSE(app.RadioButton6.Checked());
         EXPECT_EQ(ConfigSettings.ShowTime, 0);
         EXPECT_EQ(ConfigSettings.ExitOnMouseMove, 1);
       }},
      {"12-hour clock",
       {{"DigClock_24H", 1}},
       nullptr,
       [](TZentraApp& app) {
         EXPECT_FALSE(app.RadioButton5.Checked());
         EXPECT_TRUE(app.RadioButton6.Checked());
         EXPECT_TRUE(app.RadioButton6.Enabled());
         EXPECT_EQ(ConfigSettings.DigClock_24H, 0);
       }},
      {"gamma 50",
       {{"GmCntrl", 50}},
       nullptr,
       [](TZentraApp& app) {
         EXPECT_EQ(app.TrackBar6.Value(), 50);
         EXPECT_EQ(app.Label10.Caption(), "50%");
         EXPECT_EQ(ConfigSettings.GmCntrl, 50);
       }},
      {"gamma 255",
       {{"GmCntrl", 255}},
       nullptr,
       [](TZentraApp& app) {
         // The stored 255 is clamped to the bar's 200 in the bar, the label and the settings,
         // while the snapshot keeps 255.
         EXPECT_EQ(app.TrackBar6.Value(), 200);
         EXPECT_EQ(app.Label10.Caption(), "200%");
         EXPECT_EQ(ConfigSettings.GmCntrl, 200);
         EXPECT_EQ(settingsSnapshot.GmCntrl, 255);
       }},
      {"volume 150",
       {{"MusicVolume", 150}},
       nullptr,
       [](TZentraApp& app) {
         // 150 is clamped to 100, and the clamped value is what reaches the sound manager.
         EXPECT_EQ(app.TrackBar5.Value(), 100);
         EXPECT_EQ(ConfigSettings.MusicVolume, 100);
         EXPECT_EQ(soundManager.volume, 100);
       }},
      {"volume 40",
       {{"MusicVolume", 40}},
       nullptr,
       [](TZentraApp& app) {
         EXPECT_EQ(app.TrackBar5.Value(), 40);
         EXPECT_EQ(soundManager.volume, 40);
       }},
      {"static camera",
       {{"CamType", 3}},
       nullptr,
       [](TZentraApp& app) {
         EXPECT_TRUE(app.RadioButton4.Checked());
         EXPECT_FALSE(app.RadioButton1.Checked());
         // A static camera, type 3, disables every speed, distance and height control.
         for (forms::TControl* c : std::vector<forms::TControl*>{&app.Label3, &app.Label4, &app.Label5, &app.TrackBar2,
                                                                 &app.TrackBar3, &app.TrackBar4}) {
           EXPECT_FALSE(c->Enabled());
         }
         EXPECT_EQ(ConfigSettings.CamType, 3u);
       }},
      {"changeable camera",
       {{"CamType", 0}, {"CamSpeed", 12}, {"CamHeight", 25}, {"CamDistance", 60}},
       nullptr,
       [](TZentraApp& app) {
         EXPECT_TRUE(app.RadioButton1.Checked());
         EXPECT_TRUE(app.Label3.Enabled());
         EXPECT_TRUE(app.TrackBar2.Enabled());
         EXPECT_FALSE(app.TrackBar3.Enabled());
         EXPECT_FALSE(app.TrackBar4.Enabled());
         EXPECT_FALSE(app.Label5.Enabled());
         // CamSpeed goes to TrackBar2, CamHeight to TrackBar4 and CamDistance to TrackBar3.
         EXPECT_EQ(app.TrackBar2.Value(), 12);
         EXPECT_EQ(app.TrackBar4.Value(), 25);
         EXPECT_EQ(app.TrackBar3.Value(), 60);
         // The speed bar's range runs from 5 to 70.
         EXPECT_EQ(app.TrackBar2.MinValue(), 5);
         EXPECT_EQ(app.TrackBar2.MaxValue(), 70);
       }},
      {"clockwise camera",
       {{"CamType", 1}},
       nullptr,
       [](TZentraApp& app) {
         EXPECT_TRUE(app.RadioButton2.Checked());
         EXPECT_TRUE(app.TrackBar3.Enabled());
         EXPECT_TRUE(app.TrackBar4.Enabled());
       }},
      {"adapter with the types 0 and 4, 4 current",
       {{"FSAA", 4}},
       [](ScriptedAdapter& adapter) {
         // Only types 0 and 4 exist for the 32-bit format, so the list has two items and the
         // stored 4 selects the second.
         adapter.multisampleTypes[D3DFMT_X8R8G8B8] = {0, 4};
       },
       [](TZentraApp& app) {
         ASSERT_EQ(app.ComboBox3.Count(), 2);
         EXPECT_EQ(app.ComboBox3.Item(0), "None");
         EXPECT_EQ(app.ComboBox3.Item(1), "4 samples");
         EXPECT_EQ(app.ComboBox3.ItemIndex(), 1);
         EXPECT_EQ(ConfigSettings.FSAA, 4);
       }},
      {"antialiasing not supported falls back to the first item",
       {{"FSAA", 3}},
       nullptr,
       [](TZentraApp& app) {
         // No item matches the stored 3, so the first item is chosen and FSAA becomes 0.
         EXPECT_EQ(app.ComboBox3.ItemIndex(), 0);
         EXPECT_EQ(ConfigSettings.FSAA, 0);
       }},
      {"music off",
       {{"Music", 1}},
       nullptr,
       [](TZentraApp& app) {
         EXPECT_FALSE(app.CheckBox1.Checked());
         for (forms::TControl* c : MusicControls(app)) EXPECT_FALSE(c->Enabled());
       }},
      {"modes listed, the stored one chosen",
       {{"Width", 1024}, {"Height", 768}, {"UseDesktopSettings", 1}},
       nullptr,
       [](TZentraApp& app) {
         // The scripted adapter gives two modes, and 1024 x 768 is the second. The stored
         // UseDesktopSettings of 1 leaves the desktop box unchecked and the list enabled.
         ASSERT_EQ(app.ComboBox2.Count(), 2);
         EXPECT_EQ(app.ComboBox2.Item(0), "800 x 600 32 bits");
         EXPECT_EQ(app.ComboBox2.ItemIndex(), 1);
         EXPECT_TRUE(app.ComboBox2.Enabled());
         EXPECT_FALSE(app.CheckBox3.Checked());
         EXPECT_EQ(ConfigSettings.Width, 1024);
         EXPECT_EQ(ConfigSettings.Height, 768);
       }},
      {"desktop settings",
       {},
       nullptr,
       [](TZentraApp& app) {
         // With nothing stored, desktop settings are on, the mode list and its label are disabled,
         // and the first mode is selected.
         EXPECT_TRUE(app.CheckBox3.Checked());
         EXPECT_FALSE(app.ComboBox2.Enabled());
         EXPECT_FALSE(app.Label7.Enabled());
         EXPECT_EQ(app.ComboBox2.ItemIndex(), 0);
       }},
  };
  // The default adapter is copied once so each case can restore it before running its own setup.
  const ScriptedAdapter plain = adapter;
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    adapter = plain;
    if (c.adapterSetup) c.adapterSetup(adapter);
    // Values are stored after Restart and before Open, because the form reads them as it opens.
    for (const auto& [name, value] : c.stored) SetUserDword(name, value);
    TZentraApp& app = Open();
    EXPECT_EQ(FormReady, 1);
    EXPECT_EQ(app.PageControl1.ActivePage(), &app.p1);
    EXPECT_FALSE(app.CheckBox4.Visible());
    c.check(app);
  }
}

// OK writes the clamped 200. After a close without OK, the stored value is still 255.
TEST_F(StartUpTest, GammaTwoHundredFiftyFiveOkWritesTwoHundredClosingRestoresIt) {
  SetUserDword("GmCntrl", 255);
  Open().Button1.Click();
  EXPECT_EQ(UserDword("GmCntrl"), 200u);

  // The second half rebuilds the store from scratch instead of calling Restart, then stores 255
  // again.
  form.reset();
  ResetConfiguratorStore();
  SetUserDword("GmCntrl", 255);
  Open();
  CloseForm();
  EXPECT_EQ(UserDword("GmCntrl"), 255u);
}

// With catalog creation returning -1 and the adapter emptied, both lists stay empty. OK still
// writes a mode: width and height 0, 16 bits, FSAA 0.
TEST_F(StartUpTest, WithoutDirect3DTheListsStayEmptyAndOkWritesAZeroMode) {
  adapter.modes.clear();
  adapter.multisampleTypes.clear();
  CreateCatalogDirect3D = [](DeviceEnumeration&) -> int32_t { return -1; };
  TZentraApp& app = Open();
  EXPECT_EQ(app.ComboBox2.Count(), 0);
  EXPECT_EQ(app.ComboBox3.Count(), 0);
  app.Button1.Click();
  EXPECT_EQ(UserDword("Width"), 0u);
  EXPECT_EQ(UserDword("Height"), 0u);
  EXPECT_EQ(UserDword("BitCount"), 16u);
  EXPECT_EQ(UserDword("FSAA"), 0u);
}

class HandlerTest : public ConfiguratorTest {
 protected:
  // This writes a small file for each of the kCarCount cars and registers each one with the same
  // colours and a transparency of 150.
  void InstallCars() {
    folder = MakeTempFolder("halden_handler_cars");
    for (int i = 0; i < kCarCount; ++i) {
      const std::string file = folder + "\\car" + std::to_string(i) + ".car";
      WriteFile(file, "car");
      SetMachineCar(Car(i), file, 0x00203040u, 0x00010101u, 150);
    }
  }
  std::string folder;
};

TEST_F(HandlerTest, ChoosingACarSetsTheBarAndTheTransparencyText) {
  InstallCars();
  // Cars 6 and 8 get their own transparency values, and for car 6 the test expects the stored 10
  // to read back as 20.
  SetMachineCar(Car(6), folder + "\\car6.car", 0x00203040u, 0x00010101u, 10);
  SetMachineCar(Car(8), folder + "\\car8.car", 0x00203040u, 0x00010101u, 40);
  TZentraApp& app = Open();
  UserSelects(app.spSkinComboBox1, 6);
  EXPECT_EQ(app.selectedCar, 6);
  // The bar shows 255 minus the transparency: 255 - 20 = 235 for car 6, and 255 - 40 = 215 for car
  // 8.
  EXPECT_EQ(app.TrackBar1.Value(), 235);
  EXPECT_EQ(carRecords[6].Transp, 20);
  EXPECT_EQ(app.Label2.Caption(), "Windows transparency: 92%");
  EXPECT_STREQ(ConfigSettings.Car, Car(6));
  UserSelects(app.spSkinComboBox1, 8);
  EXPECT_EQ(app.TrackBar1.Value(), 215);
  EXPECT_EQ(app.Label2.Caption(), "Windows transparency: 84%");
}

// The expected texts match (255 - transp) * 100 / 255 with the fraction cut off. For example, 40
// gives 21500 / 255 = 84.3, shown as 84, and 235 gives 2000 / 255 = 7.8, shown as 7.
TEST_F(HandlerTest, TransparencyTextTruncatesThePercentage) {
  const std::pair<int, const char*> cases[] = {{40, "84"}, {20, "92"}, {235, "7"}, {51, "80"}, {0, "100"}, {255, "0"}};
  for (const auto& [transp, percent] : cases) {
    EXPECT_EQ(TransparencyText(static_cast<uint8_t>(transp)), std::string("Windows transparency: ") + percent + "%")
        << transp;
  }
}

// The box appears only when the selection moves to a car whose file is missing, and what
// AnswerWindow reports for it is the car's name. Selecting the same car again shows nothing.
TEST_F(HandlerTest, ACarNotInstalledIsNamedInTheNotEnabledBoxOnlyWhenTheChoiceChanges) {
  InstallCars();
  SetMachineCar(Car(5), folder + "\\missing.car");
  TZentraApp& app = Open();
  const auto shown = AnswerWindow("Not enabled", IDOK, [&] { UserSelects(app.spSkinComboBox1, 5); });
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(*shown, Car(5));
  EXPECT_STREQ(ConfigSettings.Car, Car(5));
  EXPECT_EQ(app.spSkinComboBox1.ItemIndex(), 5);
  const auto again = AnswerWindow("Not enabled", IDOK, [&] {
    UserSelects(app.spSkinComboBox1, 5);
    // When no box appears there is nothing to answer, so the wait and the pump give a box time to
    // show before the check.
    Sleep(400);  // time for a box to show, were there one
    PumpMessages();
  });
  EXPECT_FALSE(again.has_value());
}

TEST_F(HandlerTest, BodyPaintCancelledDropsOnlyTheTopByteOfTheTemplateColour) {
  folder = MakeTempFolder("halden_handler_cars");
  WriteFile(folder + "\\car0.car", "car");
  // With no colours stored, the car takes the template's colour 0xFF00145A.
  SetMachineCar(Car(0), folder + "\\car0.car");  // no colours: the template's
  TZentraApp& app = Open();
  ASSERT_EQ(carRecords[0].Color, 0xFF00145Au);
  // Cancelling the colour dialog still changes the colour, because only the top byte is lost:
  // 0xFF00145A becomes 0x0000145A. The dialog was opened with the red and blue bytes swapped.
  const auto shown = AnswerWindow("Set color", IDCANCEL, [&] { UserClicks(app.Button3); });
  ASSERT_TRUE(shown.has_value()) << "no dialog captioned \"Set color\"";
  EXPECT_EQ(carRecords[0].Color, 0x0000145Au);
  EXPECT_EQ(app.Color1.color, 0x005A1400u);  // the dialog was given the swapped value
}

TEST_F(HandlerTest, WindowsPaintConfirmedStoresTheChosenColour) {
  InstallCars();
  TZentraApp& app = Open();
  const auto shown = AnswerWindow(
      "Set color", IDOK, [&] { app.Button4.Click(); },
      [](HWND dialog) {
        // Red 0x12, green 0x34, blue 0x56 typed into the dialog's fields.
        SetDlgItemInt(dialog, 706, 0x12, FALSE);
        SetDlgItemInt(dialog, 707, 0x34, FALSE);
        SetDlgItemInt(dialog, 708, 0x56, FALSE);
      });
  ASSERT_TRUE(shown.has_value());
  // The chosen colour is stored with red in bits 16 to 23 and blue in the low byte, the reverse of
  // a COLORREF.
  EXPECT_EQ(carRecords[0].WColor, 0x00123456u);
  // SwapRedBlue exchanges the low and third bytes and clears the top byte. So 0xFF00145A gives
  // 0x005A1400, and swapping back gives 0x0000145A, the cancelled value above.
  EXPECT_EQ(SwapRedBlue(0xFF00145Au), 0x005A1400u);
  EXPECT_EQ(SwapRedBlue(0x005A1400u), 0x0000145Au);
}

TEST_F(HandlerTest, StaticThenChangeableEnablesOnlyTheSpeed) {
  TZentraApp& app = Open();
  // UserClicks goes through the system, so both the radio group logic and the camera handlers run.
  UserClicks(app.RadioButton4);
  EXPECT_EQ(ConfigSettings.CamType, 3u);
  EXPECT_FALSE(app.RadioButton1.Checked());
  for (forms::TControl* c : std::vector<forms::TControl*>{&app.Label3, &app.Label4, &app.Label5, &app.TrackBar2,
                                                          &app.TrackBar3, &app.TrackBar4}) {
    EXPECT_FALSE(c->Enabled());
  }
  UserClicks(app.RadioButton1);
  EXPECT_EQ(ConfigSettings.CamType, 0u);
  // Clicking RadioButton1 unchecks RadioButton4, because the camera type buttons share a group.
  EXPECT_FALSE(app.RadioButton4.Checked());
  EXPECT_TRUE(app.Label3.Enabled());
  EXPECT_TRUE(app.TrackBar2.Enabled());
  EXPECT_FALSE(app.Label4.Enabled());
  EXPECT_FALSE(app.TrackBar3.Enabled());
  EXPECT_FALSE(app.TrackBar4.Enabled());
  // The clock's radio buttons are a group of their own.
  EXPECT_TRUE(app.RadioButton5.Checked());
}

// Picking a mode sets width, height and bit count from the list's second item and leaves the
// stored FSAA of 2 untouched.
TEST_F(HandlerTest, ChoosingADisplayModeKeepsTheAntialiasing) {
  SetUserDword("UseDesktopSettings", 1);
  SetUserDword("FSAA", 2);
  TZentraApp& app = Open();
  ASSERT_EQ(ConfigSettings.FSAA, 2);
  UserSelects(app.ComboBox2, 1);
  EXPECT_EQ(ConfigSettings.Width, 1024);
  EXPECT_EQ(ConfigSettings.Height, 768);
  EXPECT_EQ(ConfigSettings.BitCount, 32);
  EXPECT_EQ(ConfigSettings.FSAA, 2);
}

// The default adapter offers types 0, 2 and 4, so an item's index is not its type. Index 2 selects
// type 4, both in the settings and as the catalog adapter's multisample type.
TEST_F(HandlerTest, TheThirdAntialiasingItemOfTypesZeroTwoFourIsTypeFour) {
  TZentraApp& app = Open();
  ASSERT_EQ(app.ComboBox3.Count(), 3);
  UserSelects(app.ComboBox3, 2);
  EXPECT_EQ(ConfigSettings.FSAA, 4);
  EXPECT_EQ(deviceCatalog.adapters[0].multisampleType, D3DMULTISAMPLE_4_SAMPLES);
}

// Checking the desktop box disables the list and its label but keeps the selected 1024 x 768 x 32
// mode in the settings. Unchecking it re-enables the list.
TEST_F(HandlerTest, UseDesktopSettingsDisablesTheModeListAndKeepsTheMode) {
  SetUserDword("UseDesktopSettings", 1);
  SetUserDword("Width", 1024);
  SetUserDword("Height", 768);
  TZentraApp& app = Open();
  UserClicks(app.CheckBox3);
  EXPECT_TRUE(app.CheckBox3.Checked());
  EXPECT_EQ(ConfigSettings.UseDesktopSettings, 1);
  EXPECT_FALSE(app.ComboBox2.Enabled());
  EXPECT_FALSE(app.Label7.Enabled());
  EXPECT_EQ(app.ComboBox2.ItemIndex(), 1);
  EXPECT_EQ(ConfigSettings.Width, 1024);
  EXPECT_EQ(ConfigSettings.Height, 768);
  EXPECT_EQ(ConfigSettings.BitCount, 32);
  UserClicks(app.CheckBox3);
  EXPECT_TRUE(app.ComboBox2.Enabled());
  EXPECT_EQ(ConfigSettings.UseDesktopSettings, 0);
}

// SetValue runs the change handler each time, so the setting, the sound manager and the audio
// library's global volume all follow at once.
TEST_F(HandlerTest, TheVolumeBarReachesTheSoundManagerAtOnce) {
  TZentraApp& app = Open();
  ASSERT_EQ(soundManager.enabled, 1) << "the audio library did not open";
  for (int value : {37, 1, 100, 64}) {
    app.TrackBar5.SetValue(value);
    EXPECT_EQ(ConfigSettings.MusicVolume, value);
    EXPECT_EQ(soundManager.volume, value);
    EXPECT_EQ(BASS_GetVolume(), static_cast<DWORD>(value));
  }
  // The arrow keys move the bar as the user moves it.
  SetFocus(app.TrackBar5.Handle());
  SendMessageA(app.TrackBar5.Handle(), WM_KEYDOWN, VK_LEFT, 0);
  // One left arrow moves the bar down one step, from 64 to 63.
  EXPECT_EQ(app.TrackBar5.Value(), 63);
  EXPECT_EQ(soundManager.volume, 63);
}

// After OK, ShowFPS, ShowHelp, DigClock_24H and ShowTime are stored as the setting plus one
// (ShowFPS 1 gives 2). MusRand is stored as 1 for a setting of 1.
TEST_F(HandlerTest, SwitchesOfTheMiscellaneousTabStoreTheirState) {
  TZentraApp& app = Open();
  UserClicks(app.CheckBox7);
  EXPECT_EQ(ConfigSettings.ShowFPS, 1);
  UserClicks(app.CheckBox8);
  EXPECT_EQ(ConfigSettings.ShowHelp, 0);
  UserClicks(app.CheckBox6);
  EXPECT_EQ(ConfigSettings.ExitOnMouseMove, 1);
  UserClicks(app.RadioButton6);
  EXPECT_EQ(ConfigSettings.DigClock_24H, 0);
  UserClicks(app.CheckBox5);
  EXPECT_EQ(ConfigSettings.ShowTime, 0);
  // Turning the clock off disables the format buttons.
  EXPECT_FALSE(app.RadioButton6.Enabled());
  UserClicks(app.CheckBox2);
  EXPECT_EQ(ConfigSettings.MusRand, 1);
  app.Button1.Click();
  EXPECT_EQ(UserDword("ShowFPS"), 2u);
  EXPECT_EQ(UserDword("ShowHelp"), 1u);
  EXPECT_EQ(UserDword("DigClock_24H"), 1u);
  EXPECT_EQ(UserDword("ShowTime"), 1u);
  EXPECT_EQ(UserDword("MusRand"), 1u);
}

TEST_F(HandlerTest, TabsSwitchByClickAndByKeys) {
  TZentraApp& app = Open();
  ShowWindow(app.Handle(), SW_SHOW);
  HWND strip = app.PageControl1.StripHandle();
  // TabRect(4) is the fifth tab, the music page p5, and the click lands 5 pixels inside its
  // top-left corner.
  const RECT music = app.PageControl1.TabRect(4);
  SendMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(music.left + 5, music.top + 5));
  EXPECT_EQ(app.PageControl1.ActivePage(), &app.p5);
  // Only the active page's controls are visible: the music page's CheckBox1 shows, while CheckBox3
  // from another page does not.
  EXPECT_TRUE(IsWindowVisible(app.CheckBox1.Handle()));
  EXPECT_FALSE(IsWindowVisible(app.CheckBox3.Handle()));
  // Right moves to the next page, and Home moves to the first.
  SendMessageA(strip, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(app.PageControl1.ActivePage(), &app.spSkinTabSheet2);
  SendMessageA(strip, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(app.PageControl1.ActivePage(), &app.p1);
  ShowWindow(app.Handle(), SW_HIDE);
}

}  // namespace
}  // namespace config_test
