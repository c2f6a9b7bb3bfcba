#include "engine/render/distance_field.h"

namespace kest {
namespace {

constexpr float kFar = 1e3f;

// The way from a pixel to the nearest point of the outline found so far.
struct Way {
  float x = kFar;
  float y = kFar;
  float squared = 2 * kFar * kFar;
};

// Hands each pixel's way on to its neighbours: down the picture when `step` is 1, up it when -1.
void Sweep(Way* ways, int width, int height, int step) {
  const auto offer = [=](Way* way, int dx, int dy) {
    const Way& neighbour = way[dy * width + dx];
    const float x = neighbour.x + dx;
    const float y = neighbour.y + dy;
    if (x * x + y * y < way->squared) *way = {x, y, x * x + y * y};
  };
  for (int y = step > 0 ? 1 : height - 2; y > 0 && y < height - 1; y += step) {
    Way* row = ways + y * width;
    for (int x = 1; x < width - 1; ++x) {
      offer(row + x, -1, 0);
      for (int dx = -1; dx <= 1; ++dx) offer(row + x, dx, -step);
    }
    for (int x = width - 2; x > 0; --x) offer(row + x, 1, 0);
  }
}

}  // namespace

DistanceField DistanceField::FromCoverage(const std::uint8_t* coverage, int width, int height, int pitch, int spread) {
  DistanceField field{width + 2 * spread, height + 2 * spread};
  const int stride = field.width;
  std::vector<float> covered(stride * field.height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) covered[(y + spread) * stride + x + spread] = coverage[y * pitch + x] / 255.0f;
  }

  // A pixel on the outline tells from its coverage how far off the outline is, and from its neighbours' in which way.
  std::vector<Way> ways(covered.size());
  for (int y = spread; y < spread + height; ++y) {
    for (int x = spread; x < spread + width; ++x) {
      const float* at = &covered[y * stride + x];
      if (*at == 0 || (*at == 1 && at[-1] * at[1] * at[-stride] * at[stride] > 0)) continue;
      const float dx = 2 * (at[1] - at[-1]) + at[1 - stride] - at[-1 - stride] + at[1 + stride] - at[stride - 1];
      const float dy =
          2 * (at[stride] - at[-stride]) + at[stride - 1] - at[-1 - stride] + at[1 + stride] - at[1 - stride];
      const float length = std::hypot(dx, dy);
      if (length == 0) continue;
      const float distance = 0.5f - *at;
      ways[y * stride + x] = {dx / length * distance, dy / length * distance, distance * distance};
    }
  }
  Sweep(ways.data(), stride, field.height, 1);
  Sweep(ways.data(), stride, field.height, -1);

  field.pixels.resize(covered.size());
  for (std::size_t i = 0; i < covered.size(); ++i) {
    const float depth = std::sqrt(ways[i].squared) * (covered[i] > 0.5f ? 1 : -1);
    // A half added in double precision rounds as lround does, without a call for every pixel.
    field.pixels[i] = static_cast<std::uint8_t>(std::clamp(0.5f + depth / (2 * spread), 0.0f, 1.0f) * 255 + 0.5);
  }
  return field;
}

}  // namespace kest
