#include "shared_rules/buy_limit.h"

namespace kest {
namespace {

constexpr std::int64_t kBuyLimitSecondsPerHour = 3600;
// The Unix epoch fell on a Thursday: the first Monday began four days later.
constexpr std::int64_t kBuyLimitFirstMonday = 4 * 24 * kBuyLimitSecondsPerHour;

}  // namespace

std::int64_t BuyLimitPeriodStart(std::int64_t time, std::int64_t resetSeconds, int baseTimeZoneHours) {
  if (resetSeconds <= 0) return time;
  const std::int64_t origin = kBuyLimitFirstMonday - std::int64_t{baseTimeZoneHours} * kBuyLimitSecondsPerHour;
  const std::int64_t since = time - origin;
  const std::int64_t periods = since >= 0 ? since / resetSeconds : -((resetSeconds - 1 - since) / resetSeconds);
  return origin + periods * resetSeconds;
}

}  // namespace kest
