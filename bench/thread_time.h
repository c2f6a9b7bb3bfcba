#pragma once

#include <sys/resource.h>

#include <ctime>
#include <fstream>

namespace kest::bench {

// The CPU time of this thread, which leaves out the local server and whatever else the machine is doing.
inline double ThreadSeconds() {
  timespec time;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return time.tv_sec + time.tv_nsec / 1e9;
}

// The CPU time of the whole process, user and system, of every thread: a start's own and the work that it leaves
// running.
inline double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The page faults of this thread so far: fresh memory costs one on its first touch.
inline long ThreadPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// The machine's load over the last minute, beside which a time is read: the waits of many players follow it.
inline double MachineLoad() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

}  // namespace kest::bench
