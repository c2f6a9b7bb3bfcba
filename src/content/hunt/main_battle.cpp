/*
 * Runs the screen of the idle hunt on top of the shared battle window. Subscriptions made in
 * OnSetupView redraw gold, diamonds, rates and the chest timer as the user data changes, while a
 * routine refreshes the idle time and the look of the chest every second. A won battle enters
 * through EffectBattleReward and a collected reward through the RewardReported event, and both
 * start effects that fly between nodes of the scene. Hiding the screen turns off its camera, which
 * also takes down a reward effect still in flight.
 */
#include "content/hunt/main_battle.h"

#include "assets/asset_manager.h"
#include "battle/window/battle_log.h"
#include "content/hunt/auto_battle_report.h"
#include "content/hunt/hunt_manager.h"
#include "content/hunt/main_battle_manager.h"
#include "content/hunt/reward_effects.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/random.h"
#include "engine/widgets/button.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/client/table_manager.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/animation/tweens.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNoIdleTime = 50701;
constexpr int kTextRate = 2000406;
constexpr int kTextNothingToCollect = 2002514;
// The other two looks follow it.
constexpr int kTextFirstBossLook = 2003405;
constexpr int kTextAllCleared = 2003590;
constexpr int kTextHuntLimitShort = 9010138;

constexpr float kGoldFxSeconds = 5;
constexpr float kDropSeconds = 0.6f;
constexpr float kDropScatterMin = 10, kDropScatterMax = 60;
constexpr Vec2 kDropTargetOffset{-25, -25};

// The values count from 1 without gaps because UpdateBossButton uses them both as the sprite's
// number and as an offset into the text ids.
enum class BossLook { Plain = 1, Boss, LastOfGround };

Ref<KeTableHuntData> HuntedStage() { return Tables().Hunt()[KeDataManager::ClearHuntID()]; }
TimeSpan IdleTime() { return KeTime::NowOnServerTimeZone() - Data().User->LastHuntRewardAt.Value(); }

std::string IdleTimeText() {
  const TimeSpan idle = IdleTime();
  // A last reward time that was never set, or that lies ahead of the server's clock, gives the
  // fallback text instead of a span.
  if (Data().User->LastHuntRewardAt.Value() == DateTime::MinValue() || idle.Ticks() < 0)
    return GetString(kTextNoIdleTime);
  const int limit = Tables().GameConstant()->AloneHuntMinuteMax;
  // From the limit on, the text stands still at the limit in whole hours: 720 minutes give 720 /
  // 60 = 12 hours.
  return KeUIUtils::ConvertColonRemainDateTime(idle.TotalMinutes() >= limit ? TimeSpan(limit / 60, 0, 0) : idle);
}

// How full the chest looks, from 0 to 3.
int RewardStep() {
  if (!Data().User->IsGetHuntReward()) return 0;
  const double minutes = IdleTime().TotalMinutes();
  const int limit = Tables().GameConstant()->AloneHuntMinuteMax;
  // With a limit of 720 minutes, more than 240 give 3, more than 120 give 2, and anything up to
  // 120 gives 1. Step 0 is left for having nothing to collect.
  return minutes > limit / 3 ? 3 : minutes > limit / 6 ? 2 : 1;
}

// The place in the ground is tested first, so its final stage is LastOfGround even when BossStage
// is 1. This relies on GetHuntGrp listing the stages in order.
BossLook BossLookOf(const KeTableHuntData& stage) {
  if (Tables().Hunt().GetHuntGrp(stage.Grp).back()->Id == stage.Id) return BossLook::LastOfGround;
  return stage.BossStage == 1 ? BossLook::Boss : BossLook::Plain;
}

}  // namespace

KEST_REGISTER(KeUIMainBattle, KeUIBattle) {
  KEST_FIELDS(m_txUserGold, m_goGoldIcon, m_goGoldFx, m_txUserDiamond, m_txExpPerHour, m_txGoldPerHour, m_goRewardIcons,
              m_goRewardBGs, m_btnReward, m_tweenRewardIcon, m_txAutoTime, m_txAutoTimeLimit, m_goEffectEndFx,
              m_trEffectPos, m_trEffectStart, m_btnBoss, m_imgBossBtn, m_goFxBossBtn, m_txBossBtnName, m_goNotiMark);
  KEST_HANDLERS(OnBtnTryBoss, OnBtnAutoReward, OnBtnDetail, OnBtnFastHunt, OnBtnDiaShop, OpenScreen);
}

void KeUIMainBattle::OnCreate() {
  KeUIBattle::OnCreate();
  m_BattleLog->SetVisibility(false);
  KeHuntManager::Instance().RewardReported.Subscribe(this, [this] { AutoBattleReward(); });
  if (!m_goBattleCamera) return;
  // The camera goes off before the subscription is made, so only a later hiding of the screen
  // calls HideAutoRewardEffect.
  m_goBattleCamera->SetActive(false);
  m_goBattleCamera->OnDisabled().Subscribe(this, [this] { HideAutoRewardEffect(); });
}

void KeUIMainBattle::CreateBattleManager() { AddManager<KeMainBattleManager>(); }

void KeUIMainBattle::OnEnable() { UpdateAutoTimer(); }

// Only the camera goes off, and input with it.
void KeUIMainBattle::SetVisibility(bool bVisible) {
  if (bVisible) {
    SetActive(true);
    UpdateNotifyMark();
  }
  SetActiveIfAny(m_goBattleCamera, bVisible);
}

void KeUIMainBattle::UpdateNotifyMark() {
  KeUIBattle::UpdateNotifyMark();
  // The user is tested first because the last condition reads from it. The mark goes away once the
  // cleared stage's id is above TutoReq_BossNoti.
  m_goNotiMark->SetActive(Data().User && !KeTutorialManager::Instance().IsPlaying() &&
                          Tables().GameConstant()->TutoReq_BossNoti >= Data().User->ClearHuntId.Value());
}

void KeUIMainBattle::OnSetupView() {
  CompositeDisposable& group = *PrepareSubscription(this);
  const KeUserData& user = *Data().User;
  UpdateGold(false);
  // The first value is skipped because the line above has already drawn the present total, without
  // the effect.
  user.GoldTotal.AsObservable().Skip(1).Subscribe(this, [this] { UpdateGold(true); }).AddTo(group);
  user.DiaTotal.Subscribe(this, [this](int total) { m_txUserDiamond->SetText(ToNumberString(total)); }).AddTo(group);
  Data().StatisticsExp.Subscribe(this, [this] { UpdateStatistics(); }).AddTo(group);
  Data().StatisticsGold.Subscribe(this, [this] { UpdateStatistics(); }).AddTo(group);
  user.LastHuntRewardAt.Subscribe(this, [this] { UpdateAutoTimer(); }).AddTo(group);
}

// A battle that would have ended during the pause is not played out. One that is being asked for is on its way.
void KeUIMainBattle::OnPause(bool paused) {
  if (paused || m_BattleManager->CurrentState() == EBattleState::Load) return;
  // The time is taken before the start is reset. With a play_time of 40, a fight that began 10
  // seconds before a pause of 60 has 70 behind it and goes straight to BattleEnd; after a pause of
  // 20 it has 30 and plays on.
  const double elapsed = Clock::RealTime() - m_BattleManager->BattleStartTime();
  m_BattleManager->ResetBattleStartTime();
  if (elapsed > m_BattleManager->BattleInfo()->play_time) m_BattleManager->ChangeState(EBattleState::BattleEnd);
}

void KeUIMainBattle::LoadBackground() {
  const auto stage = HuntedStage();
  // If either the stage or its ground has no row, the background stays as it was.
  if (const auto ground = stage ? Tables().HuntGroup()[stage->Grp] : nullptr) SetBackground(ground->Bg);
}

void KeUIMainBattle::UpdateStageInfo() {
  KeUIBattle::UpdateStageInfo();
  UpdateBossButton();
}

void KeUIMainBattle::UpdateBossButton() {
  const auto stage = HuntedStage();
  if (!stage) return;
  const int look = static_cast<int>(BossLookOf(*stage));
  // Stage ids are taken to be consecutive: the button stays live only while the table has the id
  // right after the cleared one.
  const bool hasNext = Tables().Hunt().Has(Data().User->ClearHuntId.Value() + 1);
  KeUIUtils::SetImage(Format("Sprite/Common/Battle/Boss_Btn0{0}", look), m_imgBossBtn);
  m_txBossBtnName->SetText(GetString(hasNext ? kTextFirstBossLook + look - 1 : kTextAllCleared));
  m_btnBoss->SetInteractable(hasNext);
  m_goFxBossBtn->SetActive(hasNext);
}

void KeUIMainBattle::UpdateGold(bool playFx) {
  // The exchange stores the new total and yields the one last shown, so only a rise plays the
  // effect. Spending just changes the number.
  const std::int64_t before = std::exchange(m_lGold, Data().User->GoldTotal.Value());
  m_txUserGold->SetText(ToNumberString(m_lGold));
  if (!playFx || m_lGold <= before) return;
  m_goGoldFx->SetActive(true);
  // Drops the hide still pending from an earlier gain, which would otherwise cut this one's five
  // seconds short.
  hideGoldFx.Dispose();
  hideGoldFx = CallAfter(this, kGoldFxSeconds, [this] { m_goGoldFx->SetActive(false); });
}

void KeUIMainBattle::UpdateStatistics() {
  // The value is divided by 60 to go with the unit "m", so 6000 is shown as 100.
  m_txExpPerHour->SetText(GetString(kTextRate, Data().StatisticsExp.Value() / 60, "m"));
  m_txGoldPerHour->SetText(GetString(kTextRate, Data().StatisticsGold.Value() / 60, "m"));
}

void KeUIMainBattle::UpdateAutoTimer() {
  // Under the time hunted, how long the hunt goes on before it stops filling.
  m_txAutoTimeLimit->SetText(GetString(kTextHuntLimitShort, Tables().GameConstant()->AloneHuntMinuteMax / 60));
  // OnEnable and each change of LastHuntRewardAt come through here, so the old routine is stopped
  // first. Otherwise several loops would write the same texts.
  coAutoTimer.Stop();
  coAutoTimer = StartRoutine(RunAutoTimer());
}

Routine KeUIMainBattle::RunAutoTimer() {
  while (Data().User) {
    m_txAutoTime->SetText(IdleTimeText());
    UpdateRewardIcon();
    co_await Delay(1);
  }
}

void KeUIMainBattle::UpdateRewardIcon() {
  const int step = RewardStep();
  // Icons are indexed by the step itself, glows by the step less one: step 2 shows icon 2 and glow
  // 1, and step 0 shows icon 0 with no glow.
  for (int i = 0; i < m_goRewardIcons.Count(); ++i) m_goRewardIcons[i]->SetActive(i == step);
  for (int i = 0; i < m_goRewardBGs.Count(); ++i) m_goRewardBGs[i]->SetActive(i + 1 == step);
}

void KeUIMainBattle::OnBtnAutoReward() {
  if (!Data().User->IsGetHuntReward() || !IsHuntRewardExplained()) {
    return KeUIUtils::DrawLineMsg(GetString(kTextNothingToCollect));
  }
  HuntRewardAsync();
}

void KeUIMainBattle::ButtonEnable(bool enable) { m_btnReward->SetInteractable(enable); }

// The chest takes no second tap while one collect is asked for.
Task<> KeUIMainBattle::HuntRewardAsync() {
  ButtonEnable(false);
  co_await KeHuntManager::Instance().CollectRewardAsync();
  ButtonEnable(true);
}

void KeUIMainBattle::OnBtnTryBoss(int iHuntId) { KeHuntManager::Instance().TryBoss(iHuntId); }

void KeUIMainBattle::OpenScreen(std::string path) {
  if (KeUIUtils::RequireScreen(path)) KeUIManager::Instance().OpenBody(path, this);
}

void KeUIMainBattle::OnBtnDetail() { KeUIManager::Instance().OpenPopup(KeDefine::UI_AUTO_BATTLE_INFO); }

void KeUIMainBattle::OnBtnFastHunt() { KeUIManager::Instance().OpenPopup(KeDefine::UI_FAST_BATTLE); }

void KeUIMainBattle::OnBtnDiaShop() { KeUIUtils::OpenDiamondShop(); }

void KeUIMainBattle::EffectBattleReward() {
  if (!IsActive()) return;
  m_goEffectEndFx->SetActive(false);
  // Drops left from the previous win are children of this node and are put back before new ones
  // are spawned under it.
  KeAssetManager::Instance().PutAssetChild(m_trEffectPos);
  const auto drop = [this](std::string_view path, std::function<void()> onArrival) {
    const auto effect = Spawn<KeUIDropEffect>(EAssetType::Battle, path, m_trEffectPos);
    if (!effect) return;
    const Vec2 scatter{Random::Range(kDropScatterMin, kDropScatterMax),
                       Random::Range(kDropScatterMin, kDropScatterMax)};
    effect->SetMoveTo(m_trEffectStart->WorldPosition() + scatter,
                      m_goRewardIcons.front()->WorldPosition() + kDropTargetOffset, kDropSeconds, std::move(onArrival));
  };
  drop("Battle/BattleDropExp", {});
  drop("Battle/BattleDropGold", {});
  // Only this drop carries a callback, so the end effect plays once for the three. Their delays
  // and flight times are random, so it need not be the last to land.
  drop("Battle/BattleDropItemLuxury", Guarded([this] { EndEffectBattleReward(); }));
}

void KeUIMainBattle::EndEffectBattleReward() {
  m_goEffectEndFx->SetActive(true);
  m_tweenRewardIcon->TweenPlay();
}

void KeUIMainBattle::AutoBattleReward() {
  // An effect that is still up is used again, so a second report launches its icons from the same
  // instance.
  if (!GoAutoReward) {
    GoAutoReward = KeAssetManager::Instance().GetAsset<KeUIAutoBattleRewardEffect>(
        EAssetType::Battle, "Battle/AutoBattleRewardEffect", KeUIManager::Instance().GetUIRoot(EUIOpenType::PopUp));
  }
  if (GoAutoReward)
    GoAutoReward->SetTargetPosition(m_goRewardIcons.front()->WorldPosition(), m_goGoldIcon->WorldPosition(),
                                    Guarded([this] { HideAutoRewardEffect(); }));
}

void KeUIMainBattle::HideAutoRewardEffect() {
  // The handle is emptied before Dismiss. Both the effect's own end and the camera going off lead
  // here, and whichever comes second finds nothing to do.
  if (const auto effect = std::exchange(GoAutoReward, nullptr)) effect->Dismiss();
}

}  // namespace kest
