/*
 * Works out a raid slot's place in its rotation: 7300 seconds at period 3600 and count 3 give
 * order 2 with 3500 left.
 */
#include "content/party_raid/raid_turns.h"

#include <cmath>

namespace kest {

RaidTurn RaidTurnAt(double elapsed, int period, int count) {
  // Without a period or raids both fields stay 0 and nothing is divided by zero.
  if (period <= 0 || count <= 0) return {};
  const double turn = std::trunc(elapsed / period);
  const int left = period - static_cast<int>(std::trunc(std::fmod(elapsed, period)));
  const int order = static_cast<int>(std::trunc(std::fmod(turn, count)));
  return {.order = order == 0 ? count : order, .secondsLeft = left};
}

}  // namespace kest
