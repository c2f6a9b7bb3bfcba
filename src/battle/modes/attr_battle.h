#pragma once

#include "battle/window/battle_window.h"
#include "data/fwd.h"
#include "protocol/fwd.h"

namespace kest {

// The fight of a stage of the attribute dungeon, KeDayDungeonData::CurrentStageId. Its party setting asks for one and
// opens this.
class KeUIAttrBattle : public KeUIModeBattle {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "AttrDungeon/AttrBattle_Main";

  // For the result. The change set has been applied; the dungeon's own changes wait for the end of the battle.
  void SetAttrBattleResult(Ref<DayDungeonStartRes> res, Ref<KeUserDataChangeset> changeset);

  void LoadBackground() override;
  void UpdateStageInfo() override;

  Ref<DayDungeonStartRes> AttrRes;
  Ref<KeUserDataChangeset> AttrResultChanges;

 private:
  void CreateBattleManager() override;
  void OnBtnAttrDungeonSkip();
};

}  // namespace kest
