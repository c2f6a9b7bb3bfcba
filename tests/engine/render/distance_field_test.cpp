/*
 * Checks how DistanceField::FromCoverage turns 8-bit coverage into distances, by comparing one
 * middle row with levels computed from depths in pixels. Level states the expected mapping, and
 * Row widens the bytes to int so that they compare and print as numbers.
 */
#include "engine/render/distance_field.h"

#include <gmock/gmock.h>

namespace kest {
namespace {

constexpr int kSpread = 4;

// A pixel whose centre lies `depth` pixels inside the outline, or outside when negative.
int Level(float depth) { return static_cast<int>(std::lround((0.5f + depth / (2 * kSpread)) * 255)); }

// The row y counts from the top of the field, padding included, and must be below its height.
std::vector<int> Row(const DistanceField& field, int y) {
  const auto start = field.pixels.begin() + y * field.width;
  return {start, start + field.width};
}

TEST(DistanceFieldTest, FallsOffEvenlyOnBothSidesOfAnEdge) {
  constexpr int kSide = 8;
  const std::vector<std::uint8_t> square(kSide * kSide, 255);
  const DistanceField field = DistanceField::FromCoverage(square.data(), kSide, kSide, kSide, kSpread);
  ASSERT_EQ(field.width, kSide + 2 * kSpread);
  ASSERT_EQ(field.height, kSide + 2 * kSpread);

  // The outermost ring is never reached, and the middle is the full spread away.
  const std::vector<int> expected{
      0,           Level(-2.5f), Level(-1.5f), Level(-0.5f), Level(0.5f),  Level(1.5f),  Level(2.5f),  Level(3.5f),
      Level(3.5f), Level(2.5f),  Level(1.5f),  Level(0.5f),  Level(-0.5f), Level(-1.5f), Level(-2.5f), 0};
  // Index 4 is the first covered pixel, its centre 0.5 inside: (0.5 + 0.5 / 8) x 255 gives 143. In
  // this row the upper and lower edges are no nearer than the side ones.
  EXPECT_EQ(Row(field, field.height / 2), expected);
  EXPECT_EQ(Row(field, 0), std::vector<int>(field.width, 0));
}

TEST(DistanceFieldTest, AHalfCoveredPixelIsOnTheOutline) {
  constexpr int kSide = 4;
  std::vector<std::uint8_t> coverage(kSide * kSide, 255);
  for (int y = 0; y < kSide; ++y) coverage[y * kSide + kSide - 1] = 128;
  const DistanceField field = DistanceField::FromCoverage(coverage.data(), kSide, kSide, kSide, kSpread);
  const std::vector<int> row = Row(field, field.height / 2);
  // Coverage of 128 puts the outline through the pixel's centre, so depth counts from there: 0
  // gives 128, then -1 gives 96 and -2 gives 64.
  EXPECT_EQ(row[kSpread + kSide - 1], 128);
  EXPECT_EQ(row[kSpread + kSide], Level(-1));
  EXPECT_EQ(row[kSpread + kSide + 1], Level(-2));
}

}  // namespace
}  // namespace kest
