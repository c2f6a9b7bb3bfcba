#pragma once

#include <functional>
#include <string>

#include "core/singleton_manager.h"

namespace kest {

class KeUIWindow;
class KeUIWindowRef;

// A notification for the time that the game is in the background or closed.
struct KeLocalPush {
  // The preference that keeps its id.
  std::string key;
  double minutes = 0;
  std::string title;
  std::string message;
};

// Keeps the register of managers, and starts and ends the game's sessions.
class KeGameLifecycleManager : public KeSingletonManager<KeGameLifecycleManager> {
 public:
  // After a longer pause, the server's pushes are stale.
  static constexpr int NotiClearMinute = 10;

  static void RegisterManager(Handle<KeSingletonManagerBase> manager);
  static void UnregisterManager(Handle<KeSingletonManagerBase> manager);

  static void InitializeGame();
  // The soft restart: every manager is unloaded at the end of the frame, and the title scene starts over.
  static void QuitGame();
  static void QuitApplication();
  static void GoToMarket();

  static int SessionCount();
  static bool IsApplicationPause();
  // While true, the push channel drops what it receives.
  static bool IsNotiPause();

  void OnUnloadGame() override { StopAllRoutines(); }

  // The rest names features. These are defined in app/day_roll_over.cpp.

  // Starts watching for the next day.
  void OnLogin();
  void RestartTimeChecker();
  // A new day has begun that the logged-in game has not refreshed for yet: its refresh is about to ask the server.
  bool IsDayRefreshDue() const;
  Task<> TodayRefresh();
  Task<> AchieveMissionInfoAsync();
  // The action runs after a success, if the window is still open.
  Task<> AttendanceMemorialInfoAsync(KeUIWindowRef sourceWindow, std::function<void()> action = {});
  Task<> TimeMissionInfoAsync(KeUIWindowRef sourceWindow, std::function<void()> action = {});
  Task<> EventDungeonInfoAsync();

  // And these in app/local_pushes.cpp.

  // What SetLocalPush would schedule now.
  static List<KeLocalPush> PlanLocalPushes();
  static void SetLocalPush();
  static void CancelLocalPush();

 protected:
  void OnPause(bool paused) override;

 private:
  Routine CheckNextDay();

  RoutineHandle dayWatch;
};

}  // namespace kest
