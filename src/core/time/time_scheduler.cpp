#include "core/time/time_scheduler.h"

#include "engine/async/clock.h"

namespace kest {
namespace {

// By value, since the callback may clear the slot it came from.
void Run(KeTimeScheduler::Callback callback, float time) {
  if (callback) callback(time);
}

}  // namespace

void KeTimeScheduler::Add(Callback schedule, float time) {
  const auto later = std::ranges::find_if(schedules, [time](const Schedule& entry) { return entry.time > time; });
  schedules.insert(later, {std::move(schedule), time});
}

void KeTimeScheduler::Clear() {
  schedules.clear();
  ResetTime();
}

void KeTimeScheduler::ResetTime() { timer = 0; }

void KeTimeScheduler::PassTimer(float deltaTime, float realtimeSinceStartup) {
  timer = timeScaleIndepent ? realtimeSinceStartup - beginTime : timer + deltaTime;
}

void KeTimeScheduler::Update(float deltaTime) {
  if (schedules.empty()) return;
  PassTimer(deltaTime, Clock::RealTime());
  if (timer < schedules.front().time) return;

  Callback due = std::move(schedules.front().schedule);
  schedules.RemoveAt(0);
  Run(std::move(due), timer);
}

}  // namespace kest
