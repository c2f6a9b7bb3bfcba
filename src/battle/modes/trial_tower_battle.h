#pragma once

#include "battle/window/battle_window.h"
#include "data/fwd.h"
#include "protocol/fwd.h"

namespace kest {

// The fight for the next floor of the trial tower. Its party setting asks for one and opens this.
class KeUITrialTowerBattle : public KeUIModeBattle {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "TrialTower/TrialTowerBattle_Main";

  // For the result. The change set has been applied.
  void SetTrialTowerBattleResult(Ref<TrialTowerBattleStartRes> res, Ref<KeUserDataChangeset> changeSet);

  void LoadBackground() override;
  void UpdateStageInfo() override;

  Ref<TrialTowerBattleStartRes> TrialTowerRes;
  Ref<KeUserDataChangeset> TrialTowerResultChanges;

 private:
  void CreateBattleManager() override;
};

}  // namespace kest
