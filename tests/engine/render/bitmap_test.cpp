#include "engine/render/bitmap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kest {
namespace {

Bitmap Paint(int width, int height, const std::vector<Color>& colors) {
  Bitmap bitmap{width, height};
  for (const Color& color : colors) {
    const Bitmap one = Bitmap::Filled(1, 1, color);
    bitmap.pixels.insert(bitmap.pixels.end(), one.pixels.begin(), one.pixels.end());
  }
  return bitmap;
}

TEST(Bitmap, ShrinkingAveragesEachSquareAndDropsAPartOneAtTheEdge) {
  const Color black{0, 0, 0};
  const Color white{1, 1, 1};
  const Color red{1, 0, 0};
  // Two squares of two by two, then a column and a row that make no whole square.
  const Bitmap big = Paint(5, 3,
                           {black, white, red, red, white,  //
                            white, black, red, red, white,  //
                            red, red, red, red, red});
  const Bitmap small = Shrunk(big, 2);
  ASSERT_EQ(small.width, 2);
  ASSERT_EQ(small.height, 1);
  EXPECT_EQ(small.At(0, 0), Color::FromBytes(128, 128, 128));
  EXPECT_EQ(small.At(1, 0), red);

  EXPECT_EQ(Shrunk(big, 1).pixels, big.pixels);
  EXPECT_THROW(Shrunk(big, 0), std::invalid_argument);
}

TEST(Bitmap, TilesGoInReadingOrderCentredInCellsOfTheLargestSize) {
  const Color back{0, 0, 1};
  const Color red{1, 0, 0};
  const Color green{0, 1, 0};
  const Color white{1, 1, 1};
  const std::vector pictures{Bitmap::Filled(4, 4, red), Bitmap::Filled(2, 2, green), Bitmap::Filled(4, 4, white)};
  const Bitmap sheet = Tiled(pictures, 2, 1, back);
  // Two columns of four and three gaps; two rows likewise.
  ASSERT_EQ(sheet.width, 11);
  ASSERT_EQ(sheet.height, 11);
  EXPECT_EQ(sheet.At(0, 0), back);
  EXPECT_EQ(sheet.At(1, 1), red);
  EXPECT_EQ(sheet.At(4, 4), red);
  EXPECT_EQ(sheet.At(5, 1), back);
  EXPECT_EQ(sheet.At(6, 1), back);
  EXPECT_EQ(sheet.At(7, 2), green);
  EXPECT_EQ(sheet.At(8, 3), green);
  EXPECT_EQ(sheet.At(9, 4), back);
  EXPECT_EQ(sheet.At(1, 6), white);
  EXPECT_EQ(sheet.At(7, 7), back);

  EXPECT_EQ(Tiled(pictures, 5, 0, back).width, 12);
  EXPECT_THROW(Tiled(pictures, 0, 1, back), std::invalid_argument);
}

}  // namespace
}  // namespace kest
