#include "engine/render/distance_field.h"

namespace kest {
namespace {

constexpr float kFar = 1e3f;

// For each pixel, the way to the nearest point of the outline found so far. Each part has a plane of its own, so that
// the work on a whole row vectorises.
struct Ways {
  explicit Ways(std::size_t size) : x(size, kFar), y(size, kFar), squared(size, 2 * kFar * kFar) {}

  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> squared;
};

// Takes the neighbour's way, one step longer, where it is shorter.
inline void Offer(float& x, float& y, float& squared, float neighbourX, float neighbourY) {
  const float length = neighbourX * neighbourX + neighbourY * neighbourY;
  if (length < squared) {
    x = neighbourX;
    y = neighbourY;
    squared = length;
  }
}

// Hands each pixel's way on to its neighbours: down the picture when `step` is 1, up it when -1. A pixel takes the
// shortest of its own, its left neighbour's and those of the three pixels before it, the first of them on a tie, and
// then its right neighbour's.
void Sweep(Ways& ways, int width, int height, int step) {
  const auto dy = static_cast<float>(-step);
  std::vector<float> fromBeforeX(width), fromBeforeY(width), fromBeforeSquared(width);
  for (int row = step > 0 ? 1 : height - 2; row > 0 && row < height - 1; row += step) {
    float* x = &ways.x[row * width];
    float* y = &ways.y[row * width];
    float* squared = &ways.squared[row * width];
    const float* beforeX = x - step * width;
    const float* beforeY = y - step * width;
    // The row before is settled, so what it offers can be worked out for the whole row at once.
    for (int i = 1; i < width - 1; ++i) {
      float bestX = beforeX[i - 1] - 1;
      float bestY = beforeY[i - 1] + dy;
      float best = bestX * bestX + bestY * bestY;
      const float upX = beforeX[i];
      const float upY = beforeY[i] + dy;
      const float up = upX * upX + upY * upY;
      bestX = up < best ? upX : bestX;
      bestY = up < best ? upY : bestY;
      best = up < best ? up : best;
      const float rightX = beforeX[i + 1] + 1;
      const float rightY = beforeY[i + 1] + dy;
      const float right = rightX * rightX + rightY * rightY;
      fromBeforeX[i] = right < best ? rightX : bestX;
      fromBeforeY[i] = right < best ? rightY : bestY;
      fromBeforeSquared[i] = right < best ? right : best;
    }
    for (int i = 1; i < width - 1; ++i) {
      Offer(x[i], y[i], squared[i], x[i - 1] - 1, y[i - 1]);
      if (fromBeforeSquared[i] < squared[i]) {
        x[i] = fromBeforeX[i];
        y[i] = fromBeforeY[i];
        squared[i] = fromBeforeSquared[i];
      }
    }
    for (int i = width - 2; i > 0; --i) Offer(x[i], y[i], squared[i], x[i + 1] + 1, y[i + 1]);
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
  Ways ways(covered.size());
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
      ways.x[y * stride + x] = dx / length * distance;
      ways.y[y * stride + x] = dy / length * distance;
      ways.squared[y * stride + x] = distance * distance;
    }
  }
  Sweep(ways, stride, field.height, 1);
  Sweep(ways, stride, field.height, -1);

  field.pixels.resize(covered.size());
  for (std::size_t i = 0; i < covered.size(); ++i) {
    const float depth = std::sqrt(ways.squared[i]) * (covered[i] > 0.5f ? 1 : -1);
    // A half added in double precision rounds as lround does, without a call for every pixel.
    field.pixels[i] = static_cast<std::uint8_t>(std::clamp(0.5f + depth / (2 * spread), 0.0f, 1.0f) * 255 + 0.5);
  }
  return field;
}

}  // namespace kest
