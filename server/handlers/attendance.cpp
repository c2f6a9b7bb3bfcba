#include "protocol/shop_event/attendance.h"

#include "engine/text/date_time.h"
#include "protocol/core/user.h"
#include "server/handler.h"
#include "server/server_rules/rewards.h"
#include "tables/catalogue/mission_rows.h"

// The daily stamps, the special attendances and the memorial day.
namespace kest::server {
namespace {

// Moves on to the next day of a track that starts over when it is full, and gives that day's index.
int Stamp(int& count, const List<int>& days) {
  Require(!days.empty(), KTResult::BadMetaId);
  count = count % days.Count() + 1;
  return count - 1;
}

// The year and month of the base time zone, as one number.
int MonthOf(const Reading& call, std::int64_t time) {
  const DateTime date = DateTime::FromUnixSeconds(time).AddHours(call.constants.BaseTimeZone);
  return date.Year() * 12 + date.Month();
}

}  // namespace

KEST_ON(NewAccount) {
  for (const auto& row : call.tables.AttendanceSpecial()) {
    FindOrAdd(call.account.attendance_special_info, &AttendanceSpecialInfoProto::meta_id, row->Id);
  }
}

KEST_HANDLE(AttendanceBasicRewardReq) {
  AttendanceBasicInfoProto& info = *call.account.attendance_basic_info;
  Require(!call.IsToday(info.attend_date), KTResult::BadTime);
  // The card is the month's: its first stamp in a new month starts it over. The bonus track runs on across months,
  // so that a player who began late in one reaches its end in the next.
  if (MonthOf(call, info.attend_date) != MonthOf(call, call.now)) info.five_attend_cnt = 0;
  info.attend_date = call.now;

  const auto five = Need(call.tables.AttendanceFive()[info.five_meta_id]);
  const int fiveDay = Stamp(info.five_attend_cnt, five->NormalRwd);
  Grant(call, RollElement(call, five->NormalRwd[fiveDay]));
  if (call.user.vip_lv >= 1 && fiveDay < five->VipRwd.Count()) Grant(call, RollElement(call, five->VipRwd[fiveDay]));
  res.five_change_list = call.TakeChanges();

  // The first round counts as complete only as the second begins, so that its last stamp lands on the first prize.
  const auto seven = Need(call.tables.AttendanceSeven().Find([](const auto& row) { return !row->Rwd.empty(); }));
  if (info.seven_attend_cnt >= seven->Rwd.Count()) info.seven_first_complete = true;
  const int sevenDay = Stamp(info.seven_attend_cnt, seven->Rwd);
  const bool isFirstPrize = sevenDay == seven->Rwd.Count() - 1 && !info.seven_first_complete;
  Grant(call, RollElement(call, isFirstPrize ? seven->FirstRwd : seven->Rwd[sevenDay]));
  res.seven_change_list = call.TakeChanges();

  res.attendance_basic_info = Share(info);
}

KEST_HANDLE(AttendanceSpecialRewardReq) {
  for (const auto& info : call.account.attendance_special_info) {
    const auto row = call.tables.AttendanceSpecial()[info->meta_id];
    if (!row || info->attend_cnt >= row->Rwd.Count() || call.IsToday(info->attend_date)) continue;
    Grant(call, RollElement(call, row->Rwd[info->attend_cnt++]));
    info->attend_date = call.now;
    res.attendance_special_reward.push_back(
        Share(AttendanceSpecialRewardProto{info->meta_id, info->attend_cnt, call.now}));
  }
  Require(!res.attendance_special_reward.empty(), KTResult::BadTime);
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(MemorialDayUpdateReq) {
  const DayType day = req.memorial_day_type;
  const bool isWeekday = day >= DayType::DAY_MON && day <= DayType::DAY_SUN;
  Require(isWeekday && call.user.memorial_day_type == DayType::DAY_NONE, KTResult::BadTime);
  call.user.memorial_day_type = day;
}

KEST_HANDLE(AttendanceMemorialInfoReq) { res.last_reward_date = call.account.memorial_reward_at; }

KEST_HANDLE(AttendanceMemorialRewardReq) {
  const bool isDue = call.user.memorial_day_type == call.Weekday() && !call.IsToday(call.account.memorial_reward_at);
  Require(isDue, KTResult::BadTime);

  const auto gift = Need(call.tables.AttendanceMemorial().Find([](const auto& row) { return row->Rwd != 0; }));
  Grant(call, RollGroup(call, gift->Rwd));
  const int vipLv = call.user.vip_lv;
  if (vipLv >= 1 && vipLv <= gift->VipRwd.Count()) Grant(call, RollFix(call, gift->VipRwd[vipLv - 1]));
  res.change_list = call.TakeChanges();
  res.last_reward_date = call.account.memorial_reward_at = call.now;
}

}  // namespace kest::server
