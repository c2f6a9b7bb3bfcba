/*
 * Replays one guild tournament battle and shows the outcome in the battle window itself. Opening
 * hides the covered tournament windows, and closing brings them back. The end state serves two
 * purposes, told apart by m_bSkipBattle: unset, it shows the result; set by the exit button, it
 * resets the actors and closes the window.
 */
#include "battle/modes/guild_battle32.h"

#include <utility>

#include "battle/window/battle_log.h"
#include "core/utils/number_extensions.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "protocol/core/battle.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

class KeGuildBattle32StateReady : public KeBattleStateReady {
  bool OffersSkip() const override { return true; }
};

// The window shows the result itself; leaving early, or after it, closes the window.
class KeGuildBattle32StateBattleEnd : public KeBattleStateBattleEnd {
 public:
  void DoStart() override {
    HideAttrInfo();
    InState();
  }
  // Exit can be pressed when the battle is already in BattleEnd. Start and refresh both lead to
  // InState, so the flag is looked at either way.
  void DoRefresh() override { InState(); }

 private:
  void InState() {
    m_scheduler.Clear();
    // Reads the flag and clears it in one step, so one press of exit counts once.
    if (std::exchange(m_BattleManager->m_bSkipBattle, false)) return OnResultClose();
    Window().SetBtnBattleSkip(true);
    if (const auto window = m_BattleManager->UIBattle().As<KeUIGuildBattle32>()) window->ShowResult();
  }

  void OnResultClose() {
    ResetEnemyActor();
    ResetAllyActor();
    m_BattleManager->UIBattle()->Close();
  }
};

class KeGuildBattle32Manager : public KeBattleManager {
  void CreateStates() override {
    AddStates<KeBattleStateLoad, KeGuildBattle32StateReady, KeGuildBattle32StateBattleEnd>();
  }
};

}  // namespace

KEST_REGISTER(KeUIGuildBattle32, KeUIModeBattle) {
  KEST_FIELDS(m_goResult, m_goAttackWin, m_goTargetWin, m_txAttackDamage, m_txTargetDamage);
  KEST_HANDLERS(OnBtnExit);
}

void KeUIGuildBattle32::OnStart() {
  KeUIModeBattle::OnStart();
  Options = EUIWindowOption::ExclusiveInAllLayers;
  // Tied to closing itself and not to the exit button, so the tournament's windows return however
  // this one is closed.
  OnCloseAsObservable().Subscribe(this, [this] { ShowTournamentWindows(true); });
}

void KeUIGuildBattle32::CreateBattleManager() { AddManager<KeGuildBattle32Manager>(); }

void KeUIGuildBattle32::OnBattleOpened() {
  KeUIModeBattle::OnBattleOpened();
  if (m_BattleLog) m_BattleLog->SetVisibility(false);
  m_goResult->SetActive(false);
  ShowTournamentWindows(false);
}

void KeUIGuildBattle32::ShowTournamentWindows(bool visible) const {
  for (const auto& window : covered) {
    window.SetVisibility(visible);
  }
}

void KeUIGuildBattle32::ShowResult() {
  const auto& record = *m_BattleManager->BattleInfo();
  m_goResult->SetActive(true);
  // A fight that ran out of turns was won by neither side, so it crowns neither.
  m_goAttackWin->SetActive(record.battle_result == BattleResult::WIN);
  m_goTargetWin->SetActive(record.battle_result == BattleResult::LOSE);
  m_txAttackDamage->SetText(ToNumberString(record.ally_attack_damage_sum));
  m_txTargetDamage->SetText(ToNumberString(record.enemy_attack_damage_sum));
}

// Returns true in either case, also when the press does nothing because the battle is still
// playing.
bool KeUIGuildBattle32::ProcessSelfBackNavigation() {
  if (m_BattleManager && m_BattleManager->CurrentState() == EBattleState::BattleEnd) OnBtnExit();
  return true;
}

void KeUIGuildBattle32::OnBtnExit() {
  // The flag must be set before the state changes, or InState would show the result instead of
  // leaving.
  m_BattleManager->m_bSkipBattle = true;
  m_BattleManager->ChangeState(EBattleState::BattleEnd);
}

}  // namespace kest
