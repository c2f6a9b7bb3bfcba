#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/base/list.h"

namespace kest {

// A time line of its own, advanced by its owner's frame update. It stands still while nothing is queued, and runs at
// most one queued callback an update. Callbacks get the line's time, and may add to it or clear it.
class KeTimeScheduler {
 public:
  using Callback = std::function<void(float time)>;

  // An independent line follows the real time since Initialize instead of summing the deltas.
  explicit KeTimeScheduler(bool timeScaleIndepent = false, std::string debugTag = {})
      : timeScaleIndepent(timeScaleIndepent), _debugTag(std::move(debugTag)) {}

  void SetTimeScaleIndepent(bool value) { timeScaleIndepent = value; }
  void Initialize(float realtimeSinceStartup) { beginTime = realtimeSinceStartup; }

  // Equal times keep the order in which they were added.
  void Add(Callback schedule, float time);
  // Does not sort the queue again.
  void SetScheduleTime(int index, float time);
  void RepeatTask(Callback schedule, float interval);
  void SetUpdateCallback(Callback callback) { onUpdate = std::move(callback); }

  void Clear();
  // Keeps what is queued.
  void ResetTime();
  // Advances without running anything.
  void PassTimer(float deltaTime, float realtimeSinceStartup);
  float GetTime() const { return timer; }
  void Pause();
  void Resume();
  void Update(float deltaTime);

  std::string ToString() const { return _debugTag + "_KeTimeScheduler"; }

 private:
  struct Schedule {
    Callback schedule;
    float time;
  };

  List<Schedule> schedules;
  bool timeScaleIndepent;
  float beginTime = 0;
  float timer = 0;
  Callback onUpdate;
  Callback repeatSchedule;
  float afterRepeatTime = 0;
  float repeatTime = 0;
  std::optional<float> pausedRealtimeSinceStartup;
  bool isPause = false;
  std::string _debugTag;
};

}  // namespace kest
