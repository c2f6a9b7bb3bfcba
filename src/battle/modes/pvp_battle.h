#pragma once

#include <string>

#include "battle/window/battle_window.h"
#include "data/fwd.h"
#include "protocol/fwd.h"

namespace kest {

class Text;

// An arena battle against another player's stored party: fought just now, or a replay of a record.
class KeUIPvpBattle : public KeUIModeBattle {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Pvp/PvpBattle_Main";
  // How a replay ended for the one watching it.
  static constexpr int kReplayWon = 1;
  static constexpr int kReplayLost = 2;

  // Before the record is handed over. `replayWin` is 0 for a battle fought just now.
  void InitPvpInfo(std::string leftName, std::string rightName, bool bReplay, int replayWin, bool bReplayAttacker);
  // A battle fought just now. The change set has been applied.
  void SetPvpBattleResult(Ref<PvpResultProto> res, Ref<KeUserDataChangeset> change);
  void SetEnemyInfo(Ref<PvpRankingProto> enemyInfo) { EnemyInfo = std::move(enemyInfo); }

  bool isReplay() const { return m_bReplay; }
  int GetReplayWin() const { return m_iReplayWin; }
  bool IsReplayAttacter() const { return m_bReplayAttacker; }

  Ref<PvpResultProto> PvPResultData;
  Ref<KeUserDataChangeset> PvPResultChange;
  Ref<PvpRankingProto> EnemyInfo;

 private:
  void OnStart() override;
  bool AlliesAreHers() const override { return !isReplay(); }
  void CreateBattleManager() override;
  void OnBtnPvpBattleSkip();

  Handle<Text> m_txVsEnemyName;
  Handle<Node> m_goReplayMenu;
  Handle<Text> m_txLeftName;
  Handle<Text> m_txRightName;
  bool m_bReplay = false;
  int m_iReplayWin = 0;
  bool m_bReplayAttacker = false;
};

}  // namespace kest
