/*
 * Flies loot icons across the screen with routines built on Glide, and gives each icon back once
 * it has arrived. A drop rests a moment and then shrinks towards its target, while a reward icon
 * first bursts out from the start and then heads for the gold counter or the bag.
 * KeUIAutoBattleRewardEffect launches those icons, counts the boxes as they land and calls its
 * owner back, after which the owner dismisses it.
 */
#include "content/hunt/reward_effects.h"

#include "assets/asset_manager.h"
#include "engine/animation/animator.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "engine/text/random.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kGoldCount = 25;
// Of each of the two kinds.
constexpr int kBoxCount = 10;
constexpr float kBurstSeconds = 0.35f;
constexpr float kBurstReach = 150;
constexpr Vec2 kAboveTab{0, 50};

constexpr float kDropRestSeconds = 0.7f;
constexpr float kDropFinalScale = 0.75f;

float Around(float value, float spread) { return Random::Range(value - spread, value + spread); }

// Calls `show` every frame with the share of the time that has passed, and last with 1.
Routine Glide(float seconds, std::function<void(float)> show) {
  // Time starts with a frame already counted, so the first call shows some movement. A length of 0
  // goes straight to the final call.
  for (float time = Clock::DeltaTime(); time < seconds; time += Clock::DeltaTime()) {
    show(time / seconds);
    co_await NextFrame();
  }
  show(1);
}

Vec2 Between(Vec2 from, Vec2 to, float share) { return from + (to - from) * std::clamp(share, 0.f, 1.f); }

// Four icons to a quadrant, clockwise from the top right; any more stay in the middle.
Vec2 GetRanomPos(Vec2 pos, int index) {
  static constexpr Vec2 kQuadrants[] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  const Vec2 reach{Random::Range(0.f, kBurstReach), Random::Range(0.f, kBurstReach)};
  // Of the 25 gold icons, 16 spread out and 9 stay at the start. The ten boxes of a kind fill two
  // quadrants and put two in the third.
  return index / 4 < std::ssize(kQuadrants) ? pos + reach * kQuadrants[index / 4] : pos;
}

}  // namespace

KEST_REGISTER(KeUIDropEffect, KeAsset) { KEST_FIELDS(m_AppearAni, m_Curve); }
KEST_REGISTER(KeUIAutoRewardIcon, KeAsset) { KEST_FIELDS(MoveCurve, SpeedCurve, MoveTime); }
KEST_REGISTER(KeUIAutoBattleRewardEffect, Component) { KEST_FIELDS(TrCenterPos); }

void KeUIDropEffect::SetMoveTo(Vec2 startPos, Vec2 targetPos, float seconds, std::function<void()> onComplete) {
  SetActive(true);
  // Keeps the drop out of sight during the random delay, until Fly sets the scale to 1.
  GetNode()->SetScale({0, 0});
  GetNode()->SetWorldPosition(startPos);
  StartRoutine(Fly(targetPos, Around(seconds, 0.15f), std::move(onComplete)));
}

Routine KeUIDropEffect::Fly(Vec2 targetPos, float seconds, std::function<void()> onComplete) {
  const Handle<Node> node = GetNode();
  co_await Delay(Random::Range(0.f, 0.15f));
  node->SetScale({1, 1});
  m_AppearAni->Play();
  co_await Delay(kDropRestSeconds);
  const Vec2 startPos = node->WorldPosition();
  co_await Glide(seconds, [&](float time) {
    // Shrinking ends 0.2 seconds before the flight: over 0.6 seconds the full share is reached at
    // 0.4, and the clamp in Between holds it from there. The length must therefore stay above 0.2.
    node->SetScale(Between({1, 1}, {kDropFinalScale, kDropFinalScale}, time * seconds / (seconds - 0.2f)));
    node->SetWorldPosition(Between(startPos, targetPos, m_Curve.Evaluate(time)));
  });
  PutAsset();
  if (onComplete) onComplete();
}

void KeUIAutoRewardIcon::AppearIcon(Vec2 startPos, Vec2 targetPos, float duration) {
  GetNode()->SetLocalPosition(startPos);
  StartRoutine(Burst(targetPos, duration));
}

void KeUIAutoRewardIcon::SetMovePos(Vec2 targetPos, std::function<void()> onComplete) {
  VTargetPos = targetPos;
  OnComplete = std::move(onComplete);
}

Routine KeUIAutoRewardIcon::Burst(Vec2 targetPos, float duration) {
  co_await Delay(Random::Range(0.1f, 0.2f));
  const Vec2 startPos = GetNode()->LocalPosition();
  co_await Glide(duration, [&](float time) {
    GetNode()->SetLocalPosition(Between(startPos, targetPos, Curve(Ease::OutCubic).Evaluate(time)));
  });
  co_await MoveToTarget();
}

Routine KeUIAutoRewardIcon::MoveToTarget() {
  co_await Delay(Random::Range(0.2f, 0.5f));
  const Vec2 startPos = GetNode()->WorldPosition();
  co_await Glide(Around(MoveTime, 0.2f), [&](float time) {
    // MoveCurve bends the path sideways. It has to end at 0, and SpeedCurve at 1, for the icon to
    // land on its target.
    GetNode()->SetWorldPosition(Between(startPos, VTargetPos, SpeedCurve.Evaluate(time)) +
                                Vec2{MoveCurve.Evaluate(time), 0});
  });
  // Taken out of the member before the call, so it runs once for each SetMovePos.
  if (const auto action = std::exchange(OnComplete, nullptr)) action();
  PutAsset();
}

void KeUIAutoBattleRewardEffect::SetTargetPosition(Vec2 startPos, Vec2 goldPos, std::function<void()> done) {
  onDone = std::move(done);
  // The burst works in positions local to TrCenterPos, the icons' parent, whereas the flight's
  // targets stay in world positions.
  StartPos = TrCenterPos->ToLocal(startPos);
  iBoxEndCount = 0;
  const Handle<Node> bag = KeUIManager::Instance().BagTab();
  // Without a bag tab the boxes fly back to where they started, so they still arrive and are
  // counted.
  const Vec2 invenPos = bag ? bag->WorldPosition() + kAboveTab : startPos;
  const auto countBox = Guarded([this] { CompleteBox(); });
  Launch("Battle/AutoRewardGold", kGoldCount, goldPos, {});
  Launch("Battle/AutoRewardBox1", kBoxCount, invenPos, countBox);
  Launch("Battle/AutoRewardBox2", kBoxCount, invenPos, countBox);
}

void KeUIAutoBattleRewardEffect::Launch(std::string_view path, int count, Vec2 targetPos,
                                        const std::function<void()>& onArrival) {
  for (int i = 0; i < count; ++i) {
    const auto icon = KeAssetManager::Instance().GetAsset<KeUIAutoRewardIcon>(EAssetType::Battle, path, TrCenterPos);
    if (!icon) return;
    icon->AppearIcon(StartPos, GetRanomPos(StartPos, i), kBurstSeconds);
    // Setting the target after AppearIcon is early enough, as Burst waits at least 0.1 seconds
    // before it moves and reads the target only after that.
    icon->SetMovePos(targetPos, onArrival);
  }
}

// The last box is not waited for.
void KeUIAutoBattleRewardEffect::CompleteBox() {
  // Of 20 boxes the 19th to land sets this off. The test is for that exact count, so the 20th does
  // not repeat it.
  if (++iBoxEndCount != 2 * kBoxCount - 1) return;
  KeUIManager::Instance().LootReachedBag();
  CloseEffect();
}

void KeUIAutoBattleRewardEffect::CloseEffect() {
  // The callback is copied first because it can lead to Dismiss, which puts this effect back while
  // the call is still running.
  if (const auto done = onDone) done();
}

void KeUIAutoBattleRewardEffect::Dismiss() {
  // Icons still in flight are children of this effect, so they are put back before it is.
  KeAssetManager::Instance().PutAssetChild(TrCenterPos);
  KeAssetManager::Instance().PutBack(EAssetType::Battle, GetNode());
}

}  // namespace kest
