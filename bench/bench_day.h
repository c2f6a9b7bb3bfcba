#pragma once

#include "engine/async/clock.h"
#include "engine/text/date_time.h"

namespace kest::bench {

// The benches play on one day of the calendar, a weekday in a round of the limited events, so that neither the
// windows they reach nor their figures depend on the day they run.
constexpr int kBenchHour = 9;

inline void StartOnTheBenchDay(int hour = kBenchHour) {
  Clock::SetUtcSeconds(static_cast<double>(DateTime(2027, 1, 5, hour).ToUnixSeconds()));
}

}  // namespace kest::bench
