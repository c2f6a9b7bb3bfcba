/*
 * Tells whether an event's bonus hours are running and schedules local notifications for their
 * start and end. Both tasks read the time reward table by the server's clock and let GetComingDay
 * find the day whose hours count. SetLocalPush cancels the notifications whose ids an earlier run
 * saved in a file, schedules new ones and saves their ids for the next run.
 */
#include "title/time_reward_event.h"

#include "core/debug.h"
#include "core/time/time.h"
#include "core/utils/utils.h"
#include "data/data_manager.h"
#include "data/user_setting.h"
#include "engine/io/files.h"
#include "engine/text/strings.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/contents_open_manager.h"
#include "title/platform/gamepot_manager.h"

namespace kest {
namespace {

using EventRow = Ref<KeTableTimeRewardEventData>;

constexpr char kKeyFileName[] = "time_reward_push.save";
constexpr int kPushSwitch = 16;
constexpr int kPushGroup = 9;
constexpr int kEndWarningMinutes = 30;
constexpr int kDaysInWeek = 7;

// A date that does not parse becomes the earliest one: as a start it opens the period from the
// beginning, as an end it closes the period.
DateTime DateOf(std::string_view text) { return DateTime::Parse(text).value_or(DateTime::MinValue()); }

bool IsInPeriod(const EventRow& row, DateTime time) {
  return DateOf(row->StartDate) <= time && time <= DateOf(row->EndDate);
}

int GetDayInterval(TimeRewardEventRepeatType repeat) {
  if (repeat == TimeRewardEventRepeatType::Weekly) return kDaysInWeek;
  return repeat == TimeRewardEventRepeatType::Daily ? 1 : 0;
}

DateTime GetComingDay(const EventRow& row) {
  const DateTime today = KeTime::NowOnServerTimeZone().Date();
  if (row->RepeatType != TimeRewardEventRepeatType::Weekly) return today;
  const DateTime first = DateOf(row->StartDate).Date();
  // Rounds up to the next whole week from the start date. With a start on the 1st, the 10th gives
  // 9 / 7, rounded up to 2 weeks, hence the 15th; the 8th gives exactly 1 and stays the 8th.
  return first.AddDays(kDaysInWeek * std::ceil((today - first).TotalDays() / kDaysInWeek));
}

// The table has these texts in three languages only; the others take the first column's.
std::string GetPushMessage(const EventRow& row, std::string_view propName) {
  const std::string column = KeUtils::AddLanguageCode(propName);
  const bool exists = column.ends_with("_zh_t") || column.ends_with("_ja");
  return KeUtils::GetFieldValue(row, exists ? column : Format("{0}_ko", propName));
}

void AddPush(const EventRow& row, int afterDay, List<std::string>& ids) {
  const DateTime now = KeTime::NowOnServerTimeZone();
  const DateTime day = GetComingDay(row).AddDays(afterDay);
  const auto group = KeTableManager::Instance().PushGroup()[kPushGroup];
  // Both now and the planned day must lie in the period, so an event that has not begun gets no
  // notifications yet.
  if (!group || !IsInPeriod(row, now) || !IsInPeriod(row, day)) return;

  const auto schedule = [&](DateTime at, std::string_view column) {
    // Start and end are judged separately: once the hours have begun, the warning before the end
    // can still be scheduled.
    if (at <= now) return;
    ids.push_back(ToString(KeGamePotManager::Instance().SetLocalPushMin(
        (at - now).TotalMinutes(), GetString(group->Name), GetPushMessage(row, column))));
  };
  schedule(day.AddHours(row->StartTime), "StartPushMsg");
  // An EndTime of 21 gives a warning at 20:30.
  schedule(day.AddHours(row->EndTime).AddMinutes(-kEndWarningMinutes), "EndPushMsg");
}

}  // namespace

bool TimeRewardContentsUtil::IsContentsOpen(TimeRewardEventType type) {
  return type == TimeRewardEventType::PartyRaid && KeContentsOpenManager::CheckContentsOpen(EContentsOpen::PartyRaid);
}

std::pair<bool, float> TimeRewardEventIconController::IsEventTime(TimeRewardEventType type) {
  if (!TimeRewardContentsUtil::IsContentsOpen(TimeRewardEventType::PartyRaid)) return {false, 1};
  const DateTime now = KeTime::NowOnServerTimeZone();
  const EventRow running = KeTableManager::Instance().TimeRewardEvent().Find([&](const EventRow& row) {
    // For a weekly event this is a future day except on the event's own weekday, so the start hour
    // below is not yet reached.
    const DateTime day = GetComingDay(row);
    return row->EventType == type && IsInPeriod(row, now) && day.AddHours(row->StartTime) < now &&
           now < day.AddHours(row->EndTime);
  });
  return {bool(running), running ? running->EventTypeValue : 1};
}

void TimeRewardEventPush::SetLocalPush() {
  const std::filesystem::path file = DataFolder() / kKeyFileName;
  // A missing file reads as empty text, and dropping empty parts then leaves nothing to cancel.
  for (const std::string& id : Split(TryReadFile(file).value_or(""), ',', EmptyParts::Drop)) {
    KeGamePotManager::Instance().CancelLocalPush(id);
  }

  List<std::string> ids;
  // With the switch off the loop schedules nothing, but the old notifications are already
  // cancelled and an empty list is saved.
  const bool isWanted = !KeDataManager::Instance().UserSetting->PushOff.Contains(kPushSwitch);
  for (const EventRow row : KeTableManager::Instance().TimeRewardEvent()) {
    if (!isWanted || !TimeRewardContentsUtil::IsContentsOpen(row->EventType)) continue;
    // A weekly event with a count of 3 is tried 0, 7 and 14 days after its coming day; AddPush
    // drops the days past the end date.
    for (int round = 0; round < row->PushSetCount; ++round) AddPush(row, round * GetDayInterval(row->RepeatType), ids);
  }
  try {
    WriteFile(file, Join(ids, ","));
  } catch (const IoError& error) {
    KeDebug::LogError(error.what());
  }
}

}  // namespace kest
