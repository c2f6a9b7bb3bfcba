/*
 * Counts a player's actions toward missions that last a week and pays each finished one once.
 * Progress events raise two tallies, the mission's total in the account and the day's in
 * TimeMissionState. The reward is taken by request while the mission runs, or mailed once it has
 * ended, and both ways set the same is_reward flag. NewDay clears the day's tally, mails what is
 * owed and starts a new round when no mission is still running.
 */
#include "engine/text/format.h"
#include "protocol/core/home.h"
#include "protocol/shop_event/mission.h"
#include "server/handler.h"
#include "server/handlers/time_mission_state.h"
#include "server/server_rules/rewards.h"
#include "tables/catalogue/mission_rows.h"

// There is a time mission for each row of their texts. All run for a week, and then start over.
namespace kest::server {
namespace {

constexpr int kDaysToFinish = 7;
// With at most 3 counted in a day, a goal of 5 takes at least two days: 3, then 2.
constexpr int kGoal = 5;
constexpr int kMostInADay = 3;
constexpr int kEndedUnclaimedMail = 18;

TimeMissionType MissionThatCounts(AchieveMissionType action) {
  switch (action) {
    case AchieveMissionType::AMT_BOSS_WIN_COUNT: return TimeMissionType::BOSS;
    case AchieveMissionType::AMT_PVP_COUNT: return TimeMissionType::PVP;
    case AchieveMissionType::AMT_CHAR_SUB_ALBA_COUNT: return TimeMissionType::ALBA;
    default: return TimeMissionType::NONE;
  }
}

// Both lists are emptied together, because a new round uses the same row ids and old progress
// would otherwise count toward it. The first day counts whole: the end is the midnight seven days
// after today's.
void StartMissions(Call& call) {
  Account& account = call.account;
  account.time_mission_data_list.clear();
  account.time_mission_list.clear();
  for (const auto& row : call.tables.TimeMissionText()) {
    account.time_mission_data_list.push_back(
        Share(TimeMissionDataProto{.meta_id = row->Id,
                                   .time_mission_type = static_cast<TimeMissionType>(row->Type),
                                   .start_at = call.StartOfToday(),
                                   .end_at = call.StartOfToday() + kDaysToFinish * kSecondsPerDay,
                                   .total_cnt = kGoal,
                                   .daily_cnt_max = kMostInADay,
                                   .item_list = {Share(RwdItemProto{RwdType::DiaFree, 0, 100}),
                                                 Share(RwdItemProto{RwdType::GoldFree, 0, 20'000})}}));
    account.time_mission_list.push_back(Share(TimeMissionProto{.meta_id = row->Id}));
  }
}

// Serves the account's list and the day's list alike; in the latter, total_cnt holds what was
// counted today. A missing record is added, as after the day's list was cleared.
Ref<TimeMissionProto> ProgressIn(List<Ref<TimeMissionProto>>& records, const TimeMissionDataProto& mission) {
  return FindOrAdd(records, &TimeMissionProto::meta_id, mission.meta_id);
}

// A mission never counted toward has counted nothing.
bool IsRewardable(const Reading& call, const TimeMissionDataProto& mission) {
  const auto progress = FindBy(call.account.time_mission_list, &TimeMissionProto::meta_id, mission.meta_id);
  const int done = progress ? progress->total_cnt : 0;
  // From end_at on a claim is refused, and the same instant opens the way for the mail, so the two
  // never overlap.
  return call.now < mission.end_at && !(progress && progress->is_reward) && done >= mission.total_cnt;
}

// A mission that ended with its goal reached and its reward not taken sends the reward by mail, once, naming it.
void MailWhatEndedUnclaimed(Call& call) {
  for (const auto& mission : call.account.time_mission_data_list) {
    const auto progress = ProgressIn(call.account.time_mission_list, *mission);
    if (call.now < mission->end_at || progress->is_reward || progress->total_cnt < mission->total_cnt) continue;
    progress->is_reward = true;
    const auto mail = SendMail(call, kEndedUnclaimedMail, mission->item_list);
    // The text is found by the mission's type; without one the mail still goes out, only without
    // its argument.
    const auto texts = call.tables.TimeMissionText().Find(
        [&](const auto& row) { return row->Type == static_cast<int>(mission->time_mission_type); });
    if (texts) mail->msg_param_list = {Format("#{0}", texts->Name)};
  }
}

}  // namespace

KEST_ON(NewAccount) { StartMissions(call); }

// Leaves each recorded mission at 3 of 5, begun but not yet claimable.
KEST_ON(DemoAccount) {
  for (const auto& progress : call.account.time_mission_list) progress->total_cnt = kMostInADay;
}

KEST_ON(NewDay) {
  call.State<TimeMissionState>().today.clear();
  // Must come before StartMissions, which clears the very records that show what is still owed.
  MailWhatEndedUnclaimed(call);
  const auto isRunning = [&](const auto& mission) { return call.now < mission->end_at; };
  // An empty list also has none running, so an account without missions gets its first round here.
  if (std::ranges::none_of(call.account.time_mission_data_list, isRunning)) StartMissions(call);
}

KEST_ON(Progress) {
  for (const auto& mission : call.account.time_mission_data_list) {
    if (mission->time_mission_type != MissionThatCounts(event.type) || call.now >= mission->end_at) continue;
    int& total = ProgressIn(call.account.time_mission_list, *mission)->total_cnt;
    int& today = ProgressIn(call.State<TimeMissionState>().today, *mission)->total_cnt;
    // The tighter of the two limits holds: with 3 of 5 done and nothing yet today, room is min(3 -
    // 0, 5 - 3) = 2, so an event of 10 adds 2.
    const int room = std::min(mission->daily_cnt_max - today, mission->total_cnt - total);
    // The amount is cut down to the room in 64 bits before the cast, so a huge one cannot overflow
    // the int.
    const int counted = static_cast<int>(std::min<std::int64_t>(event.amount, room));
    total += counted;
    today += counted;
  }
}

KEST_AFTER(HomeInfoReq) {
  res.new_mark_info->is_time_mission = std::ranges::any_of(
      call.account.time_mission_data_list, [&](const auto& mission) { return IsRewardable(call, *mission); });
}

KEST_HANDLE(TimeMissionReq) {
  res.time_mission_data_list = call.account.time_mission_data_list;
  res.time_mission_list = call.account.time_mission_list;
}

KEST_HANDLE(TimeMissionRewardReq) {
  const auto mission = Need(FindBy(call.account.time_mission_data_list, &TimeMissionDataProto::meta_id, req.meta_id));
  Require(IsRewardable(call, *mission), KTResult::BadCount);
  // The response shares the account's own record, so the flag set through it also bars a second
  // claim.
  res.time_mission = ProgressIn(call.account.time_mission_list, *mission);
  res.time_mission->is_reward = true;
  Grant(call, mission->item_list);
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
