#pragma once
// A clock the user can drive: it starts at a chosen moment and runs a number of times faster
// than another clock (the computer's), so a whole race day can be watched in minutes. The demo
// and the command line's live run use it; the timers cannot tell it from the real one.
#include <atomic>
#include <optional>
#include <string_view>

#include "app/Ports.h"

namespace kv {

// Milliseconds since 1970-01-01 00:00 of a local date and time (no time zone involved), and back.
long long EpochMs(const DateTime& t);
DateTime FromEpochMs(long long ms);

// The moment a --clock option names: "YYYY-MM-DD HH:MM" (also with a 'T' between date and time,
// or with seconds "HH:MM:SS"), or "HH:MM" alone on the date of `today`. None when the text is
// neither or names no real date or time of day.
std::optional<DateTime> ParseClockText(std::string_view text, const DateTime& today);

class SimulatedClock : public Clock {
 public:
  // Now() is start plus `speed` times the time base has advanced since the clock began to run:
  // at once, or (held) not before Run() is called; until then Now() is start.
  SimulatedClock(const Clock& base, const DateTime& start, double speed, bool held = false);
  DateTime Now() const override;
  double Speed() const { return speed_; }
  // A held clock begins to run from its start moment (nothing when it runs already).
  void Run();
  bool Running() const { return running_.load(std::memory_order_acquire); }

 private:
  const Clock& base_;
  std::atomic<long long> baseStartMs_;
  long long startMs_;
  double speed_;
  std::atomic<bool> running_;
};

// A clock that shows the moment it was last set to: a run that steps through a day itself (the
// command line's live run) moves it.
class ManualClock : public Clock {
 public:
  explicit ManualClock(const DateTime& start) : now_(start) {}
  DateTime Now() const override { return now_; }
  void Set(const DateTime& t) { now_ = t; }

 private:
  DateTime now_;
};

}  // namespace kv
