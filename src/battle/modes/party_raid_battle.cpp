#include "battle/modes/party_raid_battle.h"

#include "battle/result/battle_result.h"
#include "data/data_manager.h"
#include "engine/scene/bindings.h"
#include "protocol/battle_guild/party_raid.h"
#include "tables/catalogue/content_tables.h"
#include "tables/table_manager.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIPartyRaidMain;
class KeUIPartyRaidSetting;

namespace {

class KePartyRaidBattleStateBattleEnd : public KeModeBattleStateBattleEnd {
  void ShowBattleResult() override {
    const auto window = m_BattleManager->UIBattle().As<KeUIPartyRaidBattle>();
    LogResult(Record().battle_result);
    if (!window->RaidSoloRes) return OnResultClose(window);
    // TODO(KeUIPartyRaidResult): a party battle ends in the party's own result instead.
    KeUIBattleResult::Show(KeDefine::UI_BATTLE_RESULT)
        ->InitPartyRaidSolo(m_BattleManager, window->RaidSoloRes, window->RaidResultChanges)
        ->SetCloseAction(window->Guarded([window] { OnResultClose(window); }));
    ResetAllyActor();
    ResetEnemyActor();
  }

  static void OnResultClose(Handle<KeUIPartyRaidBattle> window) {
    if (window) window->Close();
    auto& ui = KeUIManager::Instance();
    ui.CloseIfOpen<KeUIPartyRaidSetting>();
    ui.Refresh<KeUIPartyRaidMain>();
  }
};

class KePartyRaidBattleManager : public KeBattleManager {
  void CreateStates() override { AddStates<KeBattleStateLoad, KeBattleStateReady, KePartyRaidBattleStateBattleEnd>(); }
};

Ref<KeTablePartyRaidData> RaidOf(const BattleStartProto& record) {
  return KeTableManager::Instance().PartyRaid()[record.meta_id];
}

}  // namespace

KEST_REGISTER(KeUIPartyRaidBattle, KeUIModeBattle) {}

void KeUIPartyRaidBattle::CreateBattleManager() { AddManager<KePartyRaidBattleManager>(); }

void KeUIPartyRaidBattle::LoadBackground() {
  if (const auto raid = RaidOf(*m_BattleManager->BattleInfo())) SetBackground(raid->BattleBg);
}

void KeUIPartyRaidBattle::UpdateStageInfo() {
  if (const auto raid = RaidOf(*m_BattleManager->BattleInfo())) ShowStage(raid->Name);
}

}  // namespace kest
