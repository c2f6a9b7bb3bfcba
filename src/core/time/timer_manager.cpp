/*
 * Holds pending actions in a map ordered by due time, so Update takes from the front until an
 * entry lies beyond its clock reading. That reading is taken once per update and kept in
 * updatingAt, which RunAfter uses to push a handler's new timers past the current pass. Each
 * timer's Disposable erases its own entry.
 */
#include "core/time/timer_manager.h"

#include "core/singleton_making.h"
#include "core/time/time.h"

namespace kest {

KEST_SINGLETON(KeTimerManager);

// A handler that passes a time already reached gets its action run in the same Update, unlike with
// RunAfter.
Disposable KeTimerManager::RunAt(DateTime dueTime, std::function<void()> action) {
  // The running number keeps keys distinct; with equal keys, emplace would drop the second timer.
  const std::pair key(dueTime, addedCount++);
  const Disposable item(Guarded([this, key] { timers.erase(key); }));
  timers.emplace(key, JobTimer{std::move(action), item});
  return item;
}

Disposable KeTimerManager::RunAfter(double sec, std::function<void()> action) {
  DateTime dueTime = KeTime::NowOnServerTimeZone().AddSeconds(sec);
  // The clock may stand still within a frame, and a handler that renews itself must not keep the update going.
  if (updatingAt) dueTime = std::max(dueTime, *updatingAt + TimeSpan(1));
  return RunAt(dueTime, std::move(action));
}

void KeTimerManager::OnUnloadGame() {
  // Disposing erases from timers, so the loop walks a map moved out of it.
  for (const auto& [key, timer] : std::exchange(timers, {})) timer.item.Dispose();
}

void KeTimerManager::Update() {
  if (timers.empty()) return;
  updatingAt = KeTime::NowOnServerTimeZone();
  while (!timers.empty() && timers.begin()->first.first <= *updatingAt) {
    // Out of the map and disposed before the handler runs, which may itself add or cancel timers.
    const JobTimer timer = std::move(timers.extract(timers.begin()).mapped());
    timer.item.Dispose();
    RunGuarded("KeTimerManager", timer.handler);
  }
  updatingAt.reset();
}

}  // namespace kest
