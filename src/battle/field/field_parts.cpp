/*
 * Flies projectiles across the battlefield and tints its background, each in a routine that
 * advances by FieldDeltaTime frame by frame. SetProjectile and SetCutIn start these routines,
 * which sample a curve at elapsed time over duration. ComMoveCurve hands out one shared easing
 * curve, read from its asset on first use.
 */
#include "battle/field/field_parts.h"

#include "assets/asset_manager.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/graphic.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeAnimationCurve, Component) { KEST_FIELDS(m_AnimCureve); }

namespace {

Curve LoadMoveCurve() {
  const auto asset =
      KeAssetManager::Instance().GetInstantAsset(EAssetType::Battle, "Battle/Curve/Com_Move_01", nullptr);
  if (!asset) return {};
  asset->Destroy();
  return asset->Get<KeAnimationCurve>()->m_AnimCureve;
}

}  // namespace

const Curve& ComMoveCurve() {
  // If the asset can't be had, the empty curve is kept for the rest of the run, as the static is
  // filled only once.
  static const Curve curve = LoadMoveCurve();
  return curve;
}
KEST_REGISTER(KeBattleProjectile, KeAsset) { KEST_FIELDS(m_Curve); }
KEST_REGISTER(KeBattleBackground, Component) { KEST_FIELDS(m_Renderer, m_OriginColor, m_CutInColor, m_CutInCurve); }

float FieldDeltaTime() { return Clock::DeltaTime() * Clock::TimeScale(); }

void KeBattleProjectile::SetProjectile(Vec2 vStartPos, Vec2 vTargetPos, float fMoveTime) {
  const Vec2 way = vTargetPos - vStartPos;
  // Radians to degrees: a way of (1, 1) gives 45.
  GetNode()->SetRotation(std::atan2(way.y, way.x) / kRadiansPerDegree);
  StartRoutine(Fly(vStartPos, vTargetPos, fMoveTime));
}

Routine KeBattleProjectile::Fly(Vec2 from, Vec2 to, float seconds) {
  for (float time = 0; time < seconds; time += FieldDeltaTime()) {
    const float progress = time / seconds;
    // A curve value of 2 at progress 0.5 lifts it 152 units above the middle of the line.
    GetNode()->SetWorldPosition(Lerp(from, to, progress) + Vec2{0, m_Curve.Evaluate(progress) * kFieldUnit});
    co_await NextFrame();
  }
  PutAsset();
}

void KeBattleBackground::SetCutIn(float fCutInDuration) {
  // Two tints running at once would overwrite each other's colours.
  tinting.Stop();
  tinting = StartRoutine(Tint(fCutInDuration));
}

Routine KeBattleBackground::Tint(float seconds) {
  for (float time = 0; time < seconds;) {
    co_await NextFrame();
    time += FieldDeltaTime();
    const Color color = Lerp(m_OriginColor, m_CutInColor, m_CutInCurve.Evaluate(time / seconds));
    for (const Handle<Graphic> picture : m_Renderer) picture->SetColor(color);
  }
}

}  // namespace kest
