#pragma once

#include "core/singleton_manager.h"

namespace kest {

// Gives the number of fingers.
using SwipeEvent = Subject<int>;

// Watches the whole screen for quick swipes, and for the three-finger tap that turns illustrations into silhouettes.
class KeSwipeManager : public KeSingletonManager<KeSwipeManager> {
 public:
  // Has the screens draw their illustrations again.
  static void SubwayModeRefresh();

  // Each axis fires once in a press at most.
  SwipeEvent OnSwipeLeft;
  SwipeEvent OnSwipeRight;
  SwipeEvent OnSwipeUp;
  SwipeEvent OnSwipeDown;

 private:
  static constexpr float swipeThreshold = 50;
  static constexpr double timeThreshold = 0.3;

  void Update() override;
  void CheckSwipe(Vec2 moved);

  Vec2 fingerDown;
  double fingerDownTime = 0;
  int fingerCount = 0;
  // Nothing more comes of this press.
  bool eventDisposed = false;
};

}  // namespace kest
