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
