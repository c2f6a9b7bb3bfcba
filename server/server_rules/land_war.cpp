/*
 * Looks up lands in the fixed map and works out from a time alone which land war round it falls
 * in, so nothing about rounds is stored.
 */
#include "server/server_rules/land_war.h"

#include <algorithm>

#include "server/server_rules/schedules.h"
#include "tables/catalogue/constant_rows.h"

namespace kest::server {

const LandWarLand* FindLandWarLand(int idx) {
  const auto found = std::ranges::find(kLandWarMap, idx, &LandWarLand::idx);
  return found == kLandWarMap.end() ? nullptr : &*found;
}

LandWarRound LandWarRoundAt(const Reading& call, std::int64_t time) {
  const std::int64_t battle = std::int64_t{call.constants.LandWarBattleMinute} * kSecondsPerMinute;
  const std::int64_t ready = std::int64_t{call.constants.LandWarReadyMinute} * kSecondsPerMinute;
  // Without two positive lengths there is no calendar: the round stays LAND_WAR_NONE, and the
  // division below never meets a zero cycle.
  if (battle <= 0 || ready <= 0) return {};
  const std::int64_t origin = StartOfSchedules(call);
  const std::int64_t cycle = battle + ready;
  // With 10 minutes ready and 20 of battle, 4000 seconds after the origin gives a cycle start of
  // 3600; 400 is under 600, so it is ready until 4200, when battle begins.
  const std::int64_t cycleStart = origin + (time - origin) / cycle * cycle;
  if (time - cycleStart < ready) return {LandWarRoundType::LAND_WAR_READY, cycleStart, cycleStart + ready};
  return {LandWarRoundType::LAND_WAR_BATTLE, cycleStart + ready, cycleStart + cycle};
}

}  // namespace kest::server
