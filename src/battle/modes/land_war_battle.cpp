/*
 * Plays a land war battle, either fought just now or replayed, in one window whose replay flag
 * decides the skip, the verdict and what is left on the field. InitLandWarInfo sets that flag and
 * drops any earlier server answer, so SetLandWarBattleResult has to come after it. At the end a
 * replay is judged from the record and the two guilds, and a fresh battle from the server's
 * answer.
 */
#include "battle/modes/land_war_battle.h"

#include "battle/result/battle_result.h"
#include "core/define/asset_paths.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/guild/land_war_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "guild/land_war/land_war_atk_list_main.h"
#include "protocol/battle_guild/land_war.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

class KeLandWarBattleStateReady : public KeBattleStateReady {
  bool OffersSkip() const override { return m_BattleManager->UIBattle().As<KeUILandWarBattle>()->isReplay(); }
};

class KeLandWarBattleStateBattleEnd : public KeModeBattleStateBattleEnd {
  void ShowBattleResult() override {
    const auto window = m_BattleManager->UIBattle().As<KeUILandWarBattle>();
    const auto close = window->Guarded([window] { window->Close(); });
    const auto& data = KeDataManager::Instance();
    if (window->isReplay()) {
      // The record's result is the attacker's, so it is turned round when the viewer's guild was
      // not the attacking one.
      const bool isWin = IsLandWarReplayWin(window->AttackGuildIdx, data.Guild->Idx.Value(),
                                            m_BattleManager->BattleInfo()->battle_result);
      KeUIBattleResult::Show(KeDefine::UI_LAND_WAR_RESULT)->InitLandWar(m_BattleManager, isWin)->SetCloseAction(close);
      // Returns before the resets below, so a replay's fighters stay on the field behind the
      // result.
      return;
    }
    const auto res = window->LandWarResultData;
    // With no answer there is no verdict to show, so the window just closes.
    if (!res) return window->Close();
    // The map's spots take the new state before the result opens. Empty entries, and lands for
    // which no spot is found, are passed over.
    for (const auto& land : res->land_list) {
      if (!land) continue;
      if (const auto spot = data.LandWar->GetSpot(land->land_idx)) spot->Update(land);
    }
    // Her attack is won unless it cost her party, however many turns it took.
    const bool dead = res->dead_member_idx == data.User->UserIdx;
    KeUIBattleResult::Show(KeDefine::UI_LAND_WAR_RESULT)->InitLandWar(m_BattleManager, !dead)->SetCloseAction(close);
    // The attack list closed as the battle opened, and asks the server again when it opens.
    ResetAllyActor();
    ResetEnemyActor();
  }
};

class KeLandWarBattleManager : public KeBattleManager {
  void CreateStates() override {
    AddStates<KeBattleStateLoad, KeLandWarBattleStateReady, KeLandWarBattleStateBattleEnd>();
  }
};

}  // namespace

KEST_REGISTER(KeUILandWarBattle, KeUIModeBattle) {
  KEST_FIELDS(m_txAllyName, m_txEnemyName);
  KEST_HANDLERS(OnBtnLandWarBattleSkip);
}

bool IsLandWarReplayWin(std::int64_t attackGuildIdx, std::int64_t myGuildIdx, BattleResult result) {
  const bool attackerWon = result == BattleResult::WIN;
  // If guild 7 attacked and the result is not WIN, a viewer from guild 7 sees a loss and a viewer
  // from guild 9 a win. Any viewer outside the attacking guild counts as the defender's side.
  return attackGuildIdx == myGuildIdx ? attackerWon : !attackerWon;
}

void KeUILandWarBattle::OnStart() {
  KeUIModeBattle::OnStart();
  // Over the map's popups, from which both kinds of battle start.
  Options = EUIWindowOption::ExclusiveInAllLayers;
}

void KeUILandWarBattle::CreateBattleManager() { AddManager<KeLandWarBattleManager>(); }

void KeUILandWarBattle::InitLandWarInfo(std::string stAttackName, std::string stEnemyName, bool bReplay,
                                        std::int64_t attackGuildIdx) {
  m_bReplay = bReplay;
  AttackGuildIdx = attackGuildIdx;
  LandWarResultData = nullptr;
  // Guild and member names are other players' text.
  m_txAllyName->SetText(KeUIUtils::PlayerText(stAttackName));
  m_txEnemyName->SetText(KeUIUtils::PlayerText(stEnemyName));
}

void KeUILandWarBattle::OnBtnLandWarBattleSkip() {
  // The handler checks the flag itself, so a press during a fresh battle does nothing even if the
  // button can be reached.
  if (m_bReplay) OnBtnBattleSkip();
}

}  // namespace kest
