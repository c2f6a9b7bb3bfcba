/*
 * Derives the server's present from the device's UTC clock: Now adds TimeGap, then the hours of
 * the chosen zone. The gap and the server's zone come from the data manager, the base zone from
 * the constant table. Converting a given moment applies the same zone shift but leaves the gap
 * out.
 */
#include "core/time/time.h"

#include "data/data_manager.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"

namespace kest::KeTime {
namespace {

// Reading the clock creates no manager, so that it is safe while they are being destroyed.
Ref<KeTableGameConstData> Constants() {
  const auto tables = KeTableManager::Existing();
  return tables ? tables->GameConstant() : nullptr;
}

int ServerTimeZone() {
  const auto data = KeDataManager::Existing();
  return data ? data->ServerTimeZone : 0;
}

DateTime Now(bool useBaseTimeZone) { return ConvertToLocalTime(DateTime::UtcNow() + TimeGap(), useBaseTimeZone); }

}  // namespace

TimeSpan TimeGap() {
  const auto data = KeDataManager::Existing();
  // A server time of 12:00:05 against a login at 12:00:00 gives +5 seconds.
  return data ? data->LastServerNow - data->LastLoggedInAt : TimeSpan();
}

DateTime NowOnServerTimeZone() { return Now(false); }

int BaseTimeZoneHours() {
  const auto constants = Constants();
  return constants ? constants->BaseTimeZone : 0;
}
DateTime NowOnBaseTimeZone() { return Now(true); }

TimeSpan RemainingUntil(std::int64_t endAt) {
  // Both sides carry the same zone shift, so it cancels out. A past moment gives a negative span.
  return ConvertToLocalTime(static_cast<double>(endAt)) - NowOnServerTimeZone();
}

TimeSpan UntilNextDay() {
  // Read once, so that both uses agree: 22:30 gives 1:30, and midnight itself a full 24 hours.
  const DateTime now = NowOnBaseTimeZone();
  return now.AddDays(1).Date() - now;
}

DateTime ConvertToLocalTime(DateTime time, bool useBaseTimeZone) {
  const auto constants = Constants();
  // Without the constants the argument is ignored, whichever zone is asked for.
  if (!constants) return DateTime::Now();
  return time.AddHours(useBaseTimeZone ? constants->BaseTimeZone : ServerTimeZone());
}

DateTime ConvertToLocalTime(double timestamp, bool useBaseTimeZone) {
  return ConvertToLocalTime(DateTime::FromUnixSeconds(timestamp), useBaseTimeZone);
}

// Both ends must already be in the zone that the flag picks.
bool GetIsInProgress(DateTime startAt, DateTime endAt, bool useBaseTimeZone) {
  const DateTime now = Now(useBaseTimeZone);
  return startAt <= now && now <= endAt;
}

}  // namespace kest::KeTime
