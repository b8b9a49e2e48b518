// The handlers of the tabs "Cars", "Camera", "Graphics", "Miscellaneous" and "Music", and the
// three links.
#include <bass_audio.h>

#include <cstdio>
#include <cstring>

#include "config.h"
#include "fgexec.h"

// Converts an opacity byte into the label text: 0 gives 100%, 255 gives 0%, and the percentage
// falls as the byte rises.
std::string TransparencyText(uint8_t transp) {
  // Rounded to single precision before the truncation, so that 51 gives 80, not 79.
  const float percent = static_cast<float>(100.0 - transp * (1.0 / 255.0) * 100.0);
  char text[64];
  // The int cast truncates toward zero, so Transp 50 gives 80.39 and shows as 80%.
  std::snprintf(text, sizeof(text), "Windows transparency: %i%%", static_cast<int>(percent));
  return text;
}

// Exchanges the lowest and the third byte, keeps the middle one and clears the top byte:
// 0x00112233 becomes 0x00332211. Applying it twice restores the low three bytes, so the same
// function converts to the dialog's order and back.
uint32_t SwapRedBlue(uint32_t colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

// ---- "Cars" ----

void TZentraApp::spSkinComboBox1Change(TControl*) {
  // Ignored while FormReady is zero. SetItemIndex fires OnChange, so an item selected in code
  // before then would otherwise rewrite the chosen car.
  if (FormReady == 0) return;
  const int index = spSkinComboBox1.ItemIndex();
  // An ItemIndex below zero or at kCarCount or beyond returns before any state changes.
  if (index < 0 || index >= kCarCount) return;
  selectedCar = index;
  // Clearing the whole buffer first leaves no bytes of a longer previous name after the new
  // terminator.
  std::memset(ConfigSettings.Car, 0, sizeof(ConfigSettings.Car));
  std::snprintf(ConfigSettings.Car, sizeof(ConfigSettings.Car), "%s", BuiltInCarName(index));
  CarRecord& car = carRecords[selectedCar];
  // The slider runs opposite to the stored value, so Transp 50 sets it to 205. SetValue fires
  // OnChange only on a change, and TrackBar1Change then derives 255 - 205 = 50 again, so the
  // record keeps its value.
  TrackBar1.SetValue(255 - car.Transp);
  Label2.SetCaption(TransparencyText(car.Transp));
  // A car whose Enabled is zero is still selected; the box only shows its name.
  if (car.Enabled == 0) MessageBoxA(nullptr, car.Name, "Not enabled", MB_OK);
}

void TZentraApp::PaintColour(uint32_t& stored) {
  // The dialog takes and returns its colour with red in the low byte, so the stored value is
  // swapped on the way in and swapped back on the way out.
  Color1.color = SwapRedBlue(stored);
  Color1.Execute(Handle());
  // Stored whether the user confirmed or not: a cancelled dialog gives back what it was given.
  stored = SwapRedBlue(Color1.color);
}

// Button3 edits the selected car's Color and Button4 its WColor, both through the same dialog.
void TZentraApp::Button3Click(TControl*) { PaintColour(carRecords[selectedCar].Color); }

void TZentraApp::Button4Click(TControl*) { PaintColour(carRecords[selectedCar].WColor); }

void TZentraApp::TrackBar1Change(TControl*) {
  CarRecord& car = carRecords[selectedCar];
  // Only the low byte of the slider value is kept and then inverted: a value of 205 gives Transp
  // 50 and the caption "Windows transparency: 80%".
  car.Transp = static_cast<uint8_t>(255 - (TrackBar1.Value() & 0xFF));
  Label2.SetCaption(TransparencyText(car.Transp));
}

// ---- "Camera" ----

void TZentraApp::EnableCameraControls(bool speed, bool distanceAndHeight) {
  // The speed slider and its label follow `speed`; the distance and height sliders, with their two
  // labels, follow `distanceAndHeight`.
  Label3.SetEnabled(speed);
  TrackBar2.SetEnabled(speed);
  Label4.SetEnabled(distanceAndHeight);
  Label5.SetEnabled(distanceAndHeight);
  TrackBar3.SetEnabled(distanceAndHeight);
  TrackBar4.SetEnabled(distanceAndHeight);
}

void TZentraApp::RadioButton1Click(TControl*) {
  // CamType 0 uses only the speed; types 1 and 2 use speed, distance and height; type 3 uses none
  // of them.
  ConfigSettings.CamType = 0;
  EnableCameraControls(true, false);
}

void TZentraApp::RadioButton2Click(TControl*) {
  ConfigSettings.CamType = 1;
  EnableCameraControls(true, true);
}

void TZentraApp::RadioButton3Click(TControl*) {
  ConfigSettings.CamType = 2;
  EnableCameraControls(true, true);
}

void TZentraApp::RadioButton4Click(TControl*) {
  ConfigSettings.CamType = 3;
  EnableCameraControls(false, false);
}

// The camera sliders are copied into the settings unchanged, so the stored ranges are those the
// sliders were created with.
void TZentraApp::TrackBar2Change(TControl*) { ConfigSettings.CamSpeed = TrackBar2.Value(); }
void TZentraApp::TrackBar3Change(TControl*) { ConfigSettings.CamDistance = TrackBar3.Value(); }
void TZentraApp::TrackBar4Change(TControl*) { ConfigSettings.CamHeight = TrackBar4.Value(); }

// ---- "Graphics" ----

void TZentraApp::CheckBox3Click(TControl*) {
  // While the desktop settings are used, the mode list and its label are disabled; the stored flag
  // is 1 when checked and 0 otherwise.
  ComboBox2.SetEnabled(!CheckBox3.Checked());
  Label7.SetEnabled(!CheckBox3.Checked());
  ConfigSettings.UseDesktopSettings = CheckBox3.Checked() ? 1 : 0;
}

void TZentraApp::ComboBox2Change(TControl*) {
  // Ignored while FormReady is zero, as for the car list.
  if (FormReady == 0) return;
  const int index = ComboBox2.ItemIndex();
  // An out-of-range adapter or mode index returns before anything is changed, so adapters[] is
  // never indexed at kMaxAdapters or beyond, and currentMode stays below modeCount.
  if (deviceCatalog.currentAdapter >= static_cast<uint32_t>(kMaxAdapters)) return;
  AdapterRecord& adapter = deviceCatalog.adapters[deviceCatalog.currentAdapter];
  if (index < 0 || static_cast<uint32_t>(index) >= adapter.modeCount) return;
  adapter.currentMode = static_cast<uint32_t>(index);
  // UpdateDeviceSettings rebuilds deviceSettings from the adapter's current mode; the width,
  // height and bit count are read from that result, not from the combo box text.
  deviceCatalog.UpdateDeviceSettings();
  const DeviceSettings& chosen = deviceCatalog.deviceSettings;
  ConfigSettings.Width = static_cast<int32_t>(chosen.width);
  ConfigSettings.Height = static_cast<int32_t>(chosen.height);
  ConfigSettings.BitCount = static_cast<int32_t>(BitCountOfFormat(chosen.backBufferFormat));
}

void TZentraApp::ComboBox3Change(TControl*) {
  if (deviceCatalog.currentAdapter >= static_cast<uint32_t>(kMaxAdapters)) return;
  AdapterRecord& adapter = deviceCatalog.adapters[deviceCatalog.currentAdapter];
  const int item = ComboBox3.ItemIndex();
  int setFlags = 0;
  // The list holds only supported multisample types, so item n picks the n-th supported entry:
  // with support flags 1,0,1,1, item 1 skips entry 1 and selects entry 2. A negative item, or one
  // past the supported count, leaves multisampleType as it was.
  for (int j = 0; j < kMultisampleTypeCount && item >= 0; ++j) {
    if (adapter.multisampleSupported[j] == 0) continue;
    if (setFlags == item) {
      adapter.multisampleType = kMultisampleTypes[j];
      break;
    }
    ++setFlags;
  }
  deviceCatalog.UpdateDeviceSettings();
  // FSAA is read back from the rebuilt device settings rather than from the entry chosen above.
  ConfigSettings.FSAA = static_cast<int32_t>(deviceCatalog.deviceSettings.multisampleType);
}

void TZentraApp::TrackBar6Change(TControl*) {
  ConfigSettings.GmCntrl = TrackBar6.Value();
  // The caption shows the raw value with a percent sign, so 75 gives "75%".
  Label10.SetCaption(std::to_string(TrackBar6.Value()) + "%");
}

void TZentraApp::CheckBox4Click(TControl*) { ConfigSettings.VSYNC = CheckBox4.Checked() ? 1 : 0; }

// ---- "Miscellaneous" ----

void TZentraApp::CheckBox5Click(TControl*) {
  // The 12- or 24-hour choice can be changed only while the clock is shown.
  RadioButton5.SetEnabled(CheckBox5.Checked());
  RadioButton6.SetEnabled(CheckBox5.Checked());
  ConfigSettings.ShowTime = CheckBox5.Checked() ? 1 : 0;
}

// RadioButton5 selects the 24-hour clock and RadioButton6 the other format.
void TZentraApp::RadioButton5Click(TControl*) { ConfigSettings.DigClock_24H = 1; }
void TZentraApp::RadioButton6Click(TControl*) { ConfigSettings.DigClock_24H = 0; }
void TZentraApp::CheckBox6Click(TControl*) { ConfigSettings.ExitOnMouseMove = CheckBox6.Checked() ? 1 : 0; }
void TZentraApp::CheckBox7Click(TControl*) { ConfigSettings.ShowFPS = CheckBox7.Checked() ? 1 : 0; }
void TZentraApp::CheckBox8Click(TControl*) { ConfigSettings.ShowHelp = CheckBox8.Checked() ? 1 : 0; }

// ---- "Music" ----

void TZentraApp::CheckBox1Click(TControl*) {
  const bool on = CheckBox1.Checked();
  // Every control of the music tab except this check box follows its state.
  for (TControl* control :
       {static_cast<TControl*>(&Label6), static_cast<TControl*>(&TrackBar5), static_cast<TControl*>(&RichEdit1),
        static_cast<TControl*>(&Button5), static_cast<TControl*>(&Button6), static_cast<TControl*>(&Button11),
        static_cast<TControl*>(&Button10), static_cast<TControl*>(&BitBtn1), static_cast<TControl*>(&CheckBox2)}) {
    control->SetEnabled(on);
  }
  ConfigSettings.Music = on ? 1 : 0;
  // The current stream is stopped whether music was switched on or off.
  BASS_ChannelStop(currentStream);
}

void TZentraApp::TrackBar5Change(TControl*) {
  ConfigSettings.MusicVolume = TrackBar5.Value();
  // The volume goes to the sound manager at once, as well as into the settings.
  soundManager.SetVolume(static_cast<uint32_t>(ConfigSettings.MusicVolume));
}

void TZentraApp::CheckBox2Click(TControl*) { ConfigSettings.MusRand = CheckBox2.Checked() ? 1 : 0; }

// ---- Links ----

namespace {
// Each click creates its own launcher, opens the address, calls FreeHelper and then deletes the
// launcher, so nothing is kept between clicks.
void OpenThroughLauncher(const char* address) {
  FGEXEC* launcher = new FGEXEC();
  launcher->OpenLink(address);
  launcher->FreeHelper();
  delete launcher;
}
}  // namespace

// The first and third links open the same web address; the second opens the mail address.
void TZentraApp::spSkinLinkLabel1Click(TControl*) { OpenThroughLauncher(kWebSiteAddress); }
void TZentraApp::spSkinLinkLabel2Click(TControl*) { OpenThroughLauncher(kMailAddress); }
void TZentraApp::spSkinLinkLabel3Click(TControl*) { OpenThroughLauncher(kWebSiteAddress); }

void TZentraApp::Color1Show(TControl*) {}
void TZentraApp::Color1Close(TControl*) {}
void TZentraApp::spSkinComboBox2Change(TControl*) {}
