#pragma once

namespace kest {

// Where a slot of the party raid stands in its rotation.
struct RaidTurn {
  // The Order shown, 1 to the slot's raid count: its last raid in turn 0, its first in turn 1, and so on.
  int order = 0;
  // Seconds until the next turn; a whole period at the very start of one.
  int secondsLeft = 0;
};

// `elapsed` counts from the base time of the login; the period is in seconds and the count is the slot's raids.
RaidTurn RaidTurnAt(double elapsed, int period, int count);

}  // namespace kest
