/*
 * A process-wide stopwatch: AppTimer forwards each command to one static FrameClock, which on its
 * first command picks the performance counter or timeGetTime. Each mode keeps a base for AppTime,
 * a stop mark and a last-elapsed mark. While stopped, every command except Start and AbsoluteTime
 * reads the frozen stop time, and Advance moves that frozen time forward by a tenth of a second.
 */
#include "app_timer.h"

#include <windows.h>
#include <mmsystem.h>

namespace {
// The constexpr constructor gives this object constant initialization, so AppTimer works even when
// called from other static initializers.
FrameClock processClock;
}

float AppTimer(int32_t command) { return processClock.Run(command); }

float FrameClock::Run(int32_t command) {
  if (!initialised_) {
    initialised_ = true;
    LARGE_INTEGER frequency{};
    const bool counterAvailable = QueryPerformanceFrequency(&frequency) != 0 && frequency.QuadPart > 0;
    // A requested Counter source is used even when the frequency query fails; frequency_ is then
    // 1, so the divisions stay defined.
    useCounter_ = requestedSource_ == Source::Counter || (requestedSource_ == Source::Automatic && counterAvailable);
    frequency_ = counterAvailable ? frequency.QuadPart : 1;
  }
  return useCounter_ ? RunCounter(command) : RunClock(command);
}

float FrameClock::RunCounter(int32_t command) {
  int64_t now;
  if (counterStop_ != 0 && command != Start && command != AbsoluteTime) {
    now = counterStop_;
  } else {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    now = counter.QuadPart;
  }
  const double frequency = static_cast<double>(frequency_);
  switch (command) {
    case Reset:
      counterBase_ = now;
      counterLastElapsed_ = now;
      return 0.0f;
    case Start:
      // Start moves the base forward by the paused span so AppTime leaves the pause out. Example:
      // stopped at 100 seconds, started at 130, the base moves 30 seconds later.
      counterBase_ += now - counterStop_;
      counterStop_ = 0;
      counterLastElapsed_ = now;
      return 0.0f;
    case Stop:
      counterStop_ = now;
      counterLastElapsed_ = now;
      return 0.0f;
    case Advance:
      // One tenth of the counter frequency, the same 0.1 seconds the clock mode adds.
      counterStop_ += frequency_ / 10;
      return 0.0f;
    case AbsoluteTime:
      return static_cast<float>(static_cast<double>(now) / frequency);
    case AppTime:
      return static_cast<float>(static_cast<double>(now - counterBase_) / frequency);
    case ElapsedTime: {
      const double elapsed = static_cast<double>(now - counterLastElapsed_) / frequency;
      counterLastElapsed_ = now;
      return static_cast<float>(elapsed);
    }
    default:
      return -1.0f;
  }
}

float FrameClock::RunClock(int32_t command) {
  double now;
  if (clockStop_ != 0.0 && command != Start && command != AbsoluteTime) {
    now = clockStop_;
  } else {
    // timeGetTime counts milliseconds; times are kept in seconds.
    now = timeGetTime() * 0.001;
  }
  switch (command) {
    case Reset:
      clockBase_ = now;
      clockLastElapsed_ = now;
      return 0.0f;
    case Start:
      clockBase_ += now - clockStop_;
      clockStop_ = 0.0;
      clockLastElapsed_ = now;
      return 0.0f;
    case Stop:
      clockStop_ = now;  // the elapsed-time mark keeps its value in this mode
      return 0.0f;
    case Advance:
      clockStop_ += 0.1;
      return 0.0f;
    case AbsoluteTime:
      return static_cast<float>(now);
    case AppTime:
      return static_cast<float>(now - clockBase_);
    case ElapsedTime: {
      const double elapsed = now - clockLastElapsed_;
      clockLastElapsed_ = now;
      return static_cast<float>(elapsed);
    }
    default:
      return -1.0f;
  }
}
