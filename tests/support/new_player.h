#pragma once

#include <string_view>

#include "support/game_test.h"

namespace kest::test {

// A player's very first launch, from an empty data folder and through the download's box, on an account that the
// server makes as she registers.
class NewPlayer : public GameTest {
 protected:
  NewPlayer();

  // Taps through every story until that shows.
  void ReadUntil(std::string_view name);
  void Name(std::string_view name);
  void GetToMovie();
  void GetToJob();
  void WaitForMain();
  // From the launch to the hunt that the tour ends on, its reward taken.
  void StartPlaying();
  // The overlay of the tour covers everything, and passes a tap on. A step's tap is taken once the answer to the one
  // before is in: under load it comes frames later. A step that follows the hunt's next battle waits for that.
  void FollowTour(std::initializer_list<std::string_view> steps);
};

}  // namespace kest::test
