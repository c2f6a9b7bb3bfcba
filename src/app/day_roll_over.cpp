/*
 * Watches for the change of day while the game runs and fetches again the data that depends on it.
 * Login starts a routine that compares the stored refresh day with today; when they differ, it
 * refreshes local data, starts a new watch and asks the server for event, attendance and mission
 * data. The request methods share one pattern: a failed reply leaves the stored data untouched.
 */
#include "core/game_lifecycle_manager.h"
#include "core/time/time.h"
#include "data/content/event_data.h"
#include "data/data_manager.h"
#include "data/missions/attendance_data.h"
#include "data/missions/mission_data.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "net/api_server.h"
#include "protocol/shop_event/attendance.h"
#include "protocol/shop_event/event.h"
#include "protocol/shop_event/event_dungeon.h"
#include "protocol/shop_event/mission.h"
#include "title/time_reward_event.h"
#include "ui/window/ui_manager.h"
#include "ui/window/window_context.h"

namespace kest {

class KeUIHome;

namespace {

constexpr double kDayCheckSeconds = 1.5;

KeUIWindowRef HomeWindow() { return KeUIManager::Instance().WindowOf<KeUIHome>(); }

}  // namespace

void KeGameLifecycleManager::OnLogin() {
  RestartTimeChecker();
  TimeRewardEventPush::SetLocalPush();
}

void KeGameLifecycleManager::RestartTimeChecker() {
  // Stops every routine of this manager, not just the day watch, so that no two watches run side
  // by side.
  StopAllRoutines();
  dayWatch = StartRoutine(CheckNextDay());
}

bool KeGameLifecycleManager::IsDayRefreshDue() const {
  // Compares for difference rather than for a later day, because the day of the year falls back to
  // 1 at New Year.
  return dayWatch.IsRunning() && Data().TokenRefreshAt != KeTime::NowOnBaseTimeZone().DayOfYear();
}

// Waits before the first comparison, so even an overdue refresh comes 1.5 seconds after the start.
// The routine ends after one refresh, which starts its successor.
Routine KeGameLifecycleManager::CheckNextDay() {
  do {
    co_await Delay(kDayCheckSeconds);
  } while (Data().TokenRefreshAt == KeTime::NowOnBaseTimeZone().DayOfYear());
  TodayRefresh();
}

Task<> KeGameLifecycleManager::TodayRefresh() {
  // Has to come before the new watch: as long as `TokenRefreshAt` holds the old day, each watch
  // would trigger another refresh.
  Data().TodayRefresh();
  // Not awaited, so the watch restarts without waiting for this reply.
  EventDungeonInfoAsync();
  RestartTimeChecker();

  // These two run in turn: missions are requested once the attendance request has finished,
  // whether or not it succeeded.
  co_await AttendanceMemorialInfoAsync(HomeWindow());
  co_await AchieveMissionInfoAsync();
}

Task<> KeGameLifecycleManager::AchieveMissionInfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(HomeWindow(), AchieveMissionInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Data().OnAchieveMissionInfo(res);
}

Task<> KeGameLifecycleManager::AttendanceMemorialInfoAsync(KeUIWindowRef sourceWindow, std::function<void()> action) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(sourceWindow, AttendanceMemorialInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Data().AttendanceMemorial->SetLastReward(res->last_reward_date);
  // The reply is stored even if the window has gone in the meantime; only the callback depends on
  // a valid context. It is not called after a failure.
  if (action && context.IsValid()) action();
}

Task<> KeGameLifecycleManager::TimeMissionInfoAsync(KeUIWindowRef sourceWindow, std::function<void()> action) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(sourceWindow, TimeMissionReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Data().TimeMission->Update(res->time_mission_list);
  Data().TimeMission->UpdateData(res->time_mission_data_list);
  if (action && context.IsValid()) action();
}

Task<> KeGameLifecycleManager::EventDungeonInfoAsync() {
  // No request is sent without a dungeon event in progress, or once its story end is reached.
  const Ref<EventMainDataProto> event = Data().EventMainData->GetInProgressEvent(EventSystemType::Dungeon);
  if (!event) co_return;
  const DateTime storyEnd = KeTime::ConvertToLocalTime(KeTime::ConvertToDateTime(event->dun_story_end_at));
  if (storyEnd <= KeTime::NowOnServerTimeZone()) co_return;

  const auto [result, res] = co_await KTApiServer::Instance().Send(
      kNoWindow, EventDungeonInfoReq{.event_dungeon_menu_id = event->event_dungeon_menu});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Data().EventDungeon->Updata(res->event_dungeon_grp_list);
}

}  // namespace kest
