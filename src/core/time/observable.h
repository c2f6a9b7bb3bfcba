// Streams on the server's clock. Their date-times are in the server's time zone.
#pragma once

#include <cstdint>

#include "engine/async/observable.h"
#include "engine/text/date_time.h"

namespace kest::KeObservable {

// Yields 0 once, and completes.
Observable<std::int64_t> Timer(TimeSpan dueTime);
Observable<std::int64_t> Timer(DateTime dueTime);

// The seconds left, rounded up: at once, then twice a second. It completes when the end has passed.
Observable<std::int64_t> CountdownTimer(TimeSpan duration);
Observable<std::int64_t> CountdownTimer(DateTime endTime);

}  // namespace kest::KeObservable
