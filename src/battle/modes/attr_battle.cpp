/*
 * Runs the battle of the day dungeon's current stage, from its background and name to its result.
 * The window holds the response and change set given to SetAttrBattleResult, and the end state
 * reads them back from there. That state applies the dungeon's changes, opens the result screen
 * and settles the levels; closing the result leads through the shop prompt to closing the window.
 */
#include "battle/modes/attr_battle.h"

#include "battle/modes/mode_steps.h"
#include "battle/result/battle_result.h"
#include "data/changeset/user_data_changeset.h"
#include "data/content/day_dungeon_data.h"
#include "data/data_manager.h"
#include "engine/scene/bindings.h"
#include "protocol/battle_guild/day_dungeon.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

Ref<KeTableDayDungeonStageData> CurrentStage() {
  return KeTableManager::Instance().DayDungeonStage()[KeDataManager::Instance().DayDungeon->CurrentStageId];
}

// A stage won before may be skipped.
class KeAttrBattleStateReady : public KeBattleStateReady {
  // This battle's own dungeon changes are applied only in ShowBattleResult, so a stage being won
  // for the first time still counts as not cleared here.
  bool OffersSkip() const override { return KeDataManager::Instance().DayDungeon->IsCurrentCleared(); }
};

class KeAttrBattleStateBattleEnd : public KeModeBattleStateBattleEnd {
  void ShowBattleResult() override {
    const auto window = m_BattleManager->UIBattle().As<KeUIAttrBattle>();
    const Ref<DayDungeonStartRes> res = window->AttrRes;
    KeDataManager::Instance().DayDungeon->UpdateChanges(res->day_dungeon_change_list);
    LogResult(res->game_result);
    KeUIBattleResult::Show(KeDefine::UI_ATTR_DUNGEON_RESULT)
        ->InitAttr(m_BattleManager, window->AttrResultChanges)
        ->SetCloseAction(window->Guarded([window] { OnResultClose(window); }));
    // The level items come as a plain list in the response and are applied on the way in, unlike
    // AttrResultChanges, which was applied before the window received it.
    SettleLevels(res->level_change_list, KeUserDataChangeset::New(res->level_item_change_list)->Apply(),
                 res->age_item_change_list);
    ResetAllyActor();
    ResetEnemyActor();
  }

  static void OnResultClose(Handle<KeUIAttrBattle> window) {
    // The dungeon's windows below have redrawn on the data's DayDungeonChanged.
    KeUIUtils::ShowTriggerShop([window] {
      // The callback may run later, when the window has already gone, so the handle is tested
      // first.
      if (window) window->Close();
    });
  }
};

class KeAttrBattleManager : public KeBattleManager {
  void CreateStates() override { AddStates<KeBattleStateLoad, KeAttrBattleStateReady, KeAttrBattleStateBattleEnd>(); }
};

}  // namespace

KEST_REGISTER(KeUIAttrBattle, KeUIModeBattle) { KEST_HANDLERS(OnBtnAttrDungeonSkip); }

void KeUIAttrBattle::SetAttrBattleResult(Ref<DayDungeonStartRes> res, Ref<KeUserDataChangeset> changeset) {
  AttrRes = std::move(res);
  AttrResultChanges = std::move(changeset);
}

void KeUIAttrBattle::CreateBattleManager() { AddManager<KeAttrBattleManager>(); }

void KeUIAttrBattle::LoadBackground() {
  // A stage id without a table row leaves the background as it is.
  if (const auto stage = CurrentStage()) SetBackground(stage->Bg);
}

void KeUIAttrBattle::UpdateStageInfo() {
  if (const auto stage = CurrentStage()) ShowStage(stage->Name);
}

void KeUIAttrBattle::OnBtnAttrDungeonSkip() {
  if (CheckSkipAllowed(EVIPType::DAY_DUNGEON_SKIP)) OnBtnBattleSkip();
}

}  // namespace kest
