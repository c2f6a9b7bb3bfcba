#pragma once

#include "protocol/battle_guild/day_dungeon.h"

namespace kest {

// Progress in the dungeons of the weekdays.
class KeDayDungeonData {
 public:
  void Updata(const List<Ref<DayDungeonGrpProto>>& grpList, const List<Ref<DayDungeonStageProto>>& stageList);
  void UpdateChanges(const List<Ref<DayDungeonChangeBaseProto>>& changes);
  // For a new day.
  void ClearWinInfo();

  // The highest step cleared.
  int GetStateByGrpId(int grpId) const;
  // Null for a stage never won.
  Ref<DayDungeonStageProto> GetStageById(int stageId) const;
  // Whether the player has paid to open the group today.
  bool IsOpenGrp(int grpId) const;

  void SetCurrentId(int grp, int stage);
  bool IsCurrentCleared() const { return GetStageById(CurrentStageId) != nullptr; }

  List<Ref<DayDungeonGrpProto>> GrpList;
  List<Ref<DayDungeonStageProto>> StageList;
  // Chosen for the next battle.
  int CurrentGrpId = 0;
  int CurrentStageId = 0;
};

}  // namespace kest
