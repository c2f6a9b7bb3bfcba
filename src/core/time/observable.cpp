/*
 * Builds streams on KeTimerManager's timers and on Interval, with KeTime giving the time. A Timer
 * is set when someone subscribes, and its handle joins the subscriber's lifetime, so ending the
 * subscription cancels it. A countdown measures the time to a fixed end anew at each tick, so late
 * ticks add no drift.
 */
#include "core/time/observable.h"

#include <cmath>

#include "core/time/time.h"
#include "core/time/timer_manager.h"
#include "engine/async/wait.h"

namespace kest {
namespace {

constexpr double kCountdownTickSeconds = 0.5;

std::function<void()> FireOnce(const Sink& sink) {
  return [sink] {
    const std::int64_t zero = 0;
    sink.Next(&zero);
    sink.Complete();
  };
}

}  // namespace

Observable<std::int64_t> KeObservable::Timer(TimeSpan dueTime) {
  return Observable<std::int64_t>([dueTime](const Sink& sink) {
    sink.Lifetime().Also(KeTimerManager::Instance().RunAfter(dueTime.TotalSeconds(), FireOnce(sink)));
  });
}

Observable<std::int64_t> KeObservable::Timer(DateTime dueTime) {
  return Observable<std::int64_t>([dueTime](const Sink& sink) {
    // A time already past waits zero, not a negative span.
    const TimeSpan wait = std::max(dueTime - KeTime::NowOnServerTimeZone(), TimeSpan());
    sink.Lifetime().Also(KeTimerManager::Instance().RunAfter(wait.TotalSeconds(), FireOnce(sink)));
  });
}

Observable<std::int64_t> KeObservable::CountdownTimer(TimeSpan duration) {
  // The end is fixed by this call, not by the subscription.
  return CountdownTimer(KeTime::NowOnServerTimeZone() + duration);
}

Observable<std::int64_t> KeObservable::CountdownTimer(DateTime endTime) {
  const auto secondsLeft = [endTime](Unit = {}) { return (endTime - KeTime::NowOnServerTimeZone()).TotalSeconds(); };
  // With 1.3 seconds left it yields 2, then 1 at 0.8 and at 0.3, and completes at -0.2 without a
  // 0, so completion is what marks the end. The cast to float drops a tiny excess: 5.0000001 gives
  // 5, not 6.
  return Interval(kCountdownTickSeconds)
      .Select(secondsLeft)
      .StartWith(secondsLeft())
      .TakeWhile([](double seconds) { return seconds >= 0; })
      .Select([](double seconds) { return static_cast<std::int64_t>(std::ceil(static_cast<float>(seconds))); });
}

}  // namespace kest
