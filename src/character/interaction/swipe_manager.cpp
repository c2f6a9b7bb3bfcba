/*
 * Polls the touches each frame and turns them into swipe events or a silhouette toggle. A press
 * lasts from the first finger down to the last one up; Update tracks it and hands a steady finger
 * count to CheckSwipe, which fires at most once per press.
 */
#include "character/interaction/swipe_manager.h"

#include "core/define/preference_keys.h"
#include "core/player_prefs.h"
#include "core/singleton_making.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "engine/async/clock.h"
#include "engine/input/input.h"
#include "engine/io/preferences.h"

namespace kest {

KEST_SINGLETON(KeSwipeManager);

namespace {

constexpr int kSubwayFingers = 3;

void ToggleSubwayMode() {
  KeDataManager& data = KeDataManager::Instance();
  if (!data.EnableSubwayModeSetting) return;
  data.IsSubwayMode = !data.IsSubwayMode;
  PlayerPrefsExt::SetBool(KeDefine::SET_ILLUST_SUBWAY_VALUE, data.IsSubwayMode);
  Preferences::Save();
  KeSwipeManager::SubwayModeRefresh();
}

}  // namespace

void KeSwipeManager::SubwayModeRefresh() { KeDataManager::Instance().Events->SubwayModeChanged.OnNext(); }

void KeSwipeManager::Update() {
  const List<Touch>& touches = Input::Touches();
  // Fingers lifted in this frame are still listed, so they are subtracted. Three lifted together
  // give a count of 0 with 3 touches, which is the toggle.
  const int count = touches.Count() - static_cast<int>(std::ranges::count(touches, TouchPhase::Ended, &Touch::phase));
  if (count == 0) {
    fingerCount = 0;
    eventDisposed = false;
    if (touches.Count() == kSubwayFingers) ToggleSubwayMode();
    return;
  }
  // Lifting one of several fingers ends the press for swipes; adding one restarts its origin and
  // clock below.
  if (count < fingerCount) eventDisposed = true;
  if (eventDisposed) return;
  if (count == fingerCount) return CheckSwipe(touches[0].position - fingerDown);

  fingerDown = touches[0].position;
  fingerDownTime = Clock::RealTime();
  fingerCount = count;
}

void KeSwipeManager::CheckSwipe(Vec2 moved) {
  if (Clock::RealTime() - fingerDownTime > timeThreshold) return;
  const bool isHorizontal = std::abs(moved.x) > swipeThreshold;
  const bool isVertical = std::abs(moved.y) > swipeThreshold;
  eventDisposed = isHorizontal || isVertical;
  if (isHorizontal) (moved.x > 0 ? OnSwipeRight : OnSwipeLeft).OnNext(fingerCount);
  if (isVertical) (moved.y > 0 ? OnSwipeUp : OnSwipeDown).OnNext(fingerCount);
}

}  // namespace kest
