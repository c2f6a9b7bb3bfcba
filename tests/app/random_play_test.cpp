#include <iostream>

#include "support/game_test.h"

namespace kest {
namespace {

// A taste of tools/scripts/stress. Whichever way the timing takes it, nothing may fail or shut the player in; the work
// done ahead on a worker is part of that timing.
class RandomPlay : public test::GameTest {
 protected:
  RandomPlay() : GameTest({.demo = true, .settings = {kPrepareAhead}}) {}
};

TEST_F(RandomPlay, BreaksNothingAndLeavesAWayBack) {
  Login();
  Monkey(120, 1);
  Execute("lobby", std::cout);
}

TEST_F(RandomPlay, TheBackKeyDoesNothingDuringTheOpeningVideo) {
  Launch();
  Wait("OnBtnMovieSkip");
  Back();
  Step(0.1);
  EXPECT_FALSE(Ui().CurrentWindowInNotice());
}

// A new player's, which begins with the intro and the tour.
class RandomPlayFromTheStart : public test::GameTest {
 protected:
  RandomPlayFromTheStart() : GameTest({.settings = {kPrepareAhead}}) {}
};

TEST_F(RandomPlayFromTheStart, BreaksNothingAndLeavesAWayBack) {
  Launch();
  Monkey(300, 4);
  Execute("lobby", std::cout);
}

}  // namespace
}  // namespace kest
