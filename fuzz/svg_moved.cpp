// Any picture drawn twice is the same pixels, and moved by a whole pixel the same pixels moved.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "allocation_limit.h"
#include "engine/render/bitmap.h"
#include "engine/render/svg_raster.h"
#include "engine/render/svg_reader.h"

namespace kest {
namespace {

// Drawn no larger than this a side, which keeps the runs quick.
constexpr int kLargestDrawn = 100;

// Null for a picture over a bound at this size.
std::optional<Bitmap> Drawn(const svg::Picture& picture, int width, int height) {
  try {
    return svg::Rasterise(picture, width, height);
  } catch (const svg::SvgError&) {
    return std::nullopt;
  }
}

void Fuzz(std::string_view text) {
  if (text.starts_with("\x89PNG") || text.starts_with("\xff\xd8")) return;
  Vec2 size;
  try {
    size = MeasurePicture(text);
  } catch (const std::runtime_error&) {
    return;
  }
  svg::Picture picture = svg::Read(text);
  const int width = std::min(static_cast<int>(size.x), kLargestDrawn);
  const int height = std::min(static_cast<int>(size.y), kLargestDrawn);
  // A pixel to a unit of the view box, from its corner; then from a pixel up and left of it, one pixel larger.
  const Vec2 side(static_cast<float>(width), static_cast<float>(height));
  picture.viewBox = {{0, 0}, side};
  const std::optional<Bitmap> first = Drawn(picture, width, height);
  if (!first) return;
  const std::optional<Bitmap> again = Drawn(picture, width, height);
  if (!again || again->pixels != first->pixels) std::abort();
  picture.viewBox = {{-1, -1}, side};
  const std::optional<Bitmap> moved = Drawn(picture, width + 1, height + 1);
  // Its edges cut at other places, a picture just within a bound may pass it.
  if (!moved) return;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (moved->At(x + 1, y + 1) != first->At(x, y)) std::abort();
    }
  }
}

}  // namespace
}  // namespace kest

KEST_FUZZ_TARGET(kest::Fuzz, 300)
