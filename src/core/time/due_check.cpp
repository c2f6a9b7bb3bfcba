/*
 * Grants a request when none is recorded or the last grant is at least the interval old; a refusal
 * does not restart the wait.
 */
#include "core/time/due_check.h"

#include "engine/async/clock.h"

namespace kest {

bool KeDueCheck::ShouldAsk() {
  const double now = Clock::RealTime();
  if (lastAsked_ && now - *lastAsked_ < interval_) return false;
  lastAsked_ = now;
  return true;
}

}  // namespace kest
