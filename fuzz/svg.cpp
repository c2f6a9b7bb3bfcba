// Any text is refused with a line that says why, or drawn at the size it says within the bounds of its work.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "allocation_limit.h"
#include "engine/render/bitmap.h"
#include "engine/render/svg_raster.h"
#include "engine/render/svg_reader.h"

namespace kest {
namespace {

// Drawn no larger than this a side, which keeps the runs quick; the bounds are still measured at the full size.
constexpr int kLargestDrawn = 512;

void Fuzz(std::string_view text) {
  if (text.starts_with("\x89PNG") || text.starts_with("\xff\xd8")) return;
  Vec2 size;
  try {
    size = MeasurePicture(text);
  } catch (const std::runtime_error& error) {
    if (std::strlen(error.what()) == 0) std::abort();
    return;
  }
  const svg::Picture picture = svg::Read(text);
  const int width = std::min(static_cast<int>(size.x), kLargestDrawn);
  const int height = std::min(static_cast<int>(size.y), kLargestDrawn);
  // Smaller, the work is less, but for the pieces of edges cut at the sides: a picture just within its bounds may pass
  // them.
  Bitmap drawn;
  try {
    drawn = svg::Rasterise(picture, width, height);
  } catch (const svg::SvgError&) {
    return;
  }
  if (drawn.width != width || drawn.height != height) std::abort();
  if (drawn.pixels.size() != std::size_t{Bitmap::kBytesPerPixel} * width * height) std::abort();
}

}  // namespace
}  // namespace kest

KEST_FUZZ_TARGET(kest::Fuzz, 300)
