/*
 * Plays driver frames while sampling three global live counts, keeping each one's minimum
 * separately, so the three may stem from different frames.
 */
#include "tools/driver/census.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/async/observable.h"
#include "engine/async/task.h"
#include "tools/driver/driver.h"

namespace kest {

Census Census::Take(Driver& driver, int seconds) {
  Census lowest{Object::LiveCount(), LiveTaskCount(), Sink::LiveCount()};
  // With zero or negative seconds no frame runs, and the starting counts are returned.
  for (int frame = 0; frame * Driver::kFrameSeconds < seconds; ++frame) {
    driver.Frame();
    lowest.objects = std::min(lowest.objects, Object::LiveCount());
    lowest.tasks = std::min(lowest.tasks, LiveTaskCount());
    lowest.subscriptions = std::min(lowest.subscriptions, Sink::LiveCount());
  }
  return lowest;
}

bool Census::Exceeds(const Census& other, double slack) const {
  const double most = 1 + slack;
  // One count over its bound suffices: at slack 0.5, 10 allows 15 but not 16, and 0 still allows
  // only 0.
  return objects > other.objects * most || tasks > other.tasks * most || subscriptions > other.subscriptions * most;
}

std::string Census::ToString() const {
  return fmt::format("{} objects, {} tasks, {} subscriptions", objects, tasks, subscriptions);
}

}  // namespace kest
