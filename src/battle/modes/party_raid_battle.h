#pragma once

#include "battle/window/battle_window.h"
#include "data/fwd.h"
#include "protocol/fwd.h"

namespace kest {

// The fight of a party raid; alone, so far, with the record its party setting asked for.
class KeUIPartyRaidBattle : public KeUIModeBattle {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Battle/PartyRaidBattle_Main";

  void LoadBackground() override;
  void UpdateStageInfo() override;

  Ref<PartyRaidSoloBattleStartRes> RaidSoloRes;
  Ref<KeUserDataChangeset> RaidResultChanges;

 private:
  void CreateBattleManager() override;
};

}  // namespace kest
