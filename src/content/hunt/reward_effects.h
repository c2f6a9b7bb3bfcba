// What flies about when the hunt pays: the drops of a won battle, and the shower after a report.
#pragma once

#include <functional>

#include "assets/asset.h"
#include "engine/animation/curve.h"

namespace kest {

class Animator;

// Pops up on the field, lies there a moment, and flies to the chest.
class KeUIDropEffect : public KeAsset {
  KEST_COMPONENT;

 public:
  // World positions. The flight takes about `seconds`.
  void SetMoveTo(Vec2 startPos, Vec2 targetPos, float seconds, std::function<void()> onComplete = {});

 private:
  Routine Fly(Vec2 targetPos, float seconds, std::function<void()> onComplete);

  Handle<Animator> m_AppearAni;
  Curve m_Curve;
};

// One coin or box of the shower: it bursts out, hangs, and swerves to its target.
class KeUIAutoRewardIcon : public KeAsset {
  KEST_COMPONENT;

 public:
  // Local positions.
  void AppearIcon(Vec2 startPos, Vec2 targetPos, float duration);
  // A world position.
  void SetMovePos(Vec2 targetPos, std::function<void()> onComplete);

 private:
  Routine Burst(Vec2 targetPos, float duration);
  Routine MoveToTarget();

  // Over the flight's time: the sideways offset, and the share of the way.
  Curve MoveCurve;
  Curve SpeedCurve;
  float MoveTime = 1;
  Vec2 VTargetPos;
  std::function<void()> OnComplete;
};

class KeUIAutoBattleRewardEffect : public Component {
  KEST_COMPONENT;

 public:
  // World positions. The boxes fly to the footer's inventory tab; `done` is what the hunt that shows it does once the
  // last has landed.
  void SetTargetPosition(Vec2 startPos, Vec2 goldPos, std::function<void()> done);
  // Back into the pool, with whatever is still in the air.
  void Dismiss();

 private:
  void Launch(std::string_view path, int count, Vec2 targetPos, const std::function<void()>& onArrival);
  void CompleteBox();
  void CloseEffect();

  Handle<Node> TrCenterPos;
  Vec2 StartPos;
  int iBoxEndCount = 0;
  std::function<void()> onDone;
};

}  // namespace kest
