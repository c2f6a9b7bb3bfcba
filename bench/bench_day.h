#pragma once

#include "engine/async/clock.h"
#include "engine/async/set_date.h"

namespace kest::bench {

// The benches play on the set day (a Tuesday in a round of the limited events, unless KEST_DATE names another), so
// that neither the windows they reach nor their figures depend on the day they run. A bench that wants another hour
// starts that many hours later.
constexpr int kBenchHour = 9;

inline void StartOnTheBenchDay(int hour = kBenchHour) {
  constexpr double kSecondsPerHour = 60 * 60;
  Clock::SetUtcSeconds(Clock::SetDate() + (hour - kBenchHour) * kSecondsPerHour);
}

}  // namespace kest::bench
