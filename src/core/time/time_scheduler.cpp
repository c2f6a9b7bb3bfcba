/*
 * Keeps callbacks sorted by time; Update advances the timer, then runs the repeat task if due, the
 * update callback and at most the first queued entry. An empty queue ends Update before the timer
 * moves, so the other two callbacks also need something queued. An independent line reads the real
 * time less beginTime, which Resume shifts by the length of the pause.
 */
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
  // Goes before the first strictly later entry; Update looks only at the front and relies on this
  // order.
  const auto later = std::ranges::find_if(schedules, [time](const Schedule& entry) { return entry.time > time; });
  schedules.insert(later, {std::move(schedule), time});
}

void KeTimeScheduler::SetScheduleTime(int index, float time) {
  if (schedules.HasIndex(index)) schedules[index].time = time;
}

void KeTimeScheduler::RepeatTask(Callback schedule, float interval) {
  repeatSchedule = std::move(schedule);
  repeatTime = interval;
}

void KeTimeScheduler::Clear() {
  schedules.clear();
  repeatSchedule = onUpdate = nullptr;
  isPause = false;
  ResetTime();
}

void KeTimeScheduler::ResetTime() {
  timer = afterRepeatTime = 0;
  pausedRealtimeSinceStartup.reset();
}

void KeTimeScheduler::PassTimer(float deltaTime, float realtimeSinceStartup) {
  timer = timeScaleIndepent ? realtimeSinceStartup - beginTime : timer + deltaTime;
}

void KeTimeScheduler::Pause() {
  // A second Pause must not overwrite the moment the first one recorded.
  if (timeScaleIndepent && !isPause) pausedRealtimeSinceStartup = Clock::RealTime();
  isPause = true;
}

void KeTimeScheduler::Resume() {
  // Paused at 10 and resumed at 14, beginTime moves on by 4, so the timer continues from where it
  // stood.
  if (pausedRealtimeSinceStartup) beginTime += Clock::RealTime() - *pausedRealtimeSinceStartup;
  pausedRealtimeSinceStartup.reset();
  isPause = false;
}

void KeTimeScheduler::Update(float deltaTime) {
  if (isPause || schedules.empty()) return;
  PassTimer(deltaTime, Clock::RealTime());
  if (repeatSchedule && timer - afterRepeatTime >= repeatTime) {
    // Counts from the actual run: with an interval of 1, a run at 1.1 puts the next at 2.1 or
    // later.
    afterRepeatTime = timer;
    Run(repeatSchedule, timer);
  }
  Run(onUpdate, timer);
  // Tested again, since the callbacks above may have cleared the queue.
  if (schedules.empty() || timer < schedules.front().time) return;

  // Taken out before it runs, because the callback may change the list.
  Callback due = std::move(schedules.front().schedule);
  schedules.RemoveAt(0);
  Run(std::move(due), timer);
}

}  // namespace kest
