#include "content/party_raid/raid_turns.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

struct TurnCase {
  double elapsed;
  int count;
  int order;
  int secondsLeft;
};

TEST(RaidTurns, SlotsCycleThroughTheirRaidsOneTurnAtATime) {
  constexpr int kHour = 3600;
  const TurnCase cases[] = {
      {9000, 3, 2, 1800},    // turn 2
      {10800, 3, 3, kHour},  // a turn's very start: the last raid, and the whole period left
      {3599.5, 3, 3, 1},     // still turn 0
      {0, 3, 3, kHour},     {3600, 3, 1, kHour}, {123456, 1, 1, 2544},  // one raid is always shown
      {7200, 4, 2, kHour},                                              // other counts cycle on their own
  };
  for (const TurnCase& c : cases) {
    const RaidTurn turn = RaidTurnAt(c.elapsed, kHour, c.count);
    EXPECT_EQ(turn.order, c.order) << c.elapsed << " with " << c.count;
    EXPECT_EQ(turn.secondsLeft, c.secondsLeft) << c.elapsed << " with " << c.count;
  }
  EXPECT_EQ(RaidTurnAt(100, 0, 3).order, 0) << "a period of 0 shows nothing";
}

}  // namespace
}  // namespace kest
