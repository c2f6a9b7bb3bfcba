#pragma once

#include <cstdint>

#include "engine/text/date_time.h"

// The server's clock: the device's, corrected by the gap measured at login. Events and offers run on the server's time
// zone, the player's day on the base time zone. Until the tables are loaded, whatever needs a zone gives the device's
// local time.
namespace kest::KeTime {

TimeSpan TimeGap();
DateTime NowOnServerTimeZone();
DateTime NowOnBaseTimeZone();
// The base time zone's hours from UTC; 0 until the tables are loaded.
int BaseTimeZoneHours();
// Until the player's next day begins, midnight on the base time zone.
TimeSpan UntilNextDay();
// Until a moment given in Unix seconds, as the server's time zone reads it.
TimeSpan RemainingUntil(std::int64_t endAt);

// From UTC, or from Unix seconds, into one of the two zones.
DateTime ConvertToLocalTime(DateTime time, bool useBaseTimeZone = false);
DateTime ConvertToLocalTime(double timestamp, bool useBaseTimeZone = false);

// These two shift nothing.
inline DateTime ConvertToDateTime(std::int64_t timeStamp) {
  return DateTime::FromUnixSeconds(static_cast<double>(timeStamp));
}
inline std::int64_t ConvertToUnixTimestamp(DateTime time) { return time.ToUnixSeconds(); }

// Both ends count.
bool GetIsInProgress(DateTime startAt, DateTime endAt, bool useBaseTimeZone = false);

}  // namespace kest::KeTime
