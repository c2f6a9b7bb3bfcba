#pragma once

#include <functional>

#include "engine/async/task.h"

namespace kest::test {

inline constexpr double kFrameSeconds = 1.0 / 60;

void RunFrames(int count = 1);
void RunSeconds(double seconds);
// Runs frames until the condition holds, and says whether it did within that much simulated time.
// While a reply from the network or a worker is outstanding, the frames slow down to real time.
bool RunUntil(const std::function<bool()>& condition, double seconds = 60);
// For what comes over the push channel, which holds no frame up: gives the other side real time between the frames.
bool RunUntilHeard(const std::function<bool()>& condition);

// Runs frames until the task ends, and gives its result or throws its failure.
template <class T>
T Await(const Task<T>& task, double seconds = 60) {
  RunUntil([&] { return task.IsDone(); }, seconds);
  return task.Get();
}

}  // namespace kest::test
