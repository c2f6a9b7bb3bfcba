#pragma once

#include <cstdint>
#include <string>

#include "battle/window/battle_window.h"
#include "protocol/fwd.h"

namespace kest {

class Text;

// A battle of the land war: one of the player's fought just now against a defender, or a replay of anyone's from the
// war's records.
class KeUILandWarBattle : public KeUIModeBattle {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "LandWar/LandWarBattle_Main";

  // Before the record is handed over. `attackGuildIdx` is the attacking side's guild.
  void InitLandWarInfo(std::string stAttackName, std::string stEnemyName, bool bReplay, std::int64_t attackGuildIdx);
  void SetLandWarBattleResult(Ref<LandWarBattleStartRes> res) { LandWarResultData = std::move(res); }

  bool isReplay() const { return m_bReplay; }
  std::int64_t AttackGuildIdx = 0;
  // Of a battle fought just now.
  Ref<LandWarBattleStartRes> LandWarResultData;

 private:
  void OnStart() override;
  bool AlliesAreHers() const override { return !isReplay(); }
  void CreateBattleManager() override;
  // Only a replay may be skipped.
  void OnBtnLandWarBattleSkip();

  Handle<Text> m_txAllyName;
  Handle<Text> m_txEnemyName;
  bool m_bReplay = false;
};

// Whether the one watching a replay was on the winning side. The defender wins whatever the attacker did not win.
bool IsLandWarReplayWin(std::int64_t attackGuildIdx, std::int64_t myGuildIdx, BattleResult result);

}  // namespace kest
