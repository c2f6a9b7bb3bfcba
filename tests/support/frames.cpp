/*
 * Drives the main loop by hand in steps of kFrameSeconds; the longer runs and the waits all come
 * down to RunFrames.
 */
#include "support/frames.h"

#include <thread>

#include "engine/async/clock.h"
#include "engine/async/main_loop.h"

namespace kest::test {

void RunFrames(int count) {
  for (int i = 0; i < count; ++i) {
    MainLoop::WaitForBackgroundWork(kFrameSeconds);
    MainLoop::Tick(kFrameSeconds);
  }
}

// Rounds to the nearest whole frame: 0.5 seconds run 30 frames, 0.005 run none.
void RunSeconds(double seconds) { RunFrames(static_cast<int>(std::lround(seconds / kFrameSeconds))); }

bool RunUntil(const std::function<bool()>& condition, double seconds) {
  const double deadline = Clock::RealTime() + seconds;
  // The condition is asked first, so one that already holds runs no frame.
  while (!condition()) {
    if (Clock::RealTime() > deadline) return false;
    RunFrames();
  }
  return true;
}

bool RunUntilHeard(const std::function<bool()>& condition) {
  constexpr double kPatience = 200;
  return RunUntil(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return condition();
      },
      kPatience);
}

}  // namespace kest::test
