/*
 * Decides whether a group is open and which of its steps are cleared or playable, from the
 * player's weekday and the stored progress.
 */
#include "content/attr_dungeon/day_rules.h"

#include "data/content/day_dungeon_data.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "home/lobby/quest.h"

namespace kest::AttrDungeon {
namespace {

int Reached(int grpId) { return KeDataManager::Instance().DayDungeon->GetStateByGrpId(grpId); }

}  // namespace

int Today() { return static_cast<int>(KeDataRules::ConvertDayOfWeek(KeDataManager::Instance().DayOfWeek)); }

bool IsOpen(int grpId) {
  return KeUIQuest::IsMemorialDay() || grpId == Today() || KeDataManager::Instance().DayDungeon->IsOpenGrp(grpId);
}

bool IsCleared(int grpId, int step) { return step < Reached(grpId); }

// A group not yet begun offers its first stage.
bool IsPlayable(int grpId, int step) {
  // With 3 reached, step 3 is playable but not yet cleared; with 0 reached, step 1 passes by the
  // second test.
  const int reached = Reached(grpId);
  return step <= reached || (reached == 0 && step == 1);
}

}  // namespace kest::AttrDungeon
