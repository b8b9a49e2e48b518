// The overlay: clock and counter texts, the fade and slide timing, and what it draws on a real
// device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_test_support.h"
#include "geometry_buffers.h"
#include "hud_text.h"
#include "saver_application.h"
#include "texture_manager.h"

namespace {
// E stands for the empty-slot glyph code, kept to one letter so the case tables below line up; any
// slot a text leaves unfilled is expected to hold it.
constexpr int E = kNoGlyph;

// Each case gives the time text, the clock format, the slot count BuildClockGlyphs must return,
// and the glyph code for every one of the kClockSlots slots. Code 10 fills slots 2 and 5, between
// the hour, minute and second pairs. In the 12-hour cases the hour is folded: "00" gives 12 AM,
// "09" gives an empty first slot then 9 AM, "13" gives 1 PM, and "22" gives 10 PM.
TEST(ClockGlyphsTest, TwentyFourAndTwelveHourTexts) {
  struct Case {
    const char* time;
    bool twentyFourHour;
    int count;
    int glyphs[kClockSlots];
  };
  const Case cases[] = {
      {"09:05:03", true, 8, {0, 9, 10, 0, 5, 10, 0, 3, E, E}},
      {"23:59:58", true, 8, {2, 3, 10, 5, 9, 10, 5, 8, E, E}},
      {"00:30:00", false, 10, {1, 2, 10, 3, 0, 10, 0, 0, kGlyphA, kGlyphM}},
      {"09:05:03", false, 10, {E, 9, 10, 0, 5, 10, 0, 3, kGlyphA, kGlyphM}},
      {"12:30:00", false, 10, {1, 2, 10, 3, 0, 10, 0, 0, kGlyphP, kGlyphM}},
      {"13:00:00", false, 10, {E, 1, 10, 0, 0, 10, 0, 0, kGlyphP, kGlyphM}},
      {"11:59:59", false, 10, {1, 1, 10, 5, 9, 10, 5, 9, kGlyphA, kGlyphM}},
      {"22:10:00", false, 10, {1, 0, 10, 1, 0, 10, 0, 0, kGlyphP, kGlyphM}},
  };
  for (const Case& c : cases) {
    int glyphs[kClockSlots];
    // The local array is not initialised, so the 24-hour cases' expectation of E in slots 8 and 9
    // holds only if BuildClockGlyphs writes E there itself.
    EXPECT_EQ(BuildClockGlyphs(c.time, c.twentyFourHour, glyphs), c.count) << c.time;
    for (int i = 0; i < kClockSlots; ++i) EXPECT_EQ(glyphs[i], c.glyphs[i]) << c.time << " slot " << i;
  }
}

// The count follows only the format, 8 or 10, even for empty or malformed texts. Reading must stay
// within the text and writing within kClockSlots.
TEST(ClockGlyphsTest, ShortOrOddTextsStayInBounds) {
  int glyphs[kClockSlots];
  // An empty 24-hour text still reports eight slots, and its first hour digit comes out empty.
  EXPECT_EQ(BuildClockGlyphs("", true, glyphs), 8);
  EXPECT_EQ(glyphs[0], E);
  // "ab" has no digits, so the hour is read as 0 and folded to 12, giving 1 and 2. Slot 2, where a
  // full text has its separator, is empty because the text has no third character.
  EXPECT_EQ(BuildClockGlyphs("ab", false, glyphs), 10);
  EXPECT_EQ(glyphs[0], 1);  // an unreadable hour counts as midnight
  EXPECT_EQ(glyphs[1], 2);
  EXPECT_EQ(glyphs[2], E);
  // A non-digit in a digit position, here the 'x' at index 1, gives an empty slot and not a
  // number.
  EXPECT_EQ(BuildClockGlyphs("1x:zz:~~", true, glyphs), 8);
  EXPECT_EQ(glyphs[1], E);
}

// Each case gives the value and its exact glyph sequence. INT32_MIN has no positive int32_t
// counterpart, yet it must come out as a minus sign and its ten digits, eleven slots in all.
TEST(CounterGlyphsTest, DigitsAndMinus) {
  struct Case {
    int32_t value;
    std::vector<int> glyphs;
  };
  const Case cases[] = {
      {0, {0}},
      {60, {6, 0}},
      {1234, {1, 2, 3, 4}},
      {-7, {kGlyphMinus, 7}},
      {INT32_MIN, {kGlyphMinus, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
  };
  for (const Case& c : cases) {
    int glyphs[kCounterSlots];
    // ASSERT, not EXPECT, so a wrong count ends the case before the loop reads slots that were
    // never written.
    ASSERT_EQ(BuildCounterGlyphs(c.value, glyphs), static_cast<int>(c.glyphs.size())) << c.value;
    for (size_t i = 0; i < c.glyphs.size(); ++i) EXPECT_EQ(glyphs[i], c.glyphs[i]) << c.value;
  }
}

// Frames until an animation stops, at a given averageStep.
template <typename Step>
int FramesUntilStopped(Step step, bool& animating, int limit = 100000) {
  // This counts step calls until the step clears animating. The 100000 limit ends a step that
  // never stops with a wrong count instead of a hung test.
  int frames = 0;
  while (animating && frames < limit) {
    step();
    ++frames;
  }
  return frames;
}

// At this averageStep each call moves the alpha by 2 from its default of 0. After 127 calls the
// alpha is 254, and the 128th call passes 255, is clamped to 255, turns the direction to -1 and
// clears animating, while showTime stays 1.
TEST(HudAnimationTest, ClockFadesInAndOutAt200PerSecond) {
  HudAnimation state;
  bool animating = true;
  int32_t showTime = 1;
  const float averageStep = 0.0001f;  // 10 ms frames
  // 255 / 2 per frame: the 128th frame passes 255.
  EXPECT_EQ(FramesUntilStopped([&] { StepClockFade(state, averageStep, animating, showTime); }, animating), 128);
  EXPECT_EQ(state.clockAlpha, 255.0f);
  EXPECT_EQ(state.clockFadeDirection, -1.0f);
  EXPECT_EQ(showTime, 1);

  // Key T: the clock stays shown while it fades out, then ShowTime becomes 0.
  animating = true;
  showTime = 1;
  // One call from 255 gives 253. The clock must stay shown while it dims, so showTime is still 1.
  StepClockFade(state, averageStep, animating, showTime);
  EXPECT_NEAR(state.clockAlpha, 253.0f, 1e-3);
  EXPECT_EQ(showTime, 1);
  // 253 - 2 x 126 = 1, so the 127th further call goes below 0. It is clamped to 0, turns the
  // direction back to +1, and only then sets showTime to 0.
  EXPECT_EQ(FramesUntilStopped([&] { StepClockFade(state, averageStep, animating, showTime); }, animating), 127);
  EXPECT_EQ(state.clockAlpha, 0.0f);
  EXPECT_EQ(state.clockFadeDirection, 1.0f);
  EXPECT_EQ(showTime, 0);
}

// The help picture's x runs from -0.3, hidden, to 0, fully in. The slide-in sets showHelp to 1,
// and the slide-out clears it only once x is back at -0.3.
TEST(HudAnimationTest, HelpSlidesInAndOutInOneSecond) {
  HudAnimation state;
  bool animating = true;
  int32_t showHelp = 0;
  const float averageStep = 0.0002f;  // 20 ms frames: 0.006 per frame, 50 frames for 0.3
  // 0.3 / 0.006 = 50 calls, with one more allowed for float rounding. The end must still be
  // clamped to exactly 0.
  const int in = FramesUntilStopped([&] { StepHelpSlide(state, averageStep, animating, showHelp); }, animating);
  EXPECT_GE(in, 50);
  EXPECT_LE(in, 51);
  EXPECT_EQ(state.helpPictureX, 0.0f);
  EXPECT_EQ(showHelp, 1);
  animating = true;
  // The reverse starts at once: the first call moves x below 0, but the help stays shown until the
  // slide ends.
  StepHelpSlide(state, averageStep, animating, showHelp);
  EXPECT_LT(state.helpPictureX, 0.0f);
  EXPECT_EQ(showHelp, 1);
  FramesUntilStopped([&] { StepHelpSlide(state, averageStep, animating, showHelp); }, animating);
  EXPECT_EQ(state.helpPictureX, -0.3f);
  EXPECT_EQ(showHelp, 0);
  EXPECT_EQ(state.helpSlideDirection, 1.0f);
}

// A zero frame time must leave both animations running and both values at their defaults, alpha 0
// and x -0.3, however many calls are made. A step that moved by a fixed minimum would fail here.
TEST(HudAnimationTest, NoFrameTimeMovesNothing) {
  HudAnimation state;
  bool clockAnimating = true;
  bool helpAnimating = true;
  int32_t showTime = 1;
  int32_t showHelp = 1;
  for (int i = 0; i < 100; ++i) {
    StepClockFade(state, 0.0f, clockAnimating, showTime);
    StepHelpSlide(state, 0.0f, helpAnimating, showHelp);
  }
  EXPECT_TRUE(clockAnimating);
  EXPECT_TRUE(helpAnimating);
  EXPECT_EQ(state.clockAlpha, 0.0f);
  EXPECT_EQ(state.helpPictureX, -0.3f);
}

// The base class's overlay layout, written out here so that the drawn glyphs are looked for
// where they belong, not where the code's own table puts them. Fractions of the viewport.
struct HudLayout {
  // Height and width of one glyph as fractions of the viewport; at 640 x 480 a glyph is about 23.7
  // pixels wide and 23 high.
  float glyphHeight;
  float glyphWidth;
  float advanceFactor;  // slot n lies n x glyph width x this right of the string's x
  float clockX;         // left edge of the 24-hour string
  // The clock's top edge: 0.92 x 480 = 441.6 pixels, so its glyphs end near row 465.
  float clockY;
  // The frame counter's top-left corner, about 6 pixels from the left and 5 from the top at 640 x
  // 480.
  float counterX;
  float counterY;
};
constexpr HudLayout kLayout = {0.048f, 0.037f, 1.0f, 0.7f, 0.92f, 0.01f, 0.01f};

// On the real device: glyph pictures in the texture manager, the overlay drawn over black.
class HudOverlayDrawTest : public EngineDeviceTest {
 protected:
  void SetUp() override {
    EngineDeviceTest::SetUp();
    textureManager.Init(direct3D, device, D3DFMT_X8R8G8B8, window);
    geometryBuffers.SetDevice(device, window);
    // Test mode and the device must be set before DrawLoadingScreen, because the overlay draws
    // below rely on the quad it leaves.
    app.mode = SaverMode::Test;
    app.device = device;
    app.DrawLoadingScreen(device, 0);  // makes the overlay's quad
    // Digits are white pictures, the colon a black one, so the colon slots stay dark.
    const std::vector<uint8_t> white = MakeBmp(16, 16, 0xFFFFFF);
    const std::vector<uint8_t> black = MakeBmp(16, 16, 0x000000);
    // The names are listed in glyph-code order, so the picture loaded under names[i] is the one
    // stored in digitTextures[i].
    const char* names[kDigitTextureCount] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "t", "q", "A", "M", "P"};
    for (int i = 0; i < kDigitTextureCount; ++i) {
      const std::vector<uint8_t>& picture = i == kGlyphColon ? black : white;
      app.digitTextures[i] =
          textureManager.LoadFromMemory(picture.data(), static_cast<uint32_t>(picture.size()), names[i], "Digits\\");
    }
    // A fully shown, still clock with no counter or help. Tests change only the fields they check.
    app.settings.ShowTime = 1;
    app.settings.ShowFPS = 0;
    app.settings.ShowHelp = 0;
    app.clockAnimating = false;
    app.helpAnimating = false;
    app.hudAnimation.clockAlpha = 255.0f;
  }
  void TearDown() override {
    // app.device is cleared before the base teardown releases the device, so the application keeps
    // no pointer to it.
    app.device = nullptr;
    EngineDeviceTest::TearDown();
  }
  Frame Draw(const char* time) {
    // Each frame starts from opaque black with depth 1 and draws only the overlay, so anything lit
    // comes from DrawHudOverlayAt. Counter-clockwise culling is set so the overlay's quads must
    // have a winding that survives it.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    EXPECT_EQ(app.DrawHudOverlayAt(device, time), 0);
    device->EndScene();
    return ReadBackBuffer(device);
  }
  // Mean brightness of the face of slot n of a string starting at x (fractions), inset a little.
  double SlotBrightness(const Frame& frame, float x, float y, int n) const {
    const float w = kLayout.glyphWidth;
    const float h = kLayout.glyphHeight;
    // For example, the clock's slot 1 at 640 pixels wide has its left edge at (0.7 + 0.037) x 640
    // = 471.7.
    const float left = (x + n * w * kLayout.advanceFactor) * frame.width;
    const float top = y * frame.height;
    // Only the middle half of the slot is sampled, here columns 477 to 489 for slot 1, so quad
    // edges and neighbouring glyphs stay out of the mean.
    const UINT x0 = static_cast<UINT>(left + 0.25f * w * frame.width);
    const UINT x1 = static_cast<UINT>(left + 0.75f * w * frame.width);
    const UINT y0 = static_cast<UINT>(top + 0.25f * h * frame.height);
    const UINT y1 = static_cast<UINT>(top + 0.75f * h * frame.height);
    return frame.MeanBrightness(x0, y0, x1, y1);
  }

  SaverApplication app;
};

TEST_F(HudOverlayDrawTest, TwentyFourHourClockLiesAtItsPlaceBottomRight) {
  app.settings.DigClock_24H = 1;
  const Frame frame = Draw("09:05:03");
  ASSERT_EQ(frame.width, 640u);
  // Slots 2 and 5 hold the separator glyph, whose picture is black; the other six are white
  // digits.
  const bool lit[8] = {true, true, false, true, true, false, true, true};
  for (int n = 0; n < 8; ++n) {
    const double brightness = SlotBrightness(frame, kLayout.clockX, kLayout.clockY, n);
    if (lit[n]) {
      EXPECT_GT(brightness, 200.0) << "slot " << n;
    } else {
      EXPECT_LT(brightness, 30.0) << "slot " << n;
    }
  }
  // Nothing left of the clock, above it, below its glyphs, or where a ninth glyph would be.
  EXPECT_LT(frame.MeanBrightness(0, 0, 640, 400), 1.0);
  const UINT clockLeft = static_cast<UINT>(kLayout.clockX * frame.width);
  const UINT clockTop = static_cast<UINT>(kLayout.clockY * frame.height);
  // 0.92 + 1.1 x 0.048 = 0.9728, and 0.9728 x 480 = 466.9. Rows from 467 therefore lie below the
  // glyphs with a tenth of their height to spare.
  const UINT belowGlyphs = static_cast<UINT>((kLayout.clockY + 1.1f * kLayout.glyphHeight) * frame.height) + 1;
  // clockLeft is 0.7 x 640 = 448, so columns 0 to 446 are checked, with one pixel of margin.
  EXPECT_LT(frame.MeanBrightness(0, clockTop, clockLeft - 1, frame.height), 1.0);
  EXPECT_LT(frame.MeanBrightness(clockLeft, belowGlyphs, frame.width, frame.height), 1.0);
  EXPECT_LT(SlotBrightness(frame, kLayout.clockX, kLayout.clockY, 8), 1.0);
  // The render states are restored.
  DWORD value = 0;
  // Whatever the overlay set while drawing, depth testing must be on and blending off once it
  // returns.
  device->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(FALSE));
}

TEST_F(HudOverlayDrawTest, TwelveHourClockStartsTwoSlotsLeftWithAnEmptyFirstSlot) {
  app.settings.DigClock_24H = 0;
  const Frame frame = Draw("13:00:00");
  // The 12-hour string starts two slot widths further left: 0.7 - 2 x 0.037 = 0.626, about column
  // 400. Its ten slots then end at 0.996, where the 24-hour clock's eight end.
  const float x = kLayout.clockX - 2.0f * kLayout.glyphWidth * kLayout.advanceFactor;
  // "13:00:00" gives an empty slot 0, then 1, a separator, 0 0, a separator, 0 0, P, M; slot 5 is
  // the unchecked second separator.
  EXPECT_LT(SlotBrightness(frame, x, kLayout.clockY, 0), 1.0);
  const int litSlots[] = {1, 3, 4, 6, 7, 8, 9};
  for (int n : litSlots) EXPECT_GT(SlotBrightness(frame, x, kLayout.clockY, n), 200.0) << "slot " << n;
  EXPECT_LT(SlotBrightness(frame, x, kLayout.clockY, 2), 30.0);
}

TEST_F(HudOverlayDrawTest, AFadingClockIsDimmer) {
  app.settings.DigClock_24H = 1;
  // The stored alpha must reach the blend. A white '1' at alpha 100 over black should read about
  // 100, within 30 either way.
  app.hudAnimation.clockAlpha = 100.0f;
  const Frame frame = Draw("11:11:11");
  const double brightness = SlotBrightness(frame, kLayout.clockX, kLayout.clockY, 0);
  EXPECT_GT(brightness, 70.0);
  EXPECT_LT(brightness, 130.0);  // about 100 / 255 of white
}

TEST_F(HudOverlayDrawTest, FrameCounterAndHelpPicture) {
  app.settings.ShowTime = 0;
  app.settings.ShowFPS = 1;
  app.framesPerSecond = 42;
  app.settings.ShowHelp = 1;
  // x 0 is the end of the slide-in, so the picture sits fully in its place and not partly off the
  // left edge.
  app.hudAnimation.helpPictureX = 0.0f;
  const std::vector<uint8_t> help = MakeBmp(32, 32, 0x808080);
  app.helpTexture =
      textureManager.LoadFromMemory(help.data(), static_cast<uint32_t>(help.size()), "help.JPG", "Notif\\");
  const Frame frame = Draw("00:00:00");
  // 42 is drawn as the glyphs 4 and 2 in slots 0 and 1, with nothing in slot 2.
  EXPECT_GT(SlotBrightness(frame, kLayout.counterX, kLayout.counterY, 0), 200.0);
  EXPECT_GT(SlotBrightness(frame, kLayout.counterX, kLayout.counterY, 1), 200.0);
  EXPECT_LT(SlotBrightness(frame, kLayout.counterX, kLayout.counterY, 2), 1.0);
  // The help picture fills the bottom-left 0.3 x 0.2 of the screen.
  const double helpBrightness = frame.MeanBrightness(10, 400, 180, 470);
  EXPECT_NEAR(helpBrightness, 128.0, 12.0);
  EXPECT_LT(frame.MeanBrightness(200, 400, 640, 470), 1.0);
  // No clock.
  EXPECT_LT(SlotBrightness(frame, kLayout.clockX, kLayout.clockY, 0), 1.0);
}

TEST_F(HudOverlayDrawTest, NothingShownDrawsNothingButRestoresStates) {
  app.settings.ShowTime = 0;
  // Stage 0's alpha operation is set to an unusual value first. It must still hold that value
  // after an overlay call that draws nothing, as must the depth test.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  const Frame frame = Draw("12:34:56");
  // Every flag is off, so the whole frame must stay at the black clear colour.
  EXPECT_LT(frame.MeanBrightness(0, 0, frame.width, frame.height), 0.01);
  DWORD value = 0;
  device->GetTextureStageState(0, D3DTSS_ALPHAOP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_SELECTARG2));
  device->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));
}
}  // namespace
