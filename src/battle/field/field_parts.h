// The measures of the battlefield, and what is on it besides the fighters.
#pragma once

#include "assets/asset.h"
#include "engine/animation/curve.h"

namespace kest {

class Graphic;

// Steps and heights on the field are counted in this many canvas units.
inline constexpr float kFieldUnit = 76;

inline bool HasArrived(Vec2 position, Vec2 target) { return (target - position).Length() <= 0.1f * kFieldUnit; }
// What moves and fades advance by. At the fast speed they are quicker still than the timeline.
float FieldDeltaTime();

class KeAnimationCurve : public Component {
 public:
  Curve m_AnimCureve;
};

// The easing that fighters and walking figures move by, loaded once.
const Curve& ComMoveCurve();

// Flies once, nose first, and goes back to its pool. The timeline lands the hit by its own clock.
class KeBattleProjectile : public KeAsset {
  KEST_COMPONENT;

 public:
  void SetProjectile(Vec2 vStartPos, Vec2 vTargetPos, float fMoveTime);

 private:
  Routine Fly(Vec2 from, Vec2 to, float seconds);

  // The height above the straight line, in field units.
  Curve m_Curve = Curve::Parse("0");
};

class KeBattleBackground : public Component {
  KEST_COMPONENT;

 public:
  // Tints the picture for a while.
  void SetCutIn(float fCutInDuration);

 private:
  Routine Tint(float seconds);

  List<Handle<Graphic>> m_Renderer;
  Color m_OriginColor = kWhite;
  Color m_CutInColor{0.35f, 0.33f, 0.5f};
  Curve m_CutInCurve = Curve::Parse("0 0.15:1 0.85:1 0");
  RoutineHandle tinting;
};

}  // namespace kest
