/*
 * Keeps a player's goal progress in GoalsState and pays out what she claims from it. Events and
 * the catch-up hooks feed Count, which spreads one amount over the records of the matching type.
 * The IsDue family then compares those values with the table rows, and both the lobby marks and
 * the claim handlers ask these same tests. A claim checks that it is due, moves the claimed state
 * on, grants the reward and takes the changes for the answer. At the start of a new day, unclaimed
 * missions must be mailed before the list is rebuilt, because rebuilding clears it.
 */
#include "engine/base/saturating.h"
#include "protocol/core/home.h"
#include "protocol/core/user.h"
#include "protocol/shop_event/mission.h"
#include "protocol/shop_event/pass.h"
#include "server/handler.h"
#include "server/handlers/goals_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/pass_seasons.h"
#include "server/server_rules/rewards.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/shop_rows.h"

// Achievements count for life and advance by steps; daily missions count from midnight and fill a gauge; starter
// missions count from the account's first day, and their claims open a special track.
namespace kest::server {
namespace {

constexpr int kMissionsStartedOverMail = 17;

// Counted by what the player has reached, not by how often she did something.
bool IsReached(AchieveMissionType type) {
  using enum AchieveMissionType;
  return type == AMT_USER_LEVEL || type == AMT_CHAR_TOTAL_EDU || type == AMT_CHAR_MAIN_BATTLE_POINT;
}

GoalsState& Goals(Call& call) { return call.State<GoalsState>(); }
const GoalsState& Goals(const Reading& call) { return call.State<GoalsState>(); }

// The first row of the table serves as the group on every day. Null means the table is empty, and
// callers must allow for it.
Ref<KeTableMissionGrpData> TodaysGroup(const Reading& call) {
  return call.tables.MissionGrp().Count() > 0 ? call.tables.MissionGrp().Get(0) : nullptr;
}

// A reached value only ever rises to the highest amount reported, so reporting it again changes
// nothing. With value 12 and amount 10, a reached type stays at 12, while a counted one becomes
// 22.
void Add(std::int64_t& value, std::int64_t amount, bool reached) {
  value = reached ? std::max(value, amount) : SaturatingAdd(value, amount);
}

// Runs before every count as well as at account creation, so a row that has no record yet gets one
// before progress is added. Existing values and steps are kept, and a fresh record is lifted to
// step 1 because steps are numbered from 1.
void SetUpAchievements(Call& call) {
  for (const auto& row : call.tables.Achievement()) {
    const auto record = FindOrAdd(Goals(call).achieves, &AchieveProto::meta_id, row->Id);
    record->type = static_cast<AchieveMissionType>(row->Type);
    record->step = std::max(record->step, 1);
  }
}

// Drops yesterday's records along with the points and claimed gauge steps. Without a group the
// list stays empty, but the reset still happens.
void StartTodaysMissions(Call& call) {
  GoalsState& goals = Goals(call);
  goals.missions.clear();
  goals.mission_point = goals.gauge_claimed = 0;
  const auto group = TodaysGroup(call);
  if (!group) return;
  for (const auto& row : call.tables.Mission().FindAll([&](const auto& row) { return row->Grp == group->Id; })) {
    goals.missions.push_back(
        Share(MissionProto{.meta_id = row->Id, .type = static_cast<AchieveMissionType>(row->Type)}));
  }
}

// Completed achievements and missions stop counting. The others take the same amount, whether or
// not they are already due.
void Count(Call& call, AchieveMissionType type, std::int64_t amount) {
  SetUpAchievements(call);
  GoalsState& goals = Goals(call);
  const bool reached = IsReached(type);
  for (const auto& record : goals.achieves) {
    if (record->type == type && !record->is_complete) Add(record->value, amount, reached);
  }
  for (const auto& record : goals.missions) {
    if (record->type == type && !record->is_complete) Add(record->value, amount, reached);
  }
  // Starter progress is held once per type, not per mission, so rows of one type share a value and
  // differ in their thresholds. It also counts for missions whose day has not opened yet.
  Add(FindOrAdd(goals.starter_progress, &StarterMissionProto::type, type)->value, amount, reached);
}

// What the player has reached is counted whenever she looks, since an account may start far ahead.
void CountReached(Call& call) {
  Count(call, AchieveMissionType::AMT_USER_LEVEL, call.user.lv);
  Count(call, AchieveMissionType::AMT_CHAR_TOTAL_EDU, EducationTotal(*call.account.edu_info));
  Count(call, AchieveMissionType::AMT_CHAR_MAIN_BATTLE_POINT, MainChar(call)->char_param->battle_point);
}

// Steps are numbered from 1 and Condi from 0, so step 2 is checked against Condi[1]. A claim does
// not lower the value: with Condi 10 and 30 and a value of 35, step 1 is due, and once it is
// claimed step 2 is due at once.
bool IsDue(const AchieveProto& record, const KeTableAchievementData& row) {
  const int step = record.step - 1;
  return !record.is_complete && step >= 0 && step < row.Condi.Count() && record.value >= row.Condi[step];
}

bool IsDue(const MissionProto& record, const KeTableMissionData& row) {
  return !record.is_complete && record.value >= row.Condi;
}

// gauge_claimed is both the number of steps claimed and the index of the next one, so after two
// claims MissionPoint[2] is the threshold.
bool IsGaugeDue(const Reading& call) {
  const auto group = TodaysGroup(call);
  const int step = Goals(call).gauge_claimed;
  return group && step < group->MissionPoint.Count() && Goals(call).mission_point >= group->MissionPoint[step];
}

AchieveMissionProto GoalsRecord(const Reading& call) {
  return {.achieve_list = Goals(call).achieves, .mission_list = Goals(call).missions};
}

// The days count from the account's first, and stop at the last day of the table.
int StarterDay(const Reading& call) {
  int lastDay = 0;
  for (const auto& row : call.tables.StarterMission()) lastDay = std::max(lastDay, row->Day);
  // Shifts the creation time into the base time zone to find the seconds since local midnight,
  // then takes them off the unshifted time. With a zone of 9, an account made at 20:00 UTC is 5
  // hours into its local day, so its first day starts at 15:00 UTC.
  const std::int64_t startOfFirstDay =
      call.account.created_at -
      (call.account.created_at + call.constants.BaseTimeZone * kSecondsPerHour) % kSecondsPerDay;
  const auto day = static_cast<int>((call.StartOfToday() - startOfFirstDay) / kSecondsPerDay) + 1;
  // The inner max keeps the upper bound from falling below 1 when the table is empty, as
  // std::clamp needs ordered bounds.
  return std::clamp(day, 1, std::max(lastDay, 1));
}

bool IsLastStarterDay(const Reading& call) {
  return std::ranges::none_of(call.tables.StarterMission(),
                              [&](const auto& row) { return row->Day > StarterDay(call); });
}

std::int64_t StarterValue(const Reading& call, AchieveMissionType type) {
  const auto record = FindBy(Goals(call).starter_progress, &StarterMissionProto::type, type);
  return record ? record->value : 0;
}

bool IsStarterDue(const Reading& call, const KeTableStarterMissionData& row) {
  const std::int64_t value = StarterValue(call, static_cast<AchieveMissionType>(row.Type));
  // A row with a threshold of 0 still waits until something of its type has been counted, hence
  // the check for a value above 0.
  return row.Day <= StarterDay(call) && !Goals(call).starter_rewards.Contains(row.Id) && value > 0 &&
         value >= row.Condi;
}

Ref<KeTableStarterMissionSpecialData> SpecialTrack(const Reading& call) {
  return call.tables.StarterMissionSpecial().Count() > 0 ? call.tables.StarterMissionSpecial().Get(0) : nullptr;
}

// The track's thresholds are numbers of starter missions claimed, not points of their own.
bool IsSpecialDue(const Reading& call) {
  const auto track = SpecialTrack(call);
  const int step = Goals(call).starter_special_step;
  return track && step < track->Condi.Count() && Goals(call).starter_rewards.Count() >= track->Condi[step];
}

// Once every starter mission and special step is claimed, the lobby stops offering them.
void CloseStarterMissionsWhenDone(Call& call) {
  // Either kind of claim may be the last one, so both handlers call this after recording theirs.
  const auto track = SpecialTrack(call);
  const bool allClaimed = std::ranges::all_of(
      call.tables.StarterMission(), [&](const auto& row) { return Goals(call).starter_rewards.Contains(row->Id); });
  if (allClaimed && (!track || Goals(call).starter_special_step >= track->Condi.Count())) {
    call.user.starter_mission_complete = true;
  }
}

// What she reached of the day's missions and did not claim comes by mail as they start over.
void MailWhatWasLeftUnclaimed(Call& call) {
  Rewards rewards;
  for (const auto& record : Goals(call).missions) {
    // A record whose row is no longer in the table is skipped. The rest go into one mail, and none
    // is sent when nothing was due.
    const auto row = call.tables.Mission()[record->meta_id];
    if (!row || !IsDue(*record, *row)) continue;
    const Rewards rolled = RollFix(call, row->RwdFix);
    rewards.insert(rewards.end(), rolled.begin(), rolled.end());
  }
  if (!rewards.empty()) SendMail(call, kMissionsStartedOverMail, std::move(rewards));
}

}  // namespace

KEST_ON(NewAccount) {
  SetUpAchievements(call);
  StartTodaysMissions(call);
}

KEST_ON(DemoAccount) {
  SetUpAchievements(call);
  StartTodaysMissions(call);
}

// A day she plays on into from the day before counts as her visit of it, as a day she logs in on does.
KEST_ON(NewDay) {
  // The mail reads the old records, so it comes before the restart. The login is counted after it,
  // so that it goes towards the new day's missions.
  MailWhatWasLeftUnclaimed(call);
  StartTodaysMissions(call);
  if (call.IsToday(call.account.last_login_at)) return;
  call.account.last_login_at = call.now;
  Count(call, AchieveMissionType::AMT_LOGIN_COUNT, 1);
}

KEST_ON(Progress) { Count(call, event.type, event.amount); }

KEST_ON(LevelUp) { Count(call, AchieveMissionType::AMT_USER_LEVEL, event.to); }

// Looking brings the reached values up to date here, while the achievement and starter mission
// claims call CountReached themselves.
KEST_CATCH_UP(HomeInfoReq) { CountReached(call); }
KEST_CATCH_UP(AchieveMissionInfoReq) { CountReached(call); }
KEST_CATCH_UP(StarterMissionInfoReq) { CountReached(call); }

KEST_AFTER(HomeInfoReq) {
  const auto isAchieveDue = [&](const auto& record) {
    const auto row = call.tables.Achievement()[record->meta_id];
    return row && IsDue(*record, *row);
  };
  const auto isMissionDue = [&](const auto& record) {
    const auto row = call.tables.Mission()[record->meta_id];
    return row && IsDue(*record, *row);
  };
  res.new_mark_info->is_achieve_mission = std::ranges::any_of(Goals(call).achieves, isAchieveDue) ||
                                          std::ranges::any_of(Goals(call).missions, isMissionDue) || IsGaugeDue(call);
  res.new_mark_info->is_starter_mission =
      !call.user.starter_mission_complete &&
      (IsSpecialDue(call) ||
       std::ranges::any_of(call.tables.StarterMission(), [&](const auto& row) { return IsStarterDue(call, *row); }));
}

KEST_HANDLE(AchieveMissionInfoReq) {
  const auto group = TodaysGroup(call);
  const int steps = group ? group->MissionPoint.Count() : 0;
  res.mission_point = Goals(call).mission_point;
  res.mission_grp_meta_id = group ? group->Id : 0;
  // The step shown is the next to claim, numbered from 1, and it stays at the last when all are
  // claimed. With 5 steps, no claims give 1, while 4 and 5 claims both give 5, and only
  // mission_gauge_complete tells those two apart.
  res.mission_gauge_step = std::min(Goals(call).gauge_claimed + 1, std::max(steps, 1));
  res.mission_gauge_complete = steps > 0 && Goals(call).gauge_claimed >= steps;
  res.achieve_mission_info = Share(GoalsRecord(call));
}

KEST_HANDLE(AchieveCompleteReq) {
  CountReached(call);
  const auto row = Need(call.tables.Achievement()[req.meta_id]);
  const auto record = Need(FindBy(Goals(call).achieves, &AchieveProto::meta_id, req.meta_id));
  Require(IsDue(*record, *row), KTResult::BadCount);
  // The reward is picked by the step being claimed, so this must come before the step advances. A
  // reward list shorter than the step passes 0 to RollFix.
  Grant(call, RollFix(call, row->RwdFix.Count() >= record->step ? row->RwdFix[record->step - 1] : 0));
  // One request claims one step. With three thresholds, claims at steps 1 and 2 advance the
  // record, and the claim at step 3 completes it.
  if (record->step >= row->Condi.Count()) {
    record->is_complete = true;
  } else {
    ++record->step;
  }
  res.change_list = call.TakeChanges();
  res.achieve_mission_info = Share(GoalsRecord(call));
}

KEST_HANDLE(MissionCompleteReq) {
  const auto row = Need(call.tables.Mission()[req.meta_id]);
  const auto record = Need(FindBy(Goals(call).missions, &MissionProto::meta_id, req.meta_id));
  Require(IsDue(*record, *row), KTResult::BadCount);
  // From here on IsDue refuses the mission, so it cannot be claimed twice in a day.
  record->is_complete = true;
  Grant(call, RollFix(call, row->RwdFix));
  const auto group = TodaysGroup(call);
  // Points stop at the group's maximum: at 95 of 100, a mission worth 10 leaves 100.
  Goals(call).mission_point = std::min(Goals(call).mission_point + row->Point, group ? group->MaxPoint : 0);
  res.mission_point = Goals(call).mission_point;
  res.change_list = call.TakeChanges();
  res.achieve_mission_info = Share(GoalsRecord(call));
}

// The request names no step: it always claims the next one.
KEST_HANDLE(MissionGaugeCompleteReq) {
  Require(IsGaugeDue(call), KTResult::BadCount);
  const auto group = TodaysGroup(call);
  // The step keeps the index just claimed while the counter moves to the next. The group cannot be
  // null here, since IsGaugeDue has passed.
  const int step = Goals(call).gauge_claimed++;
  if (step < group->PointRwdFix.Count()) Grant(call, RollFix(call, group->PointRwdFix[step]));
  const auto season = RunningSeason(call);
  // With no season running, the step is still claimed but gives no pass points, and pass_info is
  // left unset.
  if (step < group->BattlePassPoint.Count() && season) {
    const auto pass = FindOrAdd(call.account.pass_list, &PassProto::meta_id, season->Id);
    pass->pass_point += group->BattlePassPoint[step];
    res.pass_info = pass;
  }
  const int steps = group->MissionPoint.Count();
  res.mission_gauge_step = std::min(Goals(call).gauge_claimed + 1, steps);
  res.mission_gauge_complete = Goals(call).gauge_claimed >= steps;
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(StarterMissionInfoReq) {
  res.mission_list = Goals(call).starter_progress;
  res.mission_reward_list = Goals(call).starter_rewards;
  // This is the same count that IsSpecialDue holds against the special track.
  res.point = Goals(call).starter_rewards.Count();
  res.special_reward_step = Goals(call).starter_special_step;
  res.day = StarterDay(call);
  res.next_day_open_at = IsLastStarterDay(call) ? 0 : call.StartOfToday() + kSecondsPerDay;
}

KEST_HANDLE(StarterMissionRewardReq) {
  CountReached(call);
  const auto row = Need(call.tables.StarterMission()[req.meta_id]);
  Require(IsStarterDue(call, *row), KTResult::BadCount);
  // Recording the id blocks a second claim and counts towards the special track, and it must
  // precede the check for closing.
  Goals(call).starter_rewards.push_back(row->Id);
  Grant(call, RollFix(call, row->RwdFix));
  CloseStarterMissionsWhenDone(call);
  res.item_change_list = call.TakeChanges();
}

KEST_HANDLE(StarterMissionSpecialRewardReq) {
  // Unlike the gauge, this request names its step, which must be the next one. After two claims
  // only step 3 is accepted, so repeating step 2 is refused.
  Require(req.step == Goals(call).starter_special_step + 1 && IsSpecialDue(call), KTResult::BadCount);
  Grant(call,
        RollElement(call, SpecialTrack(call)->Rwd.Count() >= req.step ? SpecialTrack(call)->Rwd[req.step - 1] : 0));
  ++Goals(call).starter_special_step;
  CloseStarterMissionsWhenDone(call);
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
