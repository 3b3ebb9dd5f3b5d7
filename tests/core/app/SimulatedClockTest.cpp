// The simulated clock: the moments a --clock option names, and a clock held at its start until
// the program is ready, then running N times faster than its base.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/SimulatedClock.h"

namespace kv {
namespace {

class StepClock : public Clock {
 public:
  DateTime now{2026, 12, 13, 5, 0, 0, 0};
  DateTime Now() const override { return now; }
};

TEST(ParseClockText, DatedAndTimeOfDayFormsAndWhatIsRefused) {
  const DateTime today{2026, 12, 13, 5, 51, 7, 300};
  struct Case {
    std::string text;
    std::optional<DateTime> want;
  } cases[] = {
      {"2025-12-06 09:00", DateTime{2025, 12, 6, 9, 0, 0, 0}},
      {"2025-12-06T17:30", DateTime{2025, 12, 6, 17, 30, 0, 0}},
      {"2025-12-06 09:00:30", DateTime{2025, 12, 6, 9, 0, 30, 0}},
      {"2024-02-29 00:00", DateTime{2024, 2, 29, 0, 0, 0, 0}},
      {"09:30", DateTime{2026, 12, 13, 9, 30, 0, 0}},
      {"23:59:59", DateTime{2026, 12, 13, 23, 59, 59, 0}},
      {"2025-02-29 09:00", std::nullopt},  // no such day: never moved on to March
      {"2025-13-01 09:00", std::nullopt},
      {"2025-12-06 24:00", std::nullopt},
      {"2025-12-06", std::nullopt},
      {"2025/12/06 09:00", std::nullopt},
      {"9:30", std::nullopt},
      {"09:60", std::nullopt},
      {"25:00", std::nullopt},
      {"", std::nullopt},
      {"2025-12-06  09:00", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseClockText(c.text, today), c.want) << c.text;
}

TEST(SimulatedClock, AHeldClockStandsAtItsStartUntilRunThenRunsAtItsSpeed) {
  StepClock base;
  const DateTime start{2025, 12, 6, 9, 0, 0, 0};
  SimulatedClock held(base, start, 60.0, /*held=*/true);
  base.now.minute = 3;  // three real minutes of set-up
  EXPECT_FALSE(held.Running());
  EXPECT_EQ(held.Now(), start);

  held.Run();
  EXPECT_EQ(held.Now(), start);
  base.now.second = 30;  // thirty real seconds: thirty minutes at 60 times
  EXPECT_EQ(held.Now(), (DateTime{2025, 12, 6, 9, 30, 0, 0}));
  held.Run();  // running already: nothing changes
  EXPECT_EQ(held.Now(), (DateTime{2025, 12, 6, 9, 30, 0, 0}));

  SimulatedClock running(base, start, 2.0);
  base.now.second = 40;
  EXPECT_EQ(running.Now(), (DateTime{2025, 12, 6, 9, 0, 20, 0}));
}

}  // namespace
}  // namespace kv
