#pragma once

#include <cstdint>

#include "engine/async/clock.h"
#include "engine/async/set_date.h"
#include "engine/text/date_time.h"
#include "server/server_rules/events.h"

namespace kest::bench {

// The benches play on the set day (a Tuesday in a round of the limited events, unless KEST_DATE names another), at an
// hour of their own, so that neither the windows they reach nor their figures depend on the day they run.
constexpr int kBenchHour = 9;

// A window that only some days have is opened on the first such day from the set day on: a line picks its day from
// the set day's midnight (UTC, the local server's time zone).
using DayPick = std::int64_t (*)(std::int64_t midnight);

inline std::int64_t SetDay(std::int64_t midnight) { return midnight; }

// The events run in rounds; the dungeon's story closes a day before its round does. A day that ends with the story
// still open will do, or else the next round's first.
inline std::int64_t DayOfAnEventRound(std::int64_t midnight) {
  using namespace server;
  const std::int64_t intoCycle = midnight % kEventCycleSeconds;
  if (intoCycle + kSecondsPerDay <= kEventRunSeconds - kSecondsPerDay) return midnight;
  return midnight - intoCycle + kEventCycleSeconds;
}

// The tournament takes its entries on Mondays and fights its first round at Tuesday's noon: a Tuesday's morning
// shows the bracket drawn and not yet fought.
inline std::int64_t TournamentTuesday(std::int64_t midnight) {
  constexpr int kTuesday = 2;
  constexpr int kDaysInWeek = 7;
  const int weekday = DateTime::FromUnixSeconds(static_cast<double>(midnight)).DayOfWeek();
  return midnight + (kTuesday - weekday + kDaysInWeek) % kDaysInWeek * server::kSecondsPerDay;
}

inline void StartOnTheBenchDay(int hour = kBenchHour, DayPick pick = SetDay) {
  const DateTime day = DateTime::FromUnixSeconds(Clock::SetDate()).Date();
  const std::int64_t midnight = pick(static_cast<std::int64_t>(day.ToUnixSeconds()));
  Clock::SetUtcSeconds(static_cast<double>(midnight + hour * server::kSecondsPerHour));
}

}  // namespace kest::bench
