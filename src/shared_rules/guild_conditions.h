// What a guild may ask of those who join it, as the client and the server both hold it.
#pragma once

#include <cstdint>

namespace kest {

// Far above any party's power.
inline constexpr std::int64_t kMostLeastPower = 999'999'999;

}  // namespace kest
