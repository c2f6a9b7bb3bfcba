// The rewards for showing up. "Today" is the date on the base zone.
#pragma once

#include <cstdint>

#include "engine/async/observable.h"
#include "engine/text/date_time.h"
#include "protocol/shop_event/attendance.h"

namespace kest {

class KeAttendanceBasic {
 public:
  void Update(Ref<AttendanceBasicInfoProto> info);
  bool HasUndoneItem() const;

  // Never null.
  Ref<AttendanceBasicInfoProto> item = MakeRef<AttendanceBasicInfoProto>();
  ReactiveProperty<DateTime> UpdatedAt;
};

class KeAttendanceSpecial {
 public:
  void Update(const List<Ref<AttendanceSpecialInfoProto>>& infos);
  void Update(const List<Ref<AttendanceSpecialRewardProto>>& rewards);
  // The first with a reward left that was not attended today, or null.
  Ref<AttendanceSpecialInfoProto> FindHasUndoneItem() const;
  bool IsOpenItem() const { return !items.empty(); }

  List<Ref<AttendanceSpecialInfoProto>> items;
  ReactiveProperty<DateTime> UpdatedAt;
};

// The extra reward on the weekday that the player chose.
class KeAttendanceMemorialData {
 public:
  void SetLastReward(std::int64_t unixSeconds);
  bool HasUndoneItem() const;

  ReactiveProperty<DateTime> UpdatedAt;
  DateTime LastRewardTime;
  // The lobby offers the choice of a day once a login: closed unchosen, it waits for the next.
  bool IsDayChoiceOffered = false;
};

}  // namespace kest
