#pragma once

#include <functional>
#include <vector>

#include "engine/async/task.h"

namespace kest::FileDownloader::TaskThrottle {

// Starts the tasks in order, keeping at most `throttleRunCount` running; below 1 there is no limit. Ends when all have,
// or at once with the first failure, while the others go on.
Task<> WhenAllThrottled(int throttleRunCount, std::vector<std::function<Task<>()>> starters);

}  // namespace kest::FileDownloader::TaskThrottle
