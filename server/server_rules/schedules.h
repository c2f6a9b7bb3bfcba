#pragma once

#include <cstdint>

#include "server/call.h"

namespace kest::server {

// Every cycle counts from midnight of a Monday long past: 2020-01-06.
inline std::int64_t StartOfSchedules(const Reading& call) {
  return 1'578'268'800 - call.constants.BaseTimeZone * kSecondsPerHour;
}

}  // namespace kest::server
