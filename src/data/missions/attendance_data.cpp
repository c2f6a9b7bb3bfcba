/*
 * Keeps the server's attendance records in three holders and works out from their dates whether a
 * reward still waits today. The updates store the records first and stamp UpdatedAt last, so that
 * observers read the new data. The queries compare calendar dates and not elapsed hours: a visit
 * at 23:59 is due again at 00:01.
 */
#include "data/missions/attendance_data.h"

#include "core/time/time.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

bool IsToday(DateTime time) { return time.Date() == KeTime::NowOnBaseTimeZone().Date(); }

// A time that converts to MinValue is not due, whatever today is.
bool IsDue(std::int64_t attendDate) {
  const DateTime attended = KeTime::ConvertToLocalTime(attendDate, true);
  return attended != DateTime::MinValue() && !IsToday(attended);
}

}  // namespace

void KeAttendanceBasic::Update(Ref<AttendanceBasicInfoProto> info) {
  item = info ? info : MakeRef<AttendanceBasicInfoProto>();
  // A null resets the item to a blank record, but observers are not told of it.
  if (info) UpdatedAt.SetAndNotify(KeTime::NowOnBaseTimeZone());
}

bool KeAttendanceBasic::HasUndoneItem() const { return IsDue(item->attend_date); }

void KeAttendanceSpecial::Update(const List<Ref<AttendanceSpecialInfoProto>>& infos) {
  items = WithoutNulls(infos);
  UpdatedAt.SetAndNotify(KeTime::NowOnBaseTimeZone());
}

void KeAttendanceSpecial::Update(const List<Ref<AttendanceSpecialRewardProto>>& rewards) {
  if (rewards.empty()) return;
  for (const auto& reward : WithoutNulls(rewards)) {
    // The stored record is changed in place; a reward whose id is not in the list is passed over,
    // not added.
    const auto info = FindBy(items, &AttendanceSpecialInfoProto::meta_id, reward->meta_id);
    if (!info) continue;
    info->attend_cnt = reward->attend_cnt;
    info->attend_date = reward->attend_date;
  }
  UpdatedAt.SetAndNotify(KeTime::NowOnBaseTimeZone());
}

Ref<AttendanceSpecialInfoProto> KeAttendanceSpecial::FindHasUndoneItem() const {
  return items.Find([](const auto& info) {
    const auto row = KeTableManager::Instance().AttendanceSpecial()[info->meta_id];
    // With 7 rewards, a count of 6 leaves one to take and a count of 7 leaves none.
    return row && info->attend_cnt < row->Rwd.Count() && IsDue(info->attend_date);
  });
}

void KeAttendanceMemorialData::SetLastReward(std::int64_t unixSeconds) {
  LastRewardTime = KeTime::ConvertToLocalTime(unixSeconds, true);
  UpdatedAt.SetAndNotify(KeTime::NowOnBaseTimeZone());
}

bool KeAttendanceMemorialData::HasUndoneItem() const {
  const KeDataManager& data = KeDataManager::Instance();
  // There is no MinValue test as in IsDue, so a LastRewardTime of MinValue counts as due on the
  // chosen weekday.
  return data.User->MemorialDay.Value() == KeDataRules::ConvertDayOfWeek(data.DayOfWeek) && !IsToday(LastRewardTime);
}

}  // namespace kest
