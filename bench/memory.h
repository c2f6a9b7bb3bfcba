// What the process holds in memory, for the benches that watch it.
#pragma once

#include <unistd.h>

#include <fstream>

namespace kest::bench {

inline double ResidentMegabytes() {
  double total = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> total >> resident;
  return resident * sysconf(_SC_PAGESIZE) / (1 << 20);
}

}  // namespace kest::bench
