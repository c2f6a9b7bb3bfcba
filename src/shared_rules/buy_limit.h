// When a package's buy limit starts again, read alike by the server that counts purchases and the store's countdown.
#pragma once

#include <cstdint>

namespace kest {

// The limit counts by whole periods of its reset time laid end to end from a Monday's midnight in the base time zone,
// so a day's limit turns at midnight and a week's as Monday begins, whenever she bought. The start of the period that
// holds `time`, in Unix seconds; `time` itself for a limit that never starts again.
std::int64_t BuyLimitPeriodStart(std::int64_t time, std::int64_t resetSeconds, int baseTimeZoneHours);

// When the period that began at or held `lastResetAt` ends.
inline std::int64_t BuyLimitResetsAt(std::int64_t lastResetAt, std::int64_t resetSeconds, int baseTimeZoneHours) {
  return BuyLimitPeriodStart(lastResetAt, resetSeconds, baseTimeZoneHours) + resetSeconds;
}

}  // namespace kest
