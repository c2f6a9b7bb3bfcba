#pragma once

#include <cstddef>

#include "engine/render/bitmap.h"
#include "engine/render/svg_reader.h"

namespace kest::svg {

// The work of drawing, counted before any pixel is made. Each bound is set from the game's own art with room to
// spare, and within it a picture draws in a few times what the largest of that art takes.
struct Work {
  // Corners of the outlines once curves, strokes and dashes are made straight.
  std::size_t points = 0;
  // Pixels in the boxes round what each fill and stroke paints, each counted as what its paint costs against an
  // opaque colour: a translucent one twice, a linear gradient four times, a radial one six.
  double area = 0;
  // Rows and columns the outlines' edges cross.
  double edgeLength = 0;
};

inline constexpr std::size_t kMostPoints = 1 << 15;
inline constexpr double kMostArea = 16.0 * 1024 * 1024;
inline constexpr double kMostEdgeLength = 1 << 18;

// What drawing `picture` at `width` x `height` would take. Throws SvgError over a bound, naming it.
Work Measure(const Picture& picture, int width, int height);

// The picture at `width` x `height`, its view box fitted as it says, anti-aliased. Throws SvgError over a bound of
// Work before any pixel is made, and over the bound of how many pieces its crossing outlines cut into as they are.
Bitmap Rasterise(const Picture& picture, int width, int height);

}  // namespace kest::svg
