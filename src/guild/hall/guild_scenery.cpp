/*
 * Scrolls the hall's layered landscape and walks small member figures about it. Drags and building
 * shortcuts set targets for the layers, and each frame then moves the layers a step towards them,
 * once their sizes are measured at start. A figure is spawned from table rows, set up with its
 * tag, bubble and first place, and then runs one motion pass after another: a pass either starts
 * the next or starts a walk whose end does so. Figures under one parent read each other's places
 * and targets to stay apart.
 */
#include "guild/hall/guild_scenery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "assets/asset_manager.h"
#include "battle/field/char_anim.h"
#include "engine/animation/skeleton.h"
#include "engine/async/clock.h"
#include "engine/async/routine.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/random.h"
#include "protocol/battle_guild/guild.h"
#include "tables/catalogue/character_rows.h"
#include "tables/client/table_manager.h"
#include "ui/animation/tweens.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr float kTownSpeed = 0.5f;
constexpr float kMountainSpeed = 0.25f;
constexpr float kDragFactor = 2;
// Update writes these heights in place of the tracked y, so town and mountains move sideways
// alone.
constexpr float kTownY = 100;
constexpr float kMountainY = 440;
constexpr float kSpeedScale = 300;
constexpr float kLeastTouchSpeed = 20;
constexpr float kMostSpeed = 500;
constexpr float kStepFactor = 40;
constexpr float kAreaMargin = 20;
constexpr char kNameTag[] = "Guild/Guild_SDMemberName";
// Figures keep at least a name tag's width apart, or its height above or below, so that no tag covers another. Of
// this many places drawn, the first that is clear of everyone is taken, else the clearest.
constexpr float kTagWidth = 190;
constexpr float kTagHeight = 44;
constexpr int kPlacesTried = 16;
constexpr char kIntroduceBubble[] = "Guild/Guild_SDIntroduce";

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// A target within reach is returned itself, not computed, so that the caller's comparison of
// current and target can come out equal. From x 0 to 100 with `most` 30 the result is 30.
Vec2 MoveTowards(Vec2 current, Vec2 target, float most) {
  const Vec2 way = target - current;
  const float distance = Length(way);
  if (distance <= most || distance == 0) return target;
  return current + way * (most / distance);
}

// Takes the layer's scaled width but the map's height, so the three layers get the same vertical
// room in Glide.
Vec2 WidthOf(Handle<Node> layer, float height) { return {layer->Size().x * layer->Scale().x, height}; }

}  // namespace

KEST_REGISTER(KeUIGuildBgScv, Component) {
  KEST_FIELDS(mapView, m_rtTargetRoad, m_rtTargetTown, m_rtTargetMountain, m_trBuildings);
}

void KeUIGuildBgScv::Start() {
  const float height = mapView->Size().y * mapView->Scale().y;
  roadSize = WidthOf(m_rtTargetRoad, height);
  townSize = WidthOf(m_rtTargetTown, height);
  mtSize = WidthOf(m_rtTargetMountain, height);
  viewSize = mapView->Size();
  // A target set before the first frame stays, so that the layer glides there.
  const auto settle = [](Handle<Node> layer, Vec2& current, Vec2& target) {
    current = layer->LocalPosition();
    // Zero stands for no target yet. Without this, a layer laid out away from zero would drift
    // there by itself.
    if (target == Vec2{}) target = current;
  };
  settle(m_rtTargetRoad, curPosRoad, targetPosRoad);
  settle(m_rtTargetTown, curPosTown, targetPosTown);
  settle(m_rtTargetMountain, curPosMountain, targetPosMountain);
  // Update waits for this: with the sizes still zero, Glide would clamp the layers to zero.
  measured = true;
}

void KeUIGuildBgScv::ResetPosition() {
  targetPosRoad.x = 0;
  targetPosTown.x = 0;
  targetPosMountain.x = 0;
}

void KeUIGuildBgScv::MoveBuilding(int index) {
  // An index past the end goes back to the start too, and entry 0 is never read for its place.
  if (index <= 0 || index >= m_trBuildings.Count()) return ResetPosition();
  const float x = m_trBuildings[index]->LocalPosition().x;
  // For a building at x 300 the targets are -300, -150 and -75.
  targetPosRoad.x = -x;
  targetPosTown.x = -x * kTownSpeed;
  targetPosMountain.x = -x * kMountainSpeed;
}

bool KeUIGuildBgScv::WantsDrag(Vec2 direction) const { return std::abs(direction.x) >= std::abs(direction.y); }

void KeUIGuildBgScv::OnBeginDrag(const PointerEvent&) {
  isTouching = true;
  // Starts from where the road is now, not from its target, so grabbing it in mid-glide does not
  // make it jump.
  dragBeginPos = curPosRoad;
}

void KeUIGuildBgScv::OnDrag(const PointerEvent& event) {
  // Pointer positions are on the canvas already.
  targetPosRoad = dragBeginPos + (event.position - event.pressPosition) * kDragFactor;
  // A finger moved by 50 from rest at 0 sends the road to 100, the town to 50 and the mountains to
  // 25. Keeping the current y leaves no vertical distance that would add to the speed of the far
  // layers.
  targetPosTown = {targetPosRoad.x * kTownSpeed, curPosTown.y};
  targetPosMountain = {targetPosRoad.x * kMountainSpeed, curPosMountain.y};
}

void KeUIGuildBgScv::OnEndDrag(const PointerEvent&) { isTouching = false; }

Vec2 KeUIGuildBgScv::Glide(Vec2 current, Vec2 target, Vec2 size) const {
  // Speed grows with the distance left, so a layer slows as it arrives. The canvas diagonal is
  // about 1469, over 300 about 4.9; 100 units away that gives a speed of about 20.4, and in a
  // frame of 1/60 s a step of about 13.6 units. The cap is met some 2450 units away. Under a
  // finger the speed does not fall below 20, so the layer catches up instead of creeping.
  const float speed = std::clamp(Length(target - current) / (Length(canvasSize) / kSpeedScale),
                                 isTouching ? kLeastTouchSpeed : 0.f, kMostSpeed);
  Vec2 next = MoveTowards(current, target, speed * Clock::DeltaTime() * kStepFactor);
  // Half of what the layer has beyond the view is its room to each side: 1440 in a view of 720 may
  // go from -360 to 360. For a layer smaller than the view, the max with 0 pins it at 0; clamp
  // must not get a lower bound above the upper.
  const Vec2 half = (size - viewSize) / 2;
  next.x = std::clamp(next.x, -std::max(half.x, 0.f), std::max(half.x, 0.f));
  next.y = std::clamp(next.y, -std::max(half.y, 0.f), std::max(half.y, 0.f));
  return next;
}

// A settled hall does nothing but compare.
void KeUIGuildBgScv::Update() {
  if (!measured) return;
  if (targetPosRoad.x != curPosRoad.x) {
    curPosRoad = Glide(curPosRoad, targetPosRoad, roadSize);
    m_rtTargetRoad->SetLocalPosition(curPosRoad);
  }
  if (targetPosTown.x != curPosTown.x) {
    curPosTown = Glide(curPosTown, targetPosTown, townSize);
    m_rtTargetTown->SetLocalPosition({curPosTown.x, kTownY});
  }
  if (targetPosMountain.x != curPosMountain.x) {
    curPosMountain = Glide(curPosMountain, targetPosMountain, mtSize);
    m_rtTargetMountain->SetLocalPosition({curPosMountain.x, kMountainY});
  }
}

KEST_REGISTER(KeUISGuildCharMotion, Component) {}

// A missing portrait or show row gives null before an asset is asked for. A missing character row
// does not: the figure then strolls with job 0 and id 0.
Handle<KeUISGuildCharMotion> KeUISGuildCharMotion::Spawn(const SimpleGuildMemberProto& member, Handle<Node> area) {
  const KeTableManager& tables = KeTableManager::Instance();
  const auto portrait = tables.Portrait()[member.portrait_id];
  const auto show = portrait ? tables.CharShow()[portrait->Show] : nullptr;
  if (!show) return nullptr;
  const Handle<Node> figure = KeAssetManager::Instance().GetAsset(EAssetType::SDCharacter, show->Sd, area);
  if (!figure) return nullptr;
  const auto character = tables.Character()[portrait->Char];
  const Handle<KeUISGuildCharMotion> motion = figure->GetOrAdd<KeUISGuildCharMotion>();
  motion->Setup(area, character ? static_cast<int>(character->JobType) : 0, character ? character->Id : 0,
                member.member_name, member.introduce);
  return motion;
}

// Order matters here: the half sizes must be known before RandomPoint draws within them, and the
// skeleton and tween before SetMotion starts a routine that uses them.
void KeUISGuildCharMotion::Setup(Handle<Node> targetArea, int jobType, int charID, const std::string& strName,
                                 const std::string& strIntroduce) {
  const Handle<Node> self = GetNode();
  targetTrasform = self->Find("pos");
  if (!targetTrasform) targetTrasform = self->Find("Pos");
  if (!targetTrasform) targetTrasform = self;
  // Job 0 stands for unknown, so the character's row is asked.
  if (jobType == 0) {
    if (const auto character = KeTableManager::Instance().Character()[charID]) {
      jobType = static_cast<int>(character->JobType);
    }
  }
  characterJobType = jobType;
  skAnim = targetTrasform->GetInChildren<Skeleton>(Include::Inactive);
  tweenMove = targetTrasform->GetOrAdd<KeTweenMove>();
  // Cleared first, so that a second Setup does not leave two subscriptions that both start a new
  // pass after one walk.
  tweenMove->CompleteCallback.Clear();
  tweenMove->CompleteCallback.Subscribe(this, [this] { MoveComplete(); });

  // Places are measured from the middle, hence half sizes: a width of 720 lets x run from -340 to
  // 340.
  areaSizeX = targetArea->Size().x * 0.5f - kAreaMargin;
  areaSizeY = targetArea->Size().y * 0.5f;

  KeAssetManager& assets = KeAssetManager::Instance();
  // The tag of an earlier Setup goes back before a new one is fetched, or tags would pile up on
  // the figure.
  if (goNameTag) assets.PutBack(EAssetType::UI, goNameTag);
  goNameTag = assets.GetAsset(EAssetType::UI, kNameTag, targetTrasform);
  if (goNameTag) {
    if (const auto label = goNameTag->GetInChildren<Text>(Include::Inactive)) {
      label->SetText(KeUIUtils::PlayerText(strName));
    }
  }
  if (goIntroduce) assets.PutBack(EAssetType::UI, goIntroduce);
  goIntroduce = assets.GetAsset(EAssetType::UI, kIntroduceBubble, targetTrasform);
  if (goIntroduce) {
    if (const auto txt = goIntroduce->Find("Txt")) {
      if (const auto label = txt->Get<Text>()) label->SetText(KeUIUtils::PlayerText(strIntroduce));
    }
    goIntroduce->SetActive(false);
  }

  curPosition = RandomPoint();
  targetTrasform->SetLocalPosition(curPosition);
  UpdateDirection();
  SetMotion();
}

void KeUISGuildCharMotion::ShowIntroduce(bool show) {
  if (goIntroduce) goIntroduce->SetActive(show);
}

Vec2 KeUISGuildCharMotion::RandomPoint() const {
  List<Vec2> taken;
  if (const Handle<Node> area = GetNode()->Parent()) {
    for (const auto& other : area->GetAllInChildren<KeUISGuildCharMotion>()) {
      if (other.Get() == this) continue;
      // Both ends of the other's walk count, so a place it is heading for is taken already.
      taken.push_back(other->curPosition);
      taken.push_back(other->targetPosition);
    }
  }
  // How far a place is from the nearest figure, in tags: 1 or more is clear.
  const auto clearance = [&](Vec2 place) {
    // With no other figure about, this stays at the largest float and the first place drawn is
    // clear.
    float nearest = std::numeric_limits<float>::max();
    for (const Vec2 other : taken) {
      // Tags overlap only when close on both axes, hence the larger ratio. 95 across and 66 up
      // gives max(0.5, 1.5) = 1.5, clear; 95 and 22 gives 0.5, not clear.
      nearest = std::min(nearest,
                         std::max(std::abs(place.x - other.x) / kTagWidth, std::abs(place.y - other.y) / kTagHeight));
    }
    return nearest;
  };
  Vec2 best{};
  float bestClearance = -1;
  for (int i = 0; i < kPlacesTried && bestClearance < 1; ++i) {
    const Vec2 place{Random::Range(-areaSizeX, areaSizeX), Random::Range(-areaSizeY, areaSizeY)};
    if (const float clear = clearance(place); clear > bestClearance) {
      best = place;
      bestClearance = clear;
    }
  }
  return best;
}

void KeUISGuildCharMotion::OnEnable() {
  // Without a skeleton Setup has not run yet, and it starts the motion itself.
  if (skAnim) SetMotion();
}

// A walk cut off here leaves curPosition at its origin, since MoveComplete alone moves it on, and
// the next walk sets out from there.
void KeUISGuildCharMotion::StopMotion() {
  motion.Stop();
  if (tweenMove) tweenMove->ClearFX();
}

// Stops the running pass first, so that a figure never has two. An inactive figure starts none;
// OnEnable does so later.
void KeUISGuildCharMotion::SetMotion() {
  motion.Stop();
  if (!IsActiveAndEnabled()) return;
  motion = StartRoutine(MotionCycle());
}

Routine KeUISGuildCharMotion::MotionCycle() {
  const auto job = static_cast<JobType>(characterJobType);
  KeCharAnim::SetSkelAnimation(skAnim, EBattleActorSDAni::Idle_1, job, /*bLoop=*/true);
  const auto chosen = static_cast<Motion>(Random::Range(0, static_cast<int>(Motion::MAX) - 1));
  if (chosen == Motion::WIN || chosen == Motion::ALBA_OUT) {
    co_await Delay(2);
    if (chosen == Motion::WIN) KeCharAnim::SetSkelAnimation(skAnim, EBattleActorSDAni::Win, job, /*bLoop=*/false);
    if (chosen == Motion::ALBA_OUT) KeCharAnim::SetSkelAnimation(skAnim, EBattleActorSDAni::Alba_Out, /*bLoop=*/true);
    co_await Delay(1);
    // This stops the handle of the very routine that is running and starts its successor, so
    // nothing but the return may follow.
    SetMotion();
    co_return;
  }
  // Drawn before the wait, so that others choosing a place meanwhile keep clear of it. An idle
  // pass draws one too but never walks there.
  targetPosition = RandomPoint();
  tweenMove->from = curPosition;
  tweenMove->to = targetPosition;
  tweenMove->duration = 1;
  co_await Delay(2);
  if (chosen == Motion::IDLE) {
    SetMotion();
    co_return;
  }
  switch (chosen) {
    case Motion::MOVE: KeCharAnim::SetSkelAnimation(skAnim, EBattleActorSDAni::MoveNormal, /*bLoop=*/true); break;
    case Motion::MOVE_BATTLE:
      KeCharAnim::SetSkelAnimation(skAnim, EBattleActorSDAni::MoveBattle, job, /*bLoop=*/true);
      break;
    case Motion::ALBA_BUNDLE:
      KeCharAnim::SetSkelAnimation(skAnim, EBattleActorSDAni::Alba_Bundle, /*bLoop=*/true);
      break;
    default: KeCharAnim::SetSkelAnimation(skAnim, EBattleActorSDAni::Alba_In, /*bLoop=*/true); break;
  }
  UpdateDirection(targetPosition);
  // No SetMotion here: MoveComplete starts the next pass when the tween reports its end.
  tweenMove->TweenPlay();
}

void KeUISGuildCharMotion::MoveComplete() {
  curPosition = targetPosition;
  SetMotion();
}

// Looks towards the middle of the area: at x 200 the direction is -1, at x -200 it is 1.
void KeUISGuildCharMotion::UpdateDirection() { Face(curPosition.x > 0 ? -1.f : 1.f); }

// A target at the same x keeps the present facing.
void KeUISGuildCharMotion::UpdateDirection(Vec2 target) {
  if (target.x > curPosition.x) Face(1);
  if (target.x < curPosition.x) Face(-1);
}

// The absolute value drops the earlier direction, so repeated calls do not flip back. Tag and
// bubble hang under the mirrored figure; mirroring them as well cancels out and keeps their text
// readable.
void KeUISGuildCharMotion::Face(float direction) {
  const auto flip = [direction](Handle<Node> node) {
    if (node) node->SetScale({std::abs(node->Scale().x) * direction, node->Scale().y});
  };
  flip(targetTrasform);
  flip(goNameTag);
  flip(goIntroduce);
}

}  // namespace kest
