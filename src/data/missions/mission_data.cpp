/*
 * Turns the server's mission messages into the state that the client keeps. Missions and
 * achievements are merged by id into items of the client's own, while starter and timed missions
 * keep the server's records, and a whole list replaces the one before. Timed missions come as two
 * lists, progress and definitions, which are joined by meta_id when a reward is looked for. An
 * update that stamps UpdatedAt does so last, so that observers read the new state.
 */
#include "data/missions/mission_data.h"

#include "core/define/preference_keys.h"
#include "core/time/time.h"
#include "data/record_lists.h"
#include "engine/base/saturating.h"
#include "engine/io/preferences.h"

namespace kest {

void KeMissionItemData::Update(Ref<MissionProto> mission) {
  Id = mission->meta_id;
  Type = mission->type;
  Value = mission->value;
  IsComplete = mission->is_complete;
}

void KeMissionData::Update(const List<Ref<MissionProto>>& missions) {
  for (const auto& mission : WithoutNulls(missions)) {
    FindOrAdd(Items, &KeMissionItemData::Id, mission->meta_id)->Update(mission);
  }
}

void KeAchieveItemData::Update(Ref<AchieveProto> achievement) {
  Id = achievement->meta_id;
  Type = achievement->type;
  // The server counts steps from 1, so its step 3 is kept as 2. The saturating subtraction cannot
  // overflow on an extreme value.
  Step = SaturatingSubtract(achievement->step, 1);
  Value = achievement->value;
  IsComplete = achievement->is_complete;
}

void KeAchieveData::Update(const List<Ref<AchieveProto>>& achievements) {
  for (const auto& achievement : WithoutNulls(achievements)) {
    FindOrAdd(Items, &KeAchieveItemData::Id, achievement->meta_id)->Update(achievement);
  }
  // Erased after the merge, so that an achievement already listed goes away once the server
  // reports it complete, and one that arrives complete does not stay.
  std::erase_if(Items, [](const auto& item) { return item->IsComplete; });
}

void KeStarterMissionData::Update(Ref<StarterMissionInfoRes> res) {
  DayIndex = res->day;
  NextDayOpenAt = res->next_day_open_at;
  missions = WithoutNulls(res->mission_list);
  missionRwdIds = res->mission_reward_list;
  RwdPoint = res->point;
  SpecialRewardStep = res->special_reward_step;
  UpdatedAt.SetAndNotify(KeTime::NowOnBaseTimeZone());
}

void KeStarterMissionData::AddRewardId(int missionId) {
  missionRwdIds.push_back(missionId);
  // Counted from the list and not added up: three ids give 3 points. Each id must be added once,
  // as a repeat would count as another point.
  RwdPoint = missionRwdIds.Count();
}

void KeTimeMissionData::Update(const List<Ref<TimeMissionProto>>& progress) {
  UserMissionList = WithoutNulls(progress);
  UpdatedAt.SetAndNotify(KeTime::NowOnBaseTimeZone());
}

void KeTimeMissionData::Update(Ref<TimeMissionProto> progress) {
  if (!progress) return;
  // The record is overwritten in place, so whoever holds it sees the new progress. A mission that
  // is not in the list is not added, yet observers are told all the same.
  if (const auto stored = FindBy(UserMissionList, &TimeMissionProto::meta_id, progress->meta_id)) *stored = *progress;
  UpdatedAt.SetAndNotify(KeTime::NowOnBaseTimeZone());
}

void KeTimeMissionData::UpdateData(const List<Ref<TimeMissionDataProto>>& definitions) {
  MissionDataList = WithoutNulls(definitions);
  UpdatedAt.SetAndNotify(KeTime::NowOnBaseTimeZone());
}

bool KeTimeMissionData::HasCanRewardItem() const {
  return std::ranges::any_of(UserMissionList, [&](const auto& progress) {
    const auto definition = FindBy(MissionDataList, &TimeMissionDataProto::meta_id, progress->meta_id);
    // A reward waits when both totals are equal: 5 of 5 counts, 4 of 5 does not. Progress whose
    // definition has not arrived yet never counts.
    return definition && definition->total_cnt == progress->total_cnt && !progress->is_reward;
  });
}

bool KeTimeMissionData::IsFirstShow() const {
  return Preferences::GetInt(KeDefine::PrefKey_TimeMissionOpenAt) != KeTime::NowOnBaseTimeZone().DayOfYear();
}

}  // namespace kest
