/*
 * Checks the shrinking and tiling of bitmaps, and the reading of picture files held in memory. The
 * first two tests work on tiny pictures from Paint or Bitmap::Filled, so that single pixels can be
 * compared with values worked out by hand. The last two hold PictureSize and DecodePicture to the
 * same verdict: for good bytes the size from the header equals the decoded one, and for refused
 * bytes the first gives nullopt where the second throws.
 */
#include "engine/render/bitmap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/io/crypto.h"
#include "packer/raster.h"
#include "support/damaged_pictures.h"

namespace kest {
namespace {

// Takes colours row by row from the top left. Nothing checks their number, so a caller must pass
// exactly width times height. Each goes through a 1x1 Filled bitmap, which leaves the byte layout
// of a pixel to Bitmap.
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
  // Two black and two white pixels average to 0.5, or 127.5 of 255, which is expected to round up
  // to 128.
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
  // The second cell starts at x = 6, and a picture of 2 in a cell of 4 is inset by 1, so green
  // covers x 7 to 8 and y 2 to 3.
  EXPECT_EQ(sheet.At(7, 2), green);
  EXPECT_EQ(sheet.At(8, 3), green);
  EXPECT_EQ(sheet.At(9, 4), back);
  EXPECT_EQ(sheet.At(1, 6), white);
  EXPECT_EQ(sheet.At(7, 7), back);

  // Five columns are asked for but three pictures fill only three, so the width is 3 x 4 with no
  // gaps.
  EXPECT_EQ(Tiled(pictures, 5, 0, back).width, 12);
  EXPECT_THROW(Tiled(pictures, 0, 1, back), std::invalid_argument);
}

TEST(Bitmap, ReadsTheSizeOfEachFormatFromItsHeaderAsItDecodes) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="0.5in"><rect width="9" height="5"/></svg>)";
  const std::string boxed = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 7 4"/>)";
  for (const auto& [bytes, size] : {std::pair{packer::EncodePng(Bitmap::Filled(5, 3, kWhite)), Vec2(5, 3)},
                                    {test::SmallJpeg(), Vec2(6, 3)},
                                    {svg, Vec2(9, 48)},
                                    {boxed, Vec2(7, 4)}}) {
    EXPECT_EQ(PictureSize(bytes), size) << bytes.substr(0, 8);
    const Bitmap decoded = DecodePicture(bytes);
    EXPECT_EQ(Vec2(decoded.width, decoded.height), size) << bytes.substr(0, 8);
  }
}

// Each is refused from its header, before a decoder can read past its end or ask for the memory it names.
TEST(Bitmap, RefusesWhatItCannotBoundBeforeDecoding) {
  const std::string png = packer::EncodePng(Bitmap::Filled(5, 3, kWhite));
  const std::string jpeg = test::SmallJpeg();
  // A PNG stores its height in bytes 20 to 23, highest byte first. The replacement needs its
  // explicit length, as a plain literal would end at its first zero byte.
  std::string tall = png;
  tall.replace(20, 4, std::string("\0\x01\0\0", 4));  // 5 x 65,536
  std::string wide = packer::EncodePng(Bitmap::Filled(4097, 1, kWhite));
  wide.replace(20, 4, std::string("\0\0\x10\x01", 4));  // 4,097 x 4,097, with the data of one row
  std::string scans = jpeg;                             // 65 scans, each a pass over every pixel
  for (int i = 0; i < 64; ++i) scans.insert(scans.size() - 2, "\xff\xda");
  std::vector<std::string> refused = test::DamagedPictures();
  // The last 12 bytes of a PNG are its closing chunk; a cut at 40 keeps the 33 bytes of signature
  // and header and breaks off in what follows.
  for (std::string bytes : {png.substr(0, png.size() - 12), png.substr(0, 40), tall, wide, jpeg.substr(0, 150), scans,
                            Base64Decode("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="),
                            std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100%"/>)"),
                            std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="2"/>)")}) {
    refused.push_back(std::move(bytes));
  }
  for (const std::string& bytes : refused) {
    EXPECT_EQ(PictureSize(bytes), std::nullopt) << Base64Encode(bytes.substr(0, 48));
    EXPECT_THROW(DecodePicture(bytes), std::runtime_error) << Base64Encode(bytes.substr(0, 48));
  }
}

}  // namespace
}  // namespace kest
