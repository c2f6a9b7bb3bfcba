#pragma once

#include "battle/window/battle_window.h"
#include "data/fwd.h"
#include "protocol/fwd.h"

namespace kest {

// The fight of an event's dungeon stage, KeEventDungeonData::CurrentStageId. Its party setting asks for one and
// opens this.
class KeUIEventDungeonBattle : public KeUIModeBattle {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "EventDungeon/EventDungeonBattle_Main";

  // For the result. Both change sets have been applied; the dungeon's own changes wait for the end of the battle.
  void SetEventDungeonBattleResult(Ref<EventDungeonBattleStartRes> res, Ref<KeUserDataChangeset> changeSet,
                                   Ref<KeUserDataChangeset> changeSetLv);
  void SetIsBoss(bool bSet) { m_isBoss = bSet; }

  void LoadBackground() override;
  void UpdateStageInfo() override;

  Ref<EventDungeonBattleStartRes> EventDungeonRes;
  Ref<KeUserDataChangeset> EventDungeonResultChanges;
  Ref<KeUserDataChangeset> EventDungeonResultLevelChanges;

 private:
  void CreateBattleManager() override;

  bool m_isBoss = false;
};

}  // namespace kest
