/*
 * Holds the progress of dungeon groups and stages, replaced whole by Updata and merged by meta_id
 * in UpdateChanges. Merging and clearing the wins raise DayDungeonChanged; Updata does not.
 */
#include "data/content/day_dungeon_data.h"

#include "core/time/time.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/record_lists.h"

namespace kest {

void KeDayDungeonData::Updata(const List<Ref<DayDungeonGrpProto>>& grpList,
                              const List<Ref<DayDungeonStageProto>>& stageList) {
  GrpList = WithoutNulls(grpList);
  StageList = WithoutNulls(stageList);
}

void KeDayDungeonData::UpdateChanges(const List<Ref<DayDungeonChangeBaseProto>>& changes) {
  for (const auto& change : WithoutNulls(changes)) {
    // One change may carry a group and a stage, so both are checked.
    if (const auto sent = change->grp_change) {
      const auto group = FindOrAdd(GrpList, &DayDungeonGrpProto::meta_id, sent->meta_id);
      group->step = sent->step;
      group->buy_at = sent->buy_at;
    }
    if (const auto sent = change->stage_change) {
      // Adding the record matters beyond the count: IsCurrentCleared only asks whether the stage
      // has one.
      FindOrAdd(StageList, &DayDungeonStageProto::meta_id, sent->meta_id)->win_count = sent->win_count;
    }
  }
  KeDataManager::Instance().Events->DayDungeonChanged.OnNext();
}

void KeDayDungeonData::ClearWinInfo() {
  // Zeroes the counts but keeps the records, since removing them would make cleared stages look
  // never won.
  for (const auto& stage : StageList) stage->win_count = 0;
  KeDataManager::Instance().Events->DayDungeonChanged.OnNext();
}

int KeDayDungeonData::GetStateByGrpId(int grpId) const {
  // A group without a record reads the step of a blank one, so no null check is needed.
  return FindOrBlank(GrpList, &DayDungeonGrpProto::meta_id, grpId)->step;
}

Ref<DayDungeonStageProto> KeDayDungeonData::GetStageById(int stageId) const {
  return FindBy(StageList, &DayDungeonStageProto::meta_id, stageId);
}

bool KeDayDungeonData::IsOpenGrp(int grpId) const {
  const auto group = FindBy(GrpList, &DayDungeonGrpProto::meta_id, grpId);
  // Compares calendar dates, not elapsed hours: a group bought at 23:50 is closed again at
  // midnight.
  return group && KeTime::ConvertToLocalTime(group->buy_at, true).Date() == KeTime::NowOnBaseTimeZone().Date();
}

void KeDayDungeonData::SetCurrentId(int grp, int stage) {
  CurrentGrpId = grp;
  CurrentStageId = stage;
}

}  // namespace kest
