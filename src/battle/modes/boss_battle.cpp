/*
 * Runs the fight against a hunt stage's boss, with a title clip before the first turn and hunt
 * progress after the last. The ready state only shows the title; the clip's end, reported to
 * BattleTitleFxFinish, moves the battle on. The end state takes the response and both change sets
 * from the window, shows the result and records a first clear. Closing the result closes the
 * windows and, after a chapter's last boss, opens the hunt map.
 */
#include "battle/modes/boss_battle.h"

#include "battle/modes/mode_steps.h"
#include "battle/result/battle_result.h"
#include "content/hunt/hunt_manager.h"
#include "content/hunt/hunt_map.h"
#include "content/hunt/hunt_progress.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/scene/bindings.h"
#include "protocol/battle_guild/boss.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/messages.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIBossBattlePartySetting;

namespace {

constexpr int kTextFastBattleOpen = 2003048;

// The turns begin when the window's title has played.
class KeBossBattleStateReady : public KeBattleStateReady {
  // The battle stays in Ready after this. Showing the title node starts its clip, and
  // BattleTitleFxFinish makes the change to InBattle.
  void StartBattle() override {
    m_scheduler.Clear();
    Window().SetBtnBattleSkip(true);
    Window().StartBattleTitleFx();
  }
};

class KeBossBattleStateBattleEnd : public KeModeBattleStateBattleEnd {
  void ShowBattleResult() override {
    const auto window = m_BattleManager->UIBattle().As<KeUIBossBattle>();
    const Ref<BossBattleStartRes> res = window->BossRes;
    // Worked out before ClearStage is called below, so that call can't affect the answer. The
    // close action captures the value instead of asking again later.
    const bool opensGround = Record().battle_result == BattleResult::WIN && IsChapterBossFirstClear(res->first_clear);
    LogResult(Record().battle_result);
    KeUIBattleResult::Show()
        ->InitBoss(m_BattleManager, res, window->BossResultChanges)
        ->SetCloseAction(window->Guarded(
            [window, opensGround, firstClear = res->first_clear] { OnResultClose(window, opensGround, firstClear); }));
    SettleLevels(res->level_change_list, window->BossResultLvChanges, res->age_item_change_list);
    // Winning a stage again skips this, so the hunt manager hears of each stage's first clear
    // only.
    if (res->first_clear) KeHuntManager::Instance().ClearStage();
  }

  // A chapter ends where the last cleared stage and the next one lie in different groups: cleared
  // in group 3 with the next in group 4 gives true, both in group 3 gives false. The tests run
  // left to right, so NextStage is asked only on a first clear with a cleared stage on record.
  static bool IsChapterBossFirstClear(bool bFirstClear) {
    const auto cleared = HuntProgress::ClearedStage();
    return bFirstClear && cleared && cleared->Grp != HuntProgress::NextStage()->Grp;
  }

  static void OnResultClose(Handle<KeUIBossBattle> window, bool opensGround, bool firstClear) {
    // The tutorial's boss leaves the hunt as it is.
    if (firstClear && !KeTutorialManager::Instance().IsPlaying()) KeHuntManager::Instance().SeeStageCleared();
    window->Close();
    // The party setting closes and the map opens inside the callback, so both wait for the shop
    // prompt to hand back control.
    KeUIUtils::ShowTriggerShop([opensGround] {
      KeUIManager::Instance().CloseIfOpen<KeUIBossBattlePartySetting>();
      if (opensGround) KeUIBattleHuntMap::Show(HUNTMAP_MODE::FX_BOSS);
    });
    KeDataManager::Instance().CheckNextMainStoryOpen();
  }
};

class KeBossBattleManager : public KeBattleManager {
  void CreateStates() override { AddStates<KeBattleStateLoad, KeBossBattleStateReady, KeBossBattleStateBattleEnd>(); }
};

}  // namespace

KEST_REGISTER(KeUIBossBattle, KeUIModeBattle) {
  KEST_FIELDS(m_goFxTitle);
  KEST_HANDLERS(BattleTitleFxFinish, OnBtnBossSkip);
}

void KeUIBossBattle::SetBossBattleResult(Ref<BossBattleStartRes> res, Ref<KeUserDataChangeset> changeset,
                                         Ref<KeUserDataChangeset> changesetLv) {
  BossRes = std::move(res);
  BossResultChanges = std::move(changeset);
  BossResultLvChanges = std::move(changesetLv);
}

void KeUIBossBattle::CreateBattleManager() { AddManager<KeBossBattleManager>(); }

void KeUIBossBattle::OnBattleOpened() {
  // The clip plays whenever the node is shown, so the node has to start hidden for
  // StartBattleTitleFx to set it off.
  m_goFxTitle->SetActive(false);
  KeUIModeBattle::OnBattleOpened();
  ShowDoubleSpeedAlert();
}

// The record names the stage it is fought on.
Ref<KeTableHuntData> KeUIBossBattle::Stage() const {
  const auto record = m_BattleManager->BattleInfo();
  return record ? KeTableManager::Instance().Hunt()[record->meta_id] : nullptr;
}

void KeUIBossBattle::LoadBackground() {
  if (const auto stage = Stage()) SetBackground(KeTableManager::Instance().HuntGroup()[stage->Grp]->BgBoss);
}

void KeUIBossBattle::UpdateStageInfo() {
  const auto stage = Stage();
  ShowStage(stage ? stage->Name : 0);
}

// Tells the player about double speed on the one stage after its unlock. With an unlock at stage
// 10, the message needs a fight on stage 11 while the cached clear id is still 10; once that id
// has moved on, replaying stage 11 stays silent.
void KeUIBossBattle::ShowDoubleSpeedAlert() const {
  const auto stage = Stage();
  const auto unlock = KeTableManager::Instance().ContentsOpen()[EContentsOpen::DoubleSpeed];
  if (!stage || !unlock || stage->Id != unlock->Stage + 1 ||
      KeDataManager::Instance().User->CachedClearHuntId.Value() != unlock->Stage)
    return;
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextFastBattleOpen), EMessageBox::Ok);
}

// A skip may have ended the battle while the title played.
void KeUIBossBattle::BattleTitleFxFinish() {
  m_goFxTitle->SetActive(false);
  if (m_BattleManager->CurrentState() == EBattleState::Ready) m_BattleManager->ChangeState(EBattleState::InBattle);
}

void KeUIBossBattle::OnBtnBossSkip() {
  if (!CheckSkipAllowed(EVIPType::BOSS_BTL_SKIP)) return;
  // A skip can come while the title is still playing, and it would otherwise stay on screen.
  m_goFxTitle->SetActive(false);
  OnBtnBattleSkip();
}

}  // namespace kest
