#pragma once

#include <chrono>
#include <cstdint>

namespace kest {

// Wall time since it was made. For log lines only: the game's own time comes from Clock.
class Stopwatch {
 public:
  std::int64_t ElapsedMilliseconds() const {
    return (std::chrono::steady_clock::now() - start_) / std::chrono::milliseconds(1);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace kest
