#pragma once

// The day that runs off a player's device play on, so that none depends on the day it is run: the tests, the driver
// and the benches, with the local server they talk to.
namespace kest::Clock {

// The name of the setting that picks the day.
inline constexpr char kSetDateVariable[] = "KEST_DATE";
// A Tuesday at 09:00 in the middle of an event's round, a gacha's season and a pass's: nothing starts or ends on it.
inline constexpr double kFixedDate = 1'799'139'600;  // 2027-01-05 09:00 UTC

// Seconds since 1970: the UTC date, and the time if given, in KEST_DATE ("2028-02-29", "2027-01-31 23:59"), or else
// kFixedDate. Throws std::invalid_argument when the setting is no date.
double SetDate();
// From here on, and again after every Reset, the calendar starts at SetDate() and follows the frames.
void HoldToTheSetDate();

}  // namespace kest::Clock
