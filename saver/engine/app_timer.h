#pragma once
#include <cstdint>

enum TimerCommand : int32_t {
  Reset = 0,
  Start = 1,
  Stop = 2,
  Advance = 3,
  AbsoluteTime = 4,
  AppTime = 5,
  ElapsedTime = 6,
};

// The clock behind AppTimer. It measures with the high-resolution performance counter when the
// system has one and with timeGetTime otherwise; the choice is made at the first command.
class FrameClock {
 public:
  enum class Source { Automatic, Counter, Clock };

  // Tests pick the source; the process-wide clock uses Automatic.
  explicit constexpr FrameClock(Source source = Source::Automatic) : requestedSource_(source) {}

  float Run(int32_t command);
  bool UsesCounter() const { return useCounter_; }

 private:
  float RunCounter(int32_t command);
  float RunClock(int32_t command);

  Source requestedSource_;
  bool initialised_ = false;
  bool useCounter_ = false;
  int64_t frequency_ = 0;
  // Counter mode: counter values.
  int64_t counterStop_ = 0;
  int64_t counterLastElapsed_ = 0;
  int64_t counterBase_ = 0;
  // Clock mode: seconds.
  double clockStop_ = 0.0;
  double clockLastElapsed_ = 0.0;
  double clockBase_ = 0.0;
};

// The one process-wide timer. Reset, Start, Stop and Advance return 0; AbsoluteTime, AppTime
// and ElapsedTime return seconds; any other command returns -1.
float AppTimer(int32_t command);
