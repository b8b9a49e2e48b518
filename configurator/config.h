// The configurator's main form: its controls (the form resource), the start-up, the four ways it
// ends or hands over (OK, Cancel, close, Preview), the tab handlers and the playlist editor.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "config_store.h"
#include "device_enumeration.h"
#include "forms.h"
#include "sound_manager.h"

// The program-wide objects besides the store.
extern DeviceEnumeration deviceCatalog;
extern SoundManager soundManager;

// Seams of the program's surroundings, replaced by tests: how the catalog gets its Direct3D
// object, and how OK and Cancel end the program (the C run-time's exit).
extern int32_t (*CreateCatalogDirect3D)(DeviceEnumeration& catalog);
extern void (*EndProgram)(int status);

// Addresses the links open.
inline constexpr char kWebSiteAddress[] = "http://www.example.com/";
inline constexpr char kWebSiteText[] = "www.example.com";
inline constexpr char kMailAddress[] = "mailto:support@example.com";
inline constexpr char kMailText[] = "support@example.com";

inline constexpr char kFormCaption[] = "Orvanta 3D Halden Configurator v2.30";
inline constexpr int kFormClientWidth = 379;
inline constexpr int kFormClientHeight = 398;
inline constexpr char kPlaylistFileName[] = "PlayList.pla";
inline constexpr char kMusicFilter[] =
    "Music file (*.mp3;*.ogg;*.wav)|*.mp3;*.ogg;*.wav|Mp3 (*.mp3)|*.mp3|Ogg (*.ogg )|*.ogg|Wave (*.wav)|*.wav";

// "Windows transparency: N%" for a window opacity 0..255.
std::string TransparencyText(uint8_t transp);
// The colour dialog's value (red low) from a stored 0x00RRGGBB and back; the top byte is dropped.
uint32_t SwapRedBlue(uint32_t colour);

struct PlaylistNode {
  PlaylistNode* next;
  char path[kPathSize];
};

using forms::TControl;

class TZentraApp : public forms::TForm {
 public:
  TZentraApp() = default;
  ~TZentraApp() override;

  // Builds the form from its resource (the controls below) and runs FormCreate.
  void CreateForm();

  // The components of the form resource.
  forms::TPageControl PageControl1;
  forms::TTabSheet p1, p2, p3, p4, p5, spSkinTabSheet2;
  forms::TLinkLabel spSkinLinkLabel3;
  forms::TButton Button1, Button9, Button8;
  // "Cars"
  forms::TLabel spSkinStdLabel1;
  forms::TComboBox spSkinComboBox1;
  forms::TButton Button3, Button4;
  forms::TLabel Label2;
  forms::TTrackBar TrackBar1;
  // "Camera"
  forms::TGroupBox spSkinGroupBox1;
  forms::TRadioButton RadioButton1, RadioButton2, RadioButton3, RadioButton4;
  forms::TLabel Label3, Label4, Label5;
  forms::TTrackBar TrackBar2, TrackBar3, TrackBar4;
  // "Graphics"
  forms::TCheckBox CheckBox3;
  forms::TLabel Label7;
  forms::TComboBox ComboBox2;
  forms::TLabel spSkinStdLabel2, Label10;
  forms::TTrackBar TrackBar6;
  forms::TLabel spSkinStdLabel3;
  forms::TComboBox ComboBox3;
  forms::TCheckBox CheckBox4;
  // "Miscellaneous"
  forms::TGroupBox spSkinGroupBox2;
  forms::TCheckBox CheckBox5;
  forms::TRadioButton RadioButton5, RadioButton6;
  forms::TCheckBox CheckBox6, CheckBox7, CheckBox8;
  // "Music"
  forms::TCheckBox CheckBox1;
  forms::TLabel Label6;
  forms::TTrackBar TrackBar5;
  forms::TGroupBox spSkinGroupBox3;
  forms::TListBox RichEdit1;
  forms::TButton Button5, Button6, BitBtn1, Button11, Button10;
  forms::TCheckBox CheckBox2;
  // "About"
  forms::TImage Image1;
  forms::TLabel spSkinStdLabel8, spSkinStdLabel4, spSkinStdLabel5;
  forms::TLinkLabel spSkinLinkLabel1, spSkinLinkLabel2;
  // Non-visual components.
  forms::TColorDialog Color1;
  forms::TOpenDialog OpenDialog1;

  // Start-up and the ways out.
  void FormCreate(TControl* Sender);
  void FormClose(TControl* Sender);
  void Button1Click(TControl* Sender);  // OK
  void Button8Click(TControl* Sender);  // Cancel
  void Button9Click(TControl* Sender);  // Preview

  // The store.
  void LoadSettings();
  void LoadCarList();

  // Tab handlers.
  void spSkinComboBox1Change(TControl* Sender);
  void Button3Click(TControl* Sender);
  void Button4Click(TControl* Sender);
  void TrackBar1Change(TControl* Sender);
  void RadioButton1Click(TControl* Sender);
  void RadioButton2Click(TControl* Sender);
  void RadioButton3Click(TControl* Sender);
  void RadioButton4Click(TControl* Sender);
  void TrackBar2Change(TControl* Sender);
  void TrackBar3Change(TControl* Sender);
  void TrackBar4Change(TControl* Sender);
  void CheckBox3Click(TControl* Sender);
  void ComboBox2Change(TControl* Sender);
  void ComboBox3Change(TControl* Sender);
  void TrackBar6Change(TControl* Sender);
  void CheckBox4Click(TControl* Sender);
  void CheckBox5Click(TControl* Sender);
  void RadioButton5Click(TControl* Sender);
  void RadioButton6Click(TControl* Sender);
  void CheckBox6Click(TControl* Sender);
  void CheckBox7Click(TControl* Sender);
  void CheckBox8Click(TControl* Sender);
  void CheckBox1Click(TControl* Sender);
  void TrackBar5Change(TControl* Sender);
  void CheckBox2Click(TControl* Sender);
  void spSkinLinkLabel1Click(TControl* Sender);
  void spSkinLinkLabel2Click(TControl* Sender);
  void spSkinLinkLabel3Click(TControl* Sender);
  void Color1Show(TControl* Sender);
  void Color1Close(TControl* Sender);
  void spSkinComboBox2Change(TControl* Sender);

  // The playlist.
  void PlaylistInsert(const char* path, int position);
  void PlaylistRemove(int position);
  void LoadPlaylist();
  void SavePlaylist();
  void FreePlaylist();
  void Button5Click(TControl* Sender);   // Add
  void Button6Click(TControl* Sender);   // Delete
  void BitBtn1Click(TControl* Sender);   // Play
  void Button11Click(TControl* Sender);  // Stop
  void Button10Click(TControl* Sender);  // Save
  int PlaylistCount() const;
  const PlaylistNode* PlaylistAt(int position) const;

  PlaylistNode* playlistHead = nullptr;
  uint32_t currentStream = 0;
  int32_t selectedCar = 0;
  uint8_t okPressed = 0;
  int32_t playingIndex = 0;

 private:
  void CreateControls();
  void BindEvents();
  void PaintColour(uint32_t& stored);
  void EnableCameraControls(bool speed, bool distanceAndHeight);
  void PlaylistFilePath(char (&path)[kPathSize]) const;
};
