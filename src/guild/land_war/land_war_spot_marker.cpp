/*
 * Draws one land from shared data, keeps it current through subscriptions and passes the same data
 * to the popup on a tap. Init binds the data and registers this marker with the one it leads to,
 * so the links can be read backwards and IsNextTarget can ask whether the guild holds a land
 * leading here. UpdateState picks the nodes of the normal view; UpdateFocusView overrides them and
 * goes back through UpdateState. IsNextTarget is complete only once the markers leading here have
 * run Init.
 */
#include "guild/land_war/land_war_spot_marker.h"

#include "core/define/asset_paths.h"
#include "core/time/observable.h"
#include "core/time/time.h"
#include "data/data_manager.h"
#include "data/guild/land_war_data.h"
#include "engine/animation/tween.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/scene/node.h"
#include "guild/land_war/land_war_main.h"
#include "guild/land_war/land_war_rules.h"
#include "guild/land_war/land_war_spot.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr float kAppearSeconds = 0.3F;
// Grade that IsNextTarget accepts while the guild holds no land.
constexpr int kEntryGrade = 3;

void SetGuildName(const Handle<Text>& text, const std::string& name) {
  if (text) text->SetText(KeUIUtils::PlayerText(name));
}

}  // namespace

KEST_REGISTER(KeUISLandWarSpot, Component) {
  KEST_FIELDS(goInFight, goAttackMine, goAttackOthers, goAttackEmpty, goOccupyMine, goOccupyOthers, goOccupyEmpty,
              goSpotImage, goTimer, txtAttackMine, txtAttackOthers, txtOccupyMine, txtOccupyOthers, txtTimer, grade);
  // The centre leads nowhere.
  KEST_OPTIONAL_FIELDS(uiNextSpot);
  KEST_HANDLERS(OnBtnSelf);
}

// A tween left from an earlier enable is cancelled before alpha goes to 0; otherwise two tweens
// could write the same alpha.
void KeUISLandWarSpot::OnEnable() {
  const auto group = GetNode()->GetOrAdd<CanvasGroup>();
  Tweens::Cancel(GetNode());
  group->alpha = 0;
  Tweens::Alpha(group, 1, kAppearSeconds);
}

void KeUISLandWarSpot::Init(Ref<KeLandWarSpotData> spot) {
  data = std::move(spot);
  // Subscriptions to the former land go first, or they would keep writing into this marker after a
  // second Init.
  bindings.Clear();
  GetNode()->SetActive(data != nullptr);
  if (data) {
    data->UpdatedAt.Subscribe(this, [this] { UpdateState(); }).AddTo(bindings);
    data->GuildName
        .Subscribe(this,
                   [this](const std::string& name) {
                     // Both labels get the name whichever of them shows, since UpdateState alone
                     // chooses between them.
                     SetGuildName(txtOccupyMine, name);
                     SetGuildName(txtOccupyOthers, name);
                   })
        .AddTo(bindings);
    data->AttackGuildName
        .Subscribe(this,
                   [this](const std::string& name) {
                     SetGuildName(txtAttackMine, name);
                     SetGuildName(txtAttackOthers, name);
                   })
        .AddTo(bindings);
    if (data->AttackEndTime.Value() > KeTime::NowOnServerTimeZone()) {
      KeObservable::Timer(data->AttackEndTime.Value()).Subscribe(this, [this] { UpdateState(); }).AddTo(bindings);
    }
  }
  // Runs without data too: the link belongs to the layout of the map, and IsNextTarget skips
  // neighbours that have no data.
  if (uiNextSpot) uiNextSpot->SetChildSpot(this);
}

void KeUISLandWarSpot::SetChildSpot(Handle<KeUISLandWarSpot> spot) {
  if (!uiPrevSpots.Contains(spot)) uiPrevSpots.push_back(spot);
}

bool KeUISLandWarSpot::IsUnderAttack() const { return data && KeLandWar::IsFighting(*data); }

void KeUISLandWarSpot::UpdateState() {
  if (!data) return;
  const bool underAttack = IsUnderAttack();
  SetActiveIfAny(goInFight, underAttack);
  SetActiveIfAny(goTimer, underAttack);
  // The running countdown stops before a new one starts, so that two never write txtTimer.
  countdown.Dispose();
  if (underAttack) {
    countdown = KeObservable::CountdownTimer(data->AttackEndTime.Value())
                    .Subscribe(
                        this,
                        [this](std::int64_t seconds) {
                          if (txtTimer)
                            txtTimer->SetText(KeUIUtils::ConvertRemainDateTime(TimeSpan::FromSeconds(seconds)));
                        },
                        Guarded([this] { UpdateState(); }));
  }
  const std::int64_t mine = KeLandWar::MyGuild();
  const bool battleRound = KeLandWar::IsBattleRound();
  const std::int64_t owner = data->GuildIdx.Value();
  // The zero test keeps an unheld land from matching a player whose guild index is 0. With mine 7,
  // owner 7 shows the first node and owner 9 the second; owner 0 shows the third in a battle round
  // and none outside it.
  SetActiveIfAny(goOccupyMine, owner != 0 && owner == mine);
  SetActiveIfAny(goOccupyOthers, owner != 0 && owner != mine);
  SetActiveIfAny(goOccupyEmpty, owner == 0 && battleRound);
  const std::int64_t attacker = data->AttackGuildIdx.Value();
  SetActiveIfAny(goAttackMine, underAttack && attacker == mine);
  SetActiveIfAny(goAttackOthers, underAttack && attacker != mine);
  SetActiveIfAny(goAttackEmpty, !underAttack && battleRound);
}

bool KeUISLandWarSpot::IsNextTarget() const {
  const std::int64_t mine = KeLandWar::MyGuild();
  if (mine < 1) return false;
  // Without land, a marker of grade 3 is a target and one of grade 2 is not, whatever leads to it.
  if (!KeLandWar::OwnSpot()) return grade == kEntryGrade;
  return uiPrevSpots.IndexWhere(
             [mine](const auto& prev) { return prev && prev->data && prev->data->GuildIdx.Value() == mine; }) >= 0;
}

bool KeUISLandWarSpot::UpdateFocusView(bool isFocusMode) {
  if (!isFocusMode) {
    // UpdateState does not touch goSpotImage, so leaving focus mode has to show it separately.
    UpdateState();
    SetActiveIfAny(goSpotImage, true);
    return false;
  }
  const bool target = IsNextTarget();
  const std::int64_t mine = KeLandWar::MyGuild();
  const bool own = mine != 0 && data && data->GuildIdx.Value() == mine;
  SetActiveIfAny(goSpotImage, target || own);
  for (const auto& node : {goInFight, goAttackEmpty, goOccupyEmpty, goTimer}) SetActiveIfAny(node, false);
  return target;
}

void KeUISLandWarSpot::OnBtnSelf() {
  const bool nextTarget = IsNextTarget();
  const auto popup = KeUIManager::Instance().OpenPopup<KeUILandWarSpot>(KeDefine::UI_LAND_WAR_SPOT);
  if (!popup) return;
  // The lists that the popup opens redraw the map at their close: the marker's own window.
  const auto map = GetNode()->GetInParents<KeUILandWarMain>(KeUILandWarMain::PartKey());
  popup->Init(grade, data, nextTarget, map ? map->RefreshAction() : nullptr, map ? map->AttackedAction() : nullptr);
}

}  // namespace kest
