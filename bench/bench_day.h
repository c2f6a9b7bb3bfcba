#pragma once

#include "engine/async/clock.h"
#include "engine/async/set_date.h"
#include "engine/text/date_time.h"

namespace kest::bench {

// The benches play on the set day (a Tuesday in a round of the limited events, unless KEST_DATE names another), at an
// hour of their own, so that neither the windows they reach nor their figures depend on the day they run.
constexpr int kBenchHour = 9;

inline void StartOnTheBenchDay(int hour = kBenchHour) {
  const DateTime day = DateTime::FromUnixSeconds(Clock::SetDate()).Date();
  Clock::SetUtcSeconds(static_cast<double>(day.AddHours(hour).ToUnixSeconds()));
}

}  // namespace kest::bench
