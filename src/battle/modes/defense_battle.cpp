/*
 * Runs the fight of one stage of a defence run. The record's meta_id picks the background, while
 * the name comes from the run's progress, which has already been updated for this battle. At the
 * end the result screen opens with the stored change set, and closing it closes the party setting
 * and the window before RunOnEnd is called.
 */
#include "battle/modes/defense_battle.h"

#include "battle/result/battle_result.h"
#include "data/content/defense_war_data.h"
#include "data/data_manager.h"
#include "engine/scene/bindings.h"
#include "protocol/battle_guild/defense_war.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIDefensePartySetting;

namespace {

class KeDefenseBattleStateBattleEnd : public KeModeBattleStateBattleEnd {
  void ShowBattleResult() override {
    const auto window = m_BattleManager->UIBattle().As<KeUIDefenseBattle>();
    LogResult(Record().battle_result);
    KeUIBattleResult::Show(KeDefine::UI_BATTLE_RESULT)
        ->InitDefense(m_BattleManager, window->DefenseResultChanges)
        ->SetCloseAction(window->Guarded([window] { OnResultClose(window); }));
    ResetAllyActor();
    ResetEnemyActor();
  }

  static void OnResultClose(Handle<KeUIDefenseBattle> window) {
    // Done before the handle is tested, so the party setting closes even when the battle window
    // has already gone.
    KeUIManager::Instance().CloseIfOpen<KeUIDefensePartySetting>();
    if (!window) return;
    window->Close();
    window->RunOnEnd();
  }
};

class KeDefenseBattleManager : public KeBattleManager {
  void CreateStates() override { AddStates<KeBattleStateLoad, KeBattleStateReady, KeDefenseBattleStateBattleEnd>(); }
};

// Goes from the record's meta_id to the stage and from there to its group. Null when the stage has
// no row, and LoadBackground then sets nothing.
Ref<KeTableDefenseWarGrpData> GroupOf(const BattleStartProto& record) {
  const auto& tables = KeTableManager::Instance();
  const auto stage = tables.DefenseWarStage()[record.meta_id];
  return stage ? tables.DefenseWarGrp()[stage->DefenseWarGrp] : nullptr;
}

}  // namespace

KEST_REGISTER(KeUIDefenseBattle, KeUIModeBattle) {}

void KeUIDefenseBattle::SetDefenseBattleResult(Ref<DefenseWarBattleStartRes> res, Ref<KeUserDataChangeset> changeSet) {
  DefenseRes = std::move(res);
  DefenseResultChanges = std::move(changeSet);
}

void KeUIDefenseBattle::CreateBattleManager() { AddManager<KeDefenseBattleManager>(); }

void KeUIDefenseBattle::LoadBackground() {
  const auto& record = *m_BattleManager->BattleInfo();
  const auto group = GroupOf(record);
  if (!group) return;
  // Needs no test of its own: a group was found, and GroupOf finds one only through this same row.
  const auto stage = KeTableManager::Instance().DefenseWarStage()[record.meta_id];
  SetBackground(stage->BossStage > 0 ? group->BgBoss : group->Bg);
}

// The progress already counts a won stage; any defeat leaves it before the stage that was fought.
void KeUIDefenseBattle::UpdateStageInfo() {
  const auto& record = *m_BattleManager->BattleInfo();
  const auto& war = *KeDataManager::Instance().DefenseWar;
  // Fighting stage 5, a win has already moved war.Step to 5, so 5 is used; a defeat leaves it at
  // 4, and 4 + 1 gives 5 again.
  const int step = record.battle_result == BattleResult::WIN ? war.Step : war.Step + 1;
  const auto stages = KeTableManager::Instance().DefenseWarStage().GetStageInfoList(war.Grp_id);
  const auto stage = stages.Find([step](const auto& row) { return row->Step == step; });
  // Without a matching row the title node keeps its state.
  if (!stage) return ShowStage();
  if (const auto title = GetNode()->Find("Interface/TopBar/Menu_Top/Title")) title->SetActive(stage->BossStage > 0);
  ShowStage(stage->Name);
}

}  // namespace kest
