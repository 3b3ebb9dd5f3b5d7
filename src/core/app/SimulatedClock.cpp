#include "app/SimulatedClock.h"

#include <chrono>
#include <cmath>

namespace kv {

long long EpochMs(const DateTime& t) {
  using namespace std::chrono;
  const sys_days d = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)}, day{static_cast<unsigned>(t.day)}};
  return d.time_since_epoch().count() * 86400000LL + ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL + t.msec;
}

DateTime FromEpochMs(long long ms) {
  using namespace std::chrono;
  const long long days = (ms >= 0 ? ms : ms - 86399999) / 86400000;
  long long rest = ms - days * 86400000LL;
  const year_month_day ymd{sys_days{std::chrono::days{days}}};
  DateTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<int>(rest / 3600000);
  rest %= 3600000;
  t.minute = static_cast<int>(rest / 60000);
  rest %= 60000;
  t.second = static_cast<int>(rest / 1000);
  t.msec = static_cast<int>(rest % 1000);
  return t;
}

std::optional<DateTime> ParseClockText(std::string_view text, const DateTime& today) {
  auto number = [](std::string_view s, int& out) {
    if (s.empty()) return false;
    out = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  DateTime t = today;
  std::string_view time = text;
  if (text.size() > 10) {
    const std::string_view date = text.substr(0, 10);
    if (date[4] != '-' || date[7] != '-' || (text[10] != ' ' && text[10] != 'T')) return {};
    if (!number(date.substr(0, 4), t.year) || !number(date.substr(5, 2), t.month) || !number(date.substr(8, 2), t.day))
      return {};
    time = text.substr(11);
  }
  t.second = t.msec = 0;
  if (time.size() != 5 && time.size() != 8) return {};
  if (time[2] != ':' || !number(time.substr(0, 2), t.hour) || !number(time.substr(3, 2), t.minute)) return {};
  if (time.size() == 8 && (time[5] != ':' || !number(time.substr(6, 2), t.second))) return {};
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return {};
  // A date that does not exist (2025-02-30) would move on to another day: refused.
  if (t.year < 1970 || t.month < 1 || t.month > 12 || t.day < 1) return {};
  const DateTime back = FromEpochMs(EpochMs(t));
  if (back.day != t.day || back.month != t.month) return {};
  return t;
}

SimulatedClock::SimulatedClock(const Clock& base, const DateTime& start, double speed, bool held)
    : base_(base),
      baseStartMs_(EpochMs(base.Now())),
      startMs_(EpochMs(start)),
      speed_(speed > 0 ? speed : 1.0),
      running_(!held) {}

void SimulatedClock::Run() {
  if (Running()) return;
  baseStartMs_.store(EpochMs(base_.Now()), std::memory_order_relaxed);
  running_.store(true, std::memory_order_release);
}

DateTime SimulatedClock::Now() const {
  if (!Running()) return FromEpochMs(startMs_);
  const long long elapsed = EpochMs(base_.Now()) - baseStartMs_.load(std::memory_order_relaxed);
  return FromEpochMs(startMs_ + std::llround(static_cast<double>(elapsed) * speed_));
}

}  // namespace kv
