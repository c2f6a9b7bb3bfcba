#pragma once

#include "battle/window/battle_window.h"
#include "data/fwd.h"
#include "protocol/fwd.h"

namespace kest {

// The fight of the next stage of a defence run. Its party setting asks for one and opens this.
class KeUIDefenseBattle : public KeUIModeBattle {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Defense/DefenseBattle_Main";

  // For the result. The change set has been applied, and so has the progress.
  void SetDefenseBattleResult(Ref<DefenseWarBattleStartRes> res, Ref<KeUserDataChangeset> changeSet);

  void LoadBackground() override;
  void UpdateStageInfo() override;

  Ref<DefenseWarBattleStartRes> DefenseRes;
  Ref<KeUserDataChangeset> DefenseResultChanges;

 private:
  void CreateBattleManager() override;
};

}  // namespace kest
