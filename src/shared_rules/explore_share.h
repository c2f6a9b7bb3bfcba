#pragma once

#include <cmath>
#include <cstdint>

namespace kest {

// A member's part of the score in percent, kept to two decimals (halves to even), in single precision as shown.
inline float ExploreSharePercent(float scoreRatio) { return std::nearbyint(scoreRatio * 100.0f) / 100.0f; }

// What a member's share of one shared reward comes to: every started unit is paid.
inline std::int64_t ExploreShareOf(float scoreRatio, int reward) {
  if (reward <= 0) return 0;
  return static_cast<std::int64_t>(std::ceil(ExploreSharePercent(scoreRatio) * static_cast<float>(reward) / 100.0f));
}

}  // namespace kest
