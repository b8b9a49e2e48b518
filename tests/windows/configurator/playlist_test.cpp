// The playlist editor: the playlist file read at start (with its mended line ends), the five
// buttons, and "Play" heard through the real audio library (Wine's output is captured into the
// file that HALDEN_CAPTURE names).
#include "configurator_test_support.h"

#include <bass_audio.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace config_test {
namespace {

// A 16-bit stereo WAV tone at 44.1 kHz (the format the captured output is read in).
void WriteTone(const std::string& path, int milliseconds, double frequency) {
  const uint32_t rate = 44100;
  const uint32_t frames = rate * static_cast<uint32_t>(milliseconds) / 1000;
  std::string bytes = "RIFF";
  auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
  u32(36 + frames * 4);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  bytes += "data";
  u32(frames * 4);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto sample =
        static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * frequency * i / rate)));
    u16(sample);
    u16(sample);
  }
  WriteFile(path, bytes);
}

class PlaylistTest : public ConfiguratorTest {
 protected:
  void SetUp() override {
    ConfiguratorTest::SetUp();
    folder = MakeTempFolder("halden_playlist");
    SetMachineFolder(folder);
  }
  void WritePlaylist(const std::string& bytes) { WriteFile(folder + "\\PlayList.pla", bytes); }
  std::vector<std::string> Nodes() {
    std::vector<std::string> paths;
    for (const PlaylistNode* node = form->playlistHead; node != nullptr; node = node->next) paths.push_back(node->path);
    return paths;
  }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    for (int i = 0; i < form->RichEdit1.Count(); ++i) items.push_back(form->RichEdit1.Item(i));
    return items;
  }
  // "Add" with the open dialog answered: the file name typed in, or the dialog cancelled.
  std::optional<std::string> Add(const std::string& path) {
    return AnswerWindow(
        "Open file", path.empty() ? IDCANCEL : IDOK, [&] { form->Button5.Click(); },
        [path](HWND dialog) {
          if (path.empty()) return;
          // The file name field: the combo box of the explorer-style dialog, or its edit.
          HWND field = GetDlgItem(dialog, 0x47c);
          if (field == nullptr) field = GetDlgItem(dialog, 0x480);
          SetWindowTextA(field, path.c_str());
        });
  }
  std::string folder;
};

TEST_F(PlaylistTest, ThreeLinesLoadInOrderWithTheLastSelected) {
  WritePlaylist("C:\\music\\one.mp3\r\nC:\\music\\two.ogg\r\nD:\\three.wav\r\n");
  TZentraApp& app = Open();
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"C:\\music\\one.mp3", "C:\\music\\two.ogg", "D:\\three.wav"}));
  EXPECT_EQ(Items(), (std::vector<std::string>{"one.mp3", "two.ogg", "three.wav"}));
  EXPECT_EQ(app.RichEdit1.ItemIndex(), 2);
  EXPECT_EQ(app.playingIndex, 2);
}

TEST_F(PlaylistTest, LineEndsAreRemovedAsTheyAreAndOverlongLinesDroppedWhole) {
  const std::string longLine = "C:\\" + std::string(300, 'x') + ".mp3";
  WritePlaylist(
      "C:\\a.mp3\r\n"
      "\r\n"  // CR LF alone: an entry with an empty path
      "\n"    // a lone line feed: skipped
      + longLine +
      "\r\n"
      "C:\\unix.ogg\n"  // a line ended by LF alone keeps its last character
      "C:\\last.wav");  // the last line of a hand-edited file, without a line end
  TZentraApp& app = Open();
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"C:\\a.mp3", "", "C:\\unix.ogg", "C:\\last.wav"}));
  EXPECT_EQ(Items(), (std::vector<std::string>{"a.mp3", "", "unix.ogg", "last.wav"}));
  EXPECT_EQ(app.playingIndex, 3);

  // Saving writes the paths back undamaged.
  app.Button10.Click();
  EXPECT_EQ(ReadFile(folder + "\\PlayList.pla"), "C:\\a.mp3\r\n\r\nC:\\unix.ogg\r\nC:\\last.wav\r\n");
}

TEST_F(PlaylistTest, AMissingFileGivesAnEmptyList) {
  TZentraApp& app = Open();
  EXPECT_EQ(app.playlistHead, nullptr);
  EXPECT_EQ(app.RichEdit1.Count(), 0);
  EXPECT_EQ(app.playingIndex, 0);
}

TEST_F(PlaylistTest, AddFollowsTheSelectedEntryOrStartsAnEmptyList) {
  const std::string added = folder + "\\added.wav";
  WriteTone(added, 100, 440);
  WritePlaylist("C:\\1.mp3\r\nC:\\2.mp3\r\nC:\\3.mp3\r\nC:\\4.mp3\r\n");
  TZentraApp& app = Open();
  app.RichEdit1.SetItemIndex(1);
  ASSERT_TRUE(Add(added).has_value()) << "no dialog titled \"Open file\"";
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"C:\\1.mp3", "C:\\2.mp3", added, "C:\\3.mp3", "C:\\4.mp3"}));
  EXPECT_EQ(Items(), (std::vector<std::string>{"1.mp3", "2.mp3", "added.wav", "3.mp3", "4.mp3"}));

  // Cancelled: nothing changes.
  ASSERT_TRUE(Add("").has_value());
  EXPECT_EQ(Nodes().size(), 5u);
  EXPECT_EQ(app.RichEdit1.Count(), 5);
}

TEST_F(PlaylistTest, AddIntoAnEmptyListAndSaveOfTwoEntries) {
  const std::string first = folder + "\\first.wav", second = folder + "\\second.wav";
  WriteTone(first, 100, 440);
  WriteTone(second, 100, 440);
  TZentraApp& app = Open();
  ASSERT_TRUE(Add(first).has_value());
  EXPECT_EQ(Nodes(), (std::vector<std::string>{first}));
  app.RichEdit1.SetItemIndex(0);
  ASSERT_TRUE(Add(second).has_value());
  EXPECT_EQ(Items(), (std::vector<std::string>{"first.wav", "second.wav"}));
  // OK does not write the playlist; "Save" does.
  app.Button1.Click();
  EXPECT_FALSE(FileExists((folder + "\\PlayList.pla").c_str()));
  app.Button10.Click();
  EXPECT_EQ(ReadFile(folder + "\\PlayList.pla"), first + "\r\n" + second + "\r\n");
}

TEST_F(PlaylistTest, SaveAfterDeletingEveryEntryWritesAnEmptyFile) {
  WritePlaylist("C:\\1.mp3\r\nC:\\2.mp3\r\n");
  TZentraApp& app = Open();
  app.Button6.Click();  // the last entry is selected
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"C:\\1.mp3"}));
  EXPECT_EQ(app.RichEdit1.ItemIndex(), 0);
  app.Button6.Click();
  EXPECT_EQ(app.playlistHead, nullptr);
  app.Button6.Click();  // nothing selected in an empty list: nothing happens
  app.Button10.Click();
  EXPECT_EQ(ReadFile(folder + "\\PlayList.pla"), "");
}

// The output captured so far, left channel, and whether a stretch of it is loud.
std::vector<int16_t> Captured() {
  std::vector<int16_t> left;
  const char* capture = std::getenv("HALDEN_CAPTURE");
  if (capture == nullptr) return left;
  std::string path = std::string("Z:") + capture;
  for (char& c : path)
    if (c == '/') c = '\\';
  const std::string bytes = ReadFile(path);
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    int16_t sample;
    std::memcpy(&sample, bytes.data() + i, 2);
    left.push_back(sample);
  }
  return left;
}

// Zero crossings per second over the loud samples from `from` on.
double LoudFrequency(const std::vector<int16_t>& samples, size_t from, size_t& loud) {
  size_t first = 0, last = 0, crossings = 0;
  loud = 0;
  for (size_t i = from; i < samples.size(); ++i) {
    if (std::abs(samples[i]) < 1000) continue;
    if (loud == 0) first = i;
    last = i;
    ++loud;
  }
  for (size_t i = first + 1; i <= last && loud > 0; ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  return loud > 0 ? crossings / 2.0 / ((last - first + 1) / 44100.0) : 0.0;
}

TEST_F(PlaylistTest, PlayIsHeardAndDeleteOfThePlayingEntryStopsIt) {
  ASSERT_NE(std::getenv("HALDEN_CAPTURE"), nullptr) << "the test runs with its audio captured";
  const std::string tone = folder + "\\tone.wav", other = folder + "\\other.wav";
  WriteTone(tone, 4000, 1000);
  WriteTone(other, 4000, 500);
  WritePlaylist(tone + "\r\n" + other + "\r\nC:\\missing.mp3\r\n");
  SetUserDword("MusicVolume", 100);
  TZentraApp& app = Open();
  ASSERT_EQ(soundManager.enabled, 1) << "the audio library did not open";

  const size_t before = Captured().size();
  app.RichEdit1.SetItemIndex(0);
  app.BitBtn1.Click();
  ASSERT_NE(app.currentStream, 0u);
  EXPECT_EQ(app.playingIndex, 0);
  Sleep(700);
  size_t loud = 0;
  const double frequency = LoudFrequency(Captured(), before, loud);
  EXPECT_GT(loud, 44100u / 4) << "the tone was not heard";
  EXPECT_NEAR(frequency, 1000.0, 60.0);

  // Deleting another entry keeps it playing.
  app.RichEdit1.SetItemIndex(1);
  app.Button6.Click();
  const uint32_t playing = app.currentStream;
  const QWORD at = BASS_ChannelGetPosition(playing);
  Sleep(300);
  EXPECT_GT(BASS_ChannelGetPosition(playing), at);
  EXPECT_EQ(Nodes().size(), 2u);

  // Deleting the entry that plays stops it.
  app.RichEdit1.SetItemIndex(0);
  app.Button6.Click();
  const QWORD stoppedAt = BASS_ChannelGetPosition(playing);
  Sleep(300);
  EXPECT_EQ(BASS_ChannelGetPosition(playing), stoppedAt);
  EXPECT_EQ(app.playingIndex, 0);  // not shifted
  EXPECT_EQ(app.RichEdit1.ItemIndex(), 0);

  // An entry the library cannot open plays nothing.
  app.BitBtn1.Click();
  EXPECT_EQ(app.currentStream, 0u);
}

TEST_F(PlaylistTest, MusicSwitchAndStopEndThePreview) {
  const std::string tone = folder + "\\tone.wav";
  WriteTone(tone, 4000, 1000);
  WritePlaylist(tone + "\r\n");
  TZentraApp& app = Open();
  ASSERT_EQ(soundManager.enabled, 1);
  app.BitBtn1.Click();
  ASSERT_NE(app.currentStream, 0u);
  Sleep(200);
  SendMessageA(app.CheckBox1.Handle(), BM_CLICK, 0, 0);  // music off
  EXPECT_EQ(ConfigSettings.Music, 0);
  std::vector<forms::TControl*> nine = {&app.Label6,   &app.TrackBar5, &app.RichEdit1, &app.Button5,  &app.Button6,
                                        &app.Button11, &app.Button10,  &app.BitBtn1,   &app.CheckBox2};
  for (forms::TControl* c : nine) EXPECT_FALSE(c->Enabled());
  const QWORD at = BASS_ChannelGetPosition(app.currentStream);
  Sleep(250);
  EXPECT_EQ(BASS_ChannelGetPosition(app.currentStream), at);
  SendMessageA(app.CheckBox1.Handle(), BM_CLICK, 0, 0);  // on again
  for (forms::TControl* c : nine) EXPECT_TRUE(c->Enabled());

  app.BitBtn1.Click();
  Sleep(200);
  app.Button11.Click();
  const QWORD stopped = BASS_ChannelGetPosition(app.currentStream);
  Sleep(250);
  EXPECT_EQ(BASS_ChannelGetPosition(app.currentStream), stopped);
}

}  // namespace
}  // namespace config_test
