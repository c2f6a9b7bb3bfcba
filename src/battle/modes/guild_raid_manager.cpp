/*
 * Chains the battles of a guild raid try and ends them in one result. The queue ListBattelStart
 * holds the records still to play. While it has any, the end state closes its window and opens
 * another with the front record; once it is empty, the result popup opens instead. A skip empties
 * the queue and moves to the last record of ListForRaidResult, so both ways end in the same
 * branch.
 */
#include "battle/modes/guild_raid_manager.h"

#include "battle/modes/guild_raid_battle.h"
#include "battle/modes/guild_raid_result.h"
#include "battle/states/battle_state.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "ui/utils/screen_rules.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIGuildRaidPartySetting;

namespace {

KeGuildRaidData& RaidData() { return *KeDataManager::Instance().GuildRaidData; }

// The skip waits for a countdown unless the player's VIP level offers it at once.
class KeGuildRaidBattleStateReady : public KeBattleStateReady {
  void StartBattle() override {
    auto& window = static_cast<KeUIGuildRaidBattle&>(Window());
    const int needed = KeUIUtils::ReqVipUserBuffCheckLv(EVIPType::GUILD_RAID_SKIP);
    // A level equal to the needed one is enough: if 5 is needed, level 5 gets the button at once
    // and level 4 gets the countdown.
    if (KeDataManager::Instance().User->VipLv.Value() < needed) {
      window.ShowBtnBattleSkipTimer();
    } else {
      window.SetBtnBattleSkip(true);
    }
    m_BattleManager->ChangeState(EBattleState::InBattle);
    m_scheduler.Clear();
  }
};

// Each battle but the last hands over to a fresh window with the next record; the last, or a skip, ends in the try's
// one result.
class KeGuildRaidBattleStateBattleEnd : public KeBattleStateBattleEnd {
 public:
  void DoStart() override {
    HideAttrInfo();
    m_scheduler.Clear();
    const auto window = m_BattleManager->UIBattle().As<KeUIGuildRaidBattle>();
    auto& raid = RaidData();
    // Without any result record there is nothing to jump to, so a skip then goes on like a battle
    // that ran to its end.
    if (m_BattleManager->m_bSkipBattle && !raid.ListForRaidResult.empty()) {
      const auto last = raid.ListForRaidResult.back();
      m_BattleManager->InitBattle(last);
      window->SetGuildRaidBattleResult(last, nullptr);
      // Must be empty before ProcessBattleResult runs, or a skip would open the next battle
      // instead of the result.
      raid.ListBattelStart.clear();
      window->LoadEnemyActor();
      m_BattleManager->m_bSkipBattle = false;
      m_BattleManager->BattleSkipProcess();
    }
    // Cleared on both paths, after BattleSkipProcess too, so ProcessBattleResult starts with the
    // flag down.
    m_BattleManager->m_bSkipBattle = false;
    ProcessBattleResult(window);
    window->SetBtnBattleSkip(false);
  }

 private:
  void ProcessBattleResult(Handle<KeUIGuildRaidBattle> window) {
    LogResult(window->GuildRaidBattleStartProto ? window->GuildRaidBattleStartProto->battle_result
                                                : Record().battle_result);
    auto& raid = RaidData();
    if (raid.ListBattelStart.empty()) {
      const auto result = KeUIManager::Instance().OpenPopup<KeUIGuildRaidResult>(KeUIGuildRaidResult::kPath);
      if (!result) return;
      result->InitGuildRaid(m_BattleManager, window->GuildRaidBattleStartProto);
      result->SetCloseAction(window->Guarded([window] { OnResultClose(window); }));
      return;
    }
    ResetEnemyActor();
    ResetAllyActor();
    // The parent and the end action are read before the window closes. Passing them on puts each
    // new window above the same parent, and leaves the action to run once, when the result closes
    // over the last window.
    const auto parent = window->PrevWindow();
    const auto onEnd = window->OnEnd();
    window->Close();
    const auto next = raid.ListBattelStart.front();
    raid.ListBattelStart.RemoveAt(0);
    if (const auto battle = KeUIGuildRaidBattle::Open(parent, next)) battle->SetOnEnd(onEnd);
  }

  static void OnResultClose(Handle<KeUIGuildRaidBattle> window) {
    KeUIManager::Instance().CloseIfOpen<KeUIGuildRaidPartySetting>();
    // The party setting closes even if the battle window has gone; the window's own steps need a
    // live handle.
    if (!window) return;
    window->Close();
    window->RunOnEnd();
  }
};

}  // namespace

void KeGuildRaidBattleManager::CreateStates() {
  AddStates<KeBattleStateLoad, KeGuildRaidBattleStateReady, KeGuildRaidBattleStateBattleEnd>();
}

}  // namespace kest
