// What the process holds in memory, for the benches that watch it.
#pragma once

#include <unistd.h>

#include <fstream>
#include <string>

namespace kest::bench {

inline double ResidentMegabytes() {
  double total = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> total >> resident;
  return resident * sysconf(_SC_PAGESIZE) / (1 << 20);
}

// The most the process has held since the last `ForgetPeak`, or since it began.
inline double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;) {
    double kilobytes = 0;
    if (key != "VmHWM:") continue;
    status >> kilobytes;
    return kilobytes / 1024;
  }
  return 0;
}

// The peak starts again from what the process holds now.
inline void ForgetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// What the process has handed to write calls so far, files and sockets alike.
inline double WrittenKilobytes() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    double bytes = 0;
    io >> bytes;
    if (key == "wchar:") return bytes / 1024;
  }
  return 0;
}

}  // namespace kest::bench
