#include <gtest/gtest.h>
#include <windows.h>

#include "app_timer.h"

namespace {
constexpr float kSleepSeconds = 0.06f;
// Sleep never returns early by more than a timer tick; the upper bound only guards against
// nonsense such as a wrong frequency, not against a slow machine.
constexpr float kEarly = 0.015f;
constexpr float kNonsense = 30.0f;

void Pause() { Sleep(static_cast<DWORD>(kSleepSeconds * 1000)); }

class FrameClockTest : public ::testing::TestWithParam<FrameClock::Source> {};

TEST_P(FrameClockTest, ElapsedTimeMeasuresBetweenCalls) {
  FrameClock clock(GetParam());
  clock.Run(Reset);
  Pause();
  const float elapsed = clock.Run(ElapsedTime);
  EXPECT_GT(elapsed, kSleepSeconds - kEarly);
  EXPECT_LT(elapsed, kNonsense);
  // The mark moved: an immediate second reading is (nearly) zero.
  EXPECT_LT(clock.Run(ElapsedTime), kSleepSeconds - kEarly);
}

TEST_P(FrameClockTest, StoppedTimerHoldsAppTimeButNotAbsoluteTime) {
  FrameClock clock(GetParam());
  clock.Run(Reset);
  Pause();
  EXPECT_EQ(clock.Run(Stop), 0.0f);
  const float appTimeAtStop = clock.Run(AppTime);
  const float absoluteAtStop = clock.Run(AbsoluteTime);
  Pause();
  EXPECT_EQ(clock.Run(AppTime), appTimeAtStop);
  EXPECT_GT(clock.Run(AbsoluteTime), absoluteAtStop + kSleepSeconds - kEarly);
  EXPECT_GT(appTimeAtStop, kSleepSeconds - kEarly);
}

TEST_P(FrameClockTest, AdvanceMovesTheStopMomentByATenth) {
  FrameClock clock(GetParam());
  clock.Run(Reset);
  clock.Run(Stop);
  const float before = clock.Run(AppTime);
  EXPECT_EQ(clock.Run(Advance), 0.0f);
  EXPECT_NEAR(clock.Run(AppTime) - before, 0.1f, 0.002f);
}

TEST_P(FrameClockTest, StartThenResetCountsFromTheReset) {
  FrameClock clock(GetParam());
  clock.Run(Reset);
  clock.Run(Stop);
  Pause();
  clock.Run(Start);
  clock.Run(Reset);
  EXPECT_LT(clock.Run(AppTime), kSleepSeconds - kEarly);
  Pause();
  EXPECT_GT(clock.Run(AppTime), kSleepSeconds - kEarly);
}

TEST_P(FrameClockTest, UnknownCommandsAnswerMinusOne) {
  FrameClock clock(GetParam());
  EXPECT_EQ(clock.Run(7), -1.0f);
  EXPECT_EQ(clock.Run(-1), -1.0f);
}

INSTANTIATE_TEST_SUITE_P(BothSources, FrameClockTest,
                         ::testing::Values(FrameClock::Source::Counter, FrameClock::Source::Clock),
                         [](const auto& info) {
                           return std::string(info.param == FrameClock::Source::Counter ? "Counter" : "Clock");
                         });

// The two modes differ after Stop: the counter moves the elapsed-time mark to the stop moment,
// the clock keeps it where the last ElapsedTime left it.
TEST(FrameClockModes, ElapsedTimeRightAfterStop) {
  FrameClock counter(FrameClock::Source::Counter);
  FrameClock clock(FrameClock::Source::Clock);
  for (FrameClock* c : {&counter, &clock}) c->Run(Reset);
  Pause();
  for (FrameClock* c : {&counter, &clock}) c->Run(Stop);
  EXPECT_TRUE(counter.UsesCounter());
  EXPECT_FALSE(clock.UsesCounter());
  EXPECT_EQ(counter.Run(ElapsedTime), 0.0f);
  EXPECT_GT(clock.Run(ElapsedTime), kSleepSeconds - kEarly);
}

// The process-wide timer measures with the counter on a system that has one: ElapsedTime right
// after Stop reads 0, where the plain clock would give the time since the last ElapsedTime.
TEST(ProcessTimer, UsesThePerformanceCounterWhenPresent) {
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
      << "this system has no performance counter, so the case cannot be told apart";
  EXPECT_EQ(AppTimer(Reset), 0.0f);
  AppTimer(ElapsedTime);
  Pause();
  EXPECT_GT(AppTimer(AppTime), kSleepSeconds - kEarly);
  EXPECT_EQ(AppTimer(Stop), 0.0f);
  EXPECT_EQ(AppTimer(ElapsedTime), 0.0f);
  AppTimer(Start);  // running again, as the other users of the process timer expect
  AppTimer(Reset);
  EXPECT_EQ(AppTimer(99), -1.0f);
}
}  // namespace
