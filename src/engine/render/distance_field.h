#pragma once

#include <cstdint>
#include <vector>

namespace kest {

// For each pixel, how far it is from a shape's outline: 128 on it, 255 at `spread` pixels inside, 0 as far outside.
struct DistanceField {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  // From an anti-aliased picture of the shape. The field is `spread` pixels larger on every side.
  static DistanceField FromCoverage(const std::uint8_t* coverage, int width, int height, int pitch, int spread);
};

}  // namespace kest
