#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "core/singleton_manager.h"
#include "engine/text/date_time.h"

namespace kest {

// Runs deferred work by the server's clock, in the server's time zone. A soft restart drops what is pending.
class KeTimerManager : public KeSingletonManager<KeTimerManager> {
 public:
  // Timers due together run in the order they were added. Disposing the result cancels, and it counts as disposed once
  // the timer has run; an action that captures `this` needs `.AddTo(this)`.
  Disposable RunAt(DateTime dueTime, std::function<void()> action);
  Disposable RunAfter(double sec, std::function<void()> action);

  void OnUnloadGame() override;

 private:
  struct JobTimer {
    std::function<void()> handler;
    Disposable item;
  };

  void Update() override;

  std::map<std::pair<DateTime, std::int64_t>, JobTimer> timers;
  std::int64_t addedCount = 0;
  std::optional<DateTime> updatingAt;
};

}  // namespace kest
