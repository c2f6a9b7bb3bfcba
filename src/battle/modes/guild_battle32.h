#pragma once

#include "battle/window/battle_window.h"

namespace kest {

class Text;

// A replay of one battle of the guild tournament. It shows its own result, and its exit button leaves at any time.
class KeUIGuildBattle32 : public KeUIModeBattle {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "GuildBattle32/GuildBattle32_Battle_Main";

  // Makes sure the manager is there before the record is handed over.
  void InitPvpInfo() { CreateBattleManager(); }
  // From whoever opens the fight: the tournament's windows, which it hides while it shows.
  void SetCovered(List<Handle<KeUIWindow>> windows) { covered = std::move(windows); }
  void ShowResult();
  // While it plays the back key waits; once it has ended, the key leaves like the exit button.
  bool ProcessSelfBackNavigation() override;

 private:
  void OnStart() override;
  // The tournament's fights are her guild's members', shown one after another.
  bool AlliesAreHers() const override { return false; }
  void CreateBattleManager() override;
  void OnBattleOpened() override;
  void ShowTournamentWindows(bool visible) const;
  void OnBtnExit();

  Handle<Node> m_goResult;
  Handle<Node> m_goAttackWin;
  Handle<Node> m_goTargetWin;
  Handle<Text> m_txAttackDamage;
  Handle<Text> m_txTargetDamage;
  List<Handle<KeUIWindow>> covered;
};

}  // namespace kest
