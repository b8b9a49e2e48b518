// The message handler with a real window and posted messages: the key table in each mode, the
// debounce accumulators, mouse, activation, system commands and power messages.
#include <gtest/gtest.h>

#include "host_test_support.h"

namespace {
// The CleanRegistry member clears the registry keys before and after each test.
class SaverInput : public ::testing::Test {
 protected:
  CleanRegistry registry;

  // Posts a message to the saver's window and dispatches it.
  static void Post(RecordingSaver& saver, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    // If the post fails, this fatal assertion returns only from Post, and the calling test goes
    // on.
    ASSERT_TRUE(PostMessageA(saver.mainWindow, message, wParam, lParam));
    // Dispatches the posted message, so the handler has run before the caller checks the result.
    PumpMessages();
  }
  static void Key(RecordingSaver& saver, WPARAM key) { Post(saver, WM_KEYDOWN, key); }
};

// A password check that lets everyone through (the system's check is stdcall).
BOOL WINAPI AcceptAnyPassword(HWND) { return TRUE; }

// Names a mode in failure messages.
const char* ModeName(SaverMode mode) {
  switch (mode) {
    case Full:
      return "Full";
    case Test:
      return "Test";
    case Preview:
      return "Preview";
    default:
      return "other";
  }
}
}  // namespace

// Eight inputs in each of three modes, each case on a fresh saver. In Full mode an input shuts
// down once and sets quitRequested. In Test mode it is passed on, and in Preview mode it is
// neither.
TEST_F(SaverInput, UnlistedKeysAndMouseButtonsByMode) {
  struct InputCase {
    SaverMode mode;
    bool ends;      // the saver shuts down
    bool passedOn;  // the message reaches the default procedure
  };
  const InputCase modes[] = {{Full, true, false}, {SaverMode::Test, false, true}, {Preview, false, false}};
  const std::pair<UINT, WPARAM> inputs[] = {{WM_KEYDOWN, VK_SPACE}, {WM_KEYDOWN, VK_RETURN}, {WM_KEYDOWN, VK_ESCAPE},
                                            {WM_KEYDOWN, VK_LEFT},  {WM_KEYDOWN, 'Q'},       {WM_LBUTTONDOWN, 0},
                                            {WM_RBUTTONDOWN, 0},    {WM_MBUTTONDOWN, 0}};
  for (const InputCase& c : modes) {
    for (const auto& [message, wParam] : inputs) {
      // A fresh saver per case keeps shutdowns and the message log from carrying over.
      RecordingSaver saver;
      saver.OpenWindowAs(c.mode);
      Post(saver, message, wParam);
      EXPECT_EQ(saver.shutdowns, c.ends ? 1 : 0) << ModeName(c.mode) << " message " << message << " " << wParam;
      EXPECT_EQ(saver.quitRequested, c.ends) << ModeName(c.mode);
      EXPECT_EQ(saver.PassedOn(message), c.passedOn) << ModeName(c.mode) << " message " << message;
    }
  }
}

TEST_F(SaverInput, HelpKeyStartsASlideOnlyWhenNoneRuns) {
  for (SaverMode mode : {Full, SaverMode::Test, Preview}) {
    for (WPARAM key : {WPARAM{'H'}, WPARAM{VK_NUMPAD8}, WPARAM{VK_F1}}) {
      RecordingSaver saver;
      saver.OpenWindowAs(mode);
      // Set to false, so the first press has a slide to start.
      saver.helpAnimating = false;
      Key(saver, key);
      EXPECT_TRUE(saver.helpAnimating) << ModeName(mode);
      // The second press sees helpAnimating already set and leaves it as it is.
      Key(saver, key);  // a repeat while the slide runs does nothing
      EXPECT_TRUE(saver.helpAnimating);
      EXPECT_EQ(saver.shutdowns, 0);
      EXPECT_FALSE(saver.PassedOn(WM_KEYDOWN));
    }
  }
}

TEST_F(SaverInput, MusicKeyDebounceAtTwoFrameRates) {
  struct DebounceCase {
    float averageStep;
    int presses;
    int expectedToggles;
  };
  // Above 10 ms per frame every press acts; at 0.00006 every second one.
  const DebounceCase cases[] = {{0.002f, 4, 4}, {0.00006f, 4, 2}, {0.00006f, 3, 1}};
  for (const DebounceCase& c : cases) {
    for (WPARAM key : {WPARAM{'M'}, WPARAM{VK_SUBTRACT}}) {
      RecordingSaver saver;
      saver.OpenWindowAs(Full);
      saver.averageStep = c.averageStep;
      int toggles = 0;
      for (int i = 0; i < c.presses; ++i) {
        // A toggle is counted when Music differs after the key press.
        const int32_t before = saver.settings.Music;
        Key(saver, key);
        if (saver.settings.Music != before) ++toggles;
      }
      EXPECT_EQ(toggles, c.expectedToggles) << c.averageStep << " x" << c.presses;
      EXPECT_EQ(saver.shutdowns, 0);
    }
  }
}

TEST_F(SaverInput, PauseKeyTransitions) {
  struct PauseCase {
    bool paused, transition;
    bool expectedPaused, expectedTransition;
  };
  // P starts a transition and flips paused only when no transition is running. A press during a
  // transition changes nothing.
  const PauseCase cases[] = {
      {false, false, true, true},  // running: slow down to a stop
      {true, false, false, true},  // stopped: speed up again
      {true, true, true, true},    // slowing down: nothing
      {false, true, false, true},  // speeding up: nothing
  };
  for (SaverMode mode : {Full, SaverMode::Test, Preview}) {
    for (const PauseCase& c : cases) {
      RecordingSaver saver;
      saver.OpenWindowAs(mode);
      saver.paused = c.paused;
      saver.pauseTransition = c.transition;
      Key(saver, 'P');
      EXPECT_EQ(saver.paused, c.expectedPaused) << ModeName(mode);
      EXPECT_EQ(saver.pauseTransition, c.expectedTransition) << ModeName(mode);
      EXPECT_EQ(saver.shutdowns, 0);
    }
  }
}

TEST_F(SaverInput, ClockKeyStartsAFadeAndShowsTheClock) {
  for (WPARAM key : {WPARAM{'T'}, WPARAM{VK_F5}}) {
    RecordingSaver saver;
    saver.OpenWindowAs(SaverMode::Test);
    saver.clockAnimating = false;
    saver.settings.ShowTime = 0;
    Key(saver, key);
    EXPECT_TRUE(saver.clockAnimating);
    EXPECT_EQ(saver.settings.ShowTime, 1);
    // ShowTime is reset so the next check shows that a press during the fade does not set it
    // again.
    saver.settings.ShowTime = 0;
    Key(saver, key);  // while the fade runs: nothing
    EXPECT_EQ(saver.settings.ShowTime, 0);
  }
}

TEST_F(SaverInput, TrackKeysShareOneAccumulator) {
  {
    RecordingSaver saver;
    saver.OpenWindowAs(Full);
    // With this step, X and Z each fill half of the track sum. X gives -1, Z and F11 give +1 and
    // F9 gives -1, and each acts only on the press that completes the shared sum.
    saver.averageStep = 0.00006f;
    Key(saver, 'X');  // not enough alone
    EXPECT_EQ(saver.trackStep, 0);
    Key(saver, 'Z');  // completes the sum that X started
    EXPECT_EQ(saver.trackStep, 1);
    Key(saver, VK_F9);
    EXPECT_EQ(saver.trackStep, 1);
    Key(saver, VK_F9);
    EXPECT_EQ(saver.trackStep, -1);
    // The music key has its own sum: a press of M in between does not complete a track press.
    Key(saver, 'X');
    Key(saver, 'M');
    EXPECT_EQ(saver.trackStep, -1);
    Key(saver, VK_F11);
    EXPECT_EQ(saver.trackStep, 1);
    EXPECT_EQ(saver.shutdowns, 0);
  }
  {
    RecordingSaver saver;
    saver.OpenWindowAs(Preview);
    saver.averageStep = 0.5f;
    Key(saver, 'X');
    // With a large step a single press completes the sum, so X acts at once and gives -1.
    EXPECT_EQ(saver.trackStep, -1);
  }
}

TEST_F(SaverInput, SettingsKeyWritesStartsTheConfiguratorAndEnds) {
  for (SaverMode mode : {SaverMode::Test, Preview}) {
    for (WPARAM key : {WPARAM{'S'}, WPARAM{VK_F4}}) {
      // The fixture clears the registry only once per test, so each iteration clears it again
      // before checking the written Width.
      CleanRegistry::Clear();
      RecordingSaver saver;
      saver.OpenWindowAs(mode);
      saver.settings.Width = 1024;
      Key(saver, key);
      EXPECT_TRUE(settingsWritten);
      EXPECT_EQ(saver.shutdowns, 1) << ModeName(mode);
      EXPECT_TRUE(saver.quitRequested);
      HKEY settingsKey = nullptr;
      ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &settingsKey), ERROR_SUCCESS);
      DWORD width = 0, size = sizeof(width);
      EXPECT_EQ(RegQueryValueExA(settingsKey, "Width", nullptr, nullptr, reinterpret_cast<BYTE*>(&width), &size),
                ERROR_SUCCESS);
      RegCloseKey(settingsKey);
      EXPECT_EQ(width, 1024u);
    }
  }
}

TEST_F(SaverInput, MouseMovesEndTheSaverOnTheThirtyFirst) {
  for (SaverMode mode : {Full, SaverMode::Test}) {
    RecordingSaver saver;
    saver.OpenWindowAs(mode);
    saver.settings.ExitOnMouseMove = 1;
    // The countdown starts at 30, and each move lowers it by one. After 30 moves it is 0 with no
    // shutdown, and the 31st move ends the saver.
    for (int i = 0; i < 30; ++i) Post(saver, WM_MOUSEMOVE, 0, MAKELPARAM(i, i));
    EXPECT_EQ(saver.shutdowns, 0) << ModeName(mode);
    EXPECT_EQ(saver.mouseCountdown, 0);
    Post(saver, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    EXPECT_EQ(saver.shutdowns, 1) << ModeName(mode);
    EXPECT_FALSE(saver.PassedOn(WM_MOUSEMOVE));
  }
  {
    RecordingSaver saver;  // option off: never
    saver.OpenWindowAs(Full);
    saver.settings.ExitOnMouseMove = 0;
    for (int i = 0; i < 40; ++i) Post(saver, WM_MOUSEMOVE, 0, MAKELPARAM(i, i));
    EXPECT_EQ(saver.shutdowns, 0);
    // With the option off the countdown stays at 30, and every move is passed on.
    EXPECT_EQ(saver.mouseCountdown, 30);
    EXPECT_TRUE(saver.PassedOn(WM_MOUSEMOVE));
  }
  {
    RecordingSaver saver;  // preview ignores the mouse
    saver.OpenWindowAs(Preview);
    saver.settings.ExitOnMouseMove = 1;
    for (int i = 0; i < 40; ++i) Post(saver, WM_MOUSEMOVE, 0, MAKELPARAM(i, i));
    // Preview mode leaves the countdown at 30 even with the option on.
    EXPECT_EQ(saver.mouseCountdown, 30);
  }
}

TEST_F(SaverInput, ActivationSystemCommandsAndPower) {
  struct MessageCase {
    const char* label;
    SaverMode mode;
    UINT message;
    WPARAM wParam;
    bool withPasswordFunction;
    bool ends;
  };
  // Deactivation ends only Full mode. Close, window switching and screen-save commands end Full
  // mode, but minimize does not. A suspend ends the saver unless a password function is set. Each
  // message that ends the saver is kept from the default procedure, and every other one is passed
  // on.
  const MessageCase cases[] = {
      {"deactivated, Full", Full, WM_ACTIVATEAPP, 0, false, true},
      {"deactivated, Test", SaverMode::Test, WM_ACTIVATEAPP, 0, false, false},
      {"activated, Full", Full, WM_ACTIVATEAPP, 1, false, false},
      {"SC_CLOSE", Full, WM_SYSCOMMAND, SC_CLOSE, false, true},
      {"SC_NEXTWINDOW", Full, WM_SYSCOMMAND, SC_NEXTWINDOW, false, true},
      {"SC_PREVWINDOW", Full, WM_SYSCOMMAND, SC_PREVWINDOW, false, true},
      {"SC_SCREENSAVE", Full, WM_SYSCOMMAND, SC_SCREENSAVE, false, true},
      {"SC_MINIMIZE", Full, WM_SYSCOMMAND, SC_MINIMIZE, false, false},
      {"SC_CLOSE in Test", SaverMode::Test, WM_SYSCOMMAND, SC_CLOSE, false, false},
      {"suspend", Full, WM_POWERBROADCAST, PBT_APMSUSPEND, false, true},
      {"suspend with a password function", Full, WM_POWERBROADCAST, PBT_APMSUSPEND, true, false},
      {"resume", Full, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, false, false},
  };
  for (const MessageCase& c : cases) {
    RecordingSaver saver;
    saver.OpenWindowAs(c.mode);
    // Any non-null password function is enough to keep a suspend from ending the saver.
    if (c.withPasswordFunction) saver.verifyPassword = AcceptAnyPassword;
    Post(saver, c.message, c.wParam);
    EXPECT_EQ(saver.shutdowns, c.ends ? 1 : 0) << c.label;
    EXPECT_EQ(saver.PassedOn(c.message), !c.ends) << c.label;
  }
}

TEST_F(SaverInput, CloseDestroyAndCursor) {
  RecordingSaver saver;
  saver.OpenWindowAs(Full);
  // WM_SETCURSOR is answered with 1 and not passed on.
  EXPECT_EQ(SendMessageA(saver.mainWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(saver.mainWindow), HTCLIENT), 1);
  EXPECT_FALSE(saver.PassedOn(WM_SETCURSOR));
  // WM_CLOSE only requests the quit: no shutdown runs, and the window is not destroyed.
  EXPECT_EQ(SendMessageA(saver.mainWindow, WM_CLOSE, 0, 0), 1);
  EXPECT_TRUE(saver.quitRequested);
  EXPECT_EQ(saver.shutdowns, 0);
  EXPECT_TRUE(IsWindow(saver.mainWindow));  // WM_CLOSE is not passed on, the window stays
}

TEST_F(SaverInput, ShutdownCanBeReachedTwice) {
  RecordingSaver saver;
  saver.OpenWindowAs(Full);
  // Each Space press reaches the shutdown path, so it runs twice. After that, device and
  // passwordLibrary are both null.
  Key(saver, VK_SPACE);
  Key(saver, VK_SPACE);
  EXPECT_EQ(saver.shutdowns, 2);
  EXPECT_EQ(saver.device, nullptr);
  EXPECT_EQ(saver.passwordLibrary, nullptr);
}
