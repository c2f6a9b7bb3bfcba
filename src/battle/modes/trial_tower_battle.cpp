/*
 * Runs a trial tower floor with the shared load and ready states and an end state of its own. The
 * record's meta_id finds the floor row that gives the background and title. At the end the stored
 * change set goes to the result, and closing that leads through the trigger shop back to the
 * tower.
 */
#include "battle/modes/trial_tower_battle.h"

#include "battle/result/battle_result.h"
#include "content/trial_tower/trial_tower_main.h"
#include "engine/scene/bindings.h"
#include "protocol/battle_guild/trial_tower.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUITrialTowerPartySetting;

namespace {

class KeTrialTowerBattleStateBattleEnd : public KeModeBattleStateBattleEnd {
  void ShowBattleResult() override {
    const auto window = m_BattleManager->UIBattle().As<KeUITrialTowerBattle>();
    // Taken from the record now and carried by value into the close action, which then has no need
    // of the battle manager.
    const bool isWin = Record().battle_result == BattleResult::WIN;
    LogResult(Record().battle_result);
    KeUIBattleResult::Show(KeDefine::UI_TRIAL_TOWER_RESULT)
        ->InitTrial(m_BattleManager, window->TrialTowerResultChanges)
        ->SetCloseAction(window->Guarded([window, isWin] { OnResultClose(window, isWin); }));
    ResetAllyActor();
    ResetEnemyActor();
  }

  static void OnResultClose(Handle<KeUITrialTowerBattle> window, bool isWin) {
    // The rest waits in the callback, so the battle window stays open until ShowTriggerShop calls
    // it.
    KeUIUtils::ShowTriggerShop([window, isWin] {
      // The window may be gone by then, so only its own close depends on the handle. The party
      // setting is closed and OnTrialTowerBattleEnd is told the outcome either way, in that order.
      if (window) window->Close();
      KeUIManager::Instance().CloseIfOpen<KeUITrialTowerPartySetting>();
      OnTrialTowerBattleEnd(isWin);
    });
  }
};

class KeTrialTowerBattleManager : public KeBattleManager {
  void CreateStates() override { AddStates<KeBattleStateLoad, KeBattleStateReady, KeTrialTowerBattleStateBattleEnd>(); }
};

Ref<KeTableTrialTowerData> FloorOf(const BattleStartProto& record) {
  return KeTableManager::Instance().TrialTower()[record.meta_id];
}

}  // namespace

KEST_REGISTER(KeUITrialTowerBattle, KeUIModeBattle) {}

void KeUITrialTowerBattle::SetTrialTowerBattleResult(Ref<TrialTowerBattleStartRes> res,
                                                     Ref<KeUserDataChangeset> changeSet) {
  // Only stores the answer and changes. The end state reads the changes when it builds the result,
  // so they must be set before the battle ends.
  TrialTowerRes = std::move(res);
  TrialTowerResultChanges = std::move(changeSet);
}

void KeUITrialTowerBattle::CreateBattleManager() { AddManager<KeTrialTowerBattleManager>(); }

void KeUITrialTowerBattle::LoadBackground() {
  // The battle info is dereferenced without a test, so the record has to be in the manager before
  // this runs. A floor without a row leaves the background as it is.
  if (const auto floor = FloorOf(*m_BattleManager->BattleInfo())) SetBackground(floor->BattleBG);
}

void KeUITrialTowerBattle::UpdateStageInfo() {
  // Needs the record in place as well; without a row the title is not touched.
  if (const auto floor = FloorOf(*m_BattleManager->BattleInfo())) ShowStage(floor->Name);
}

}  // namespace kest
