#pragma once

#include <ctime>

namespace kest::bench {

// The CPU time of this thread, which leaves out the local server and whatever else the machine is doing.
inline double ThreadSeconds() {
  timespec time;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return time.tv_sec + time.tv_nsec / 1e9;
}

}  // namespace kest::bench
