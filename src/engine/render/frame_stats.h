#pragma once

#include <cstdint>

namespace kest {

// Counts of the work done since they were last reset: `FrameStats() = {}` before a frame measures that frame.
struct FrameCounters {
  std::int64_t layouts = 0;
  std::int64_t textsShaped = 0;
  // Runs of text that a font shaped, rather than found among those it keeps.
  std::int64_t runsShaped = 0;
  // On the main thread, rather than ahead on a worker.
  std::int64_t glyphsRendered = 0;
  std::int64_t templatesParsed = 0;
  std::int64_t figuresRead = 0;
  std::int64_t meshesBuilt = 0;
  // Painted again from the corners of the frame before.
  std::int64_t meshesKept = 0;
  std::int64_t sorts = 0;
  std::int64_t drawCalls = 0;
  std::int64_t vertices = 0;
};

inline FrameCounters& FrameStats() {
  static FrameCounters counters;
  return counters;
}

}  // namespace kest
