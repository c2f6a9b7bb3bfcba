#pragma once

#include <cstdint>

namespace kest::bench {

// How often this thread has called operator new.
std::int64_t Allocations();

}  // namespace kest::bench
