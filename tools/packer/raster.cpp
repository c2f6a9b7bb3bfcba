/*
 * Works on 8-bit RGBA pictures whose stored colours are not multiplied by alpha. Scaling and
 * blending need premultiplied values, so they compute in floats and come back through
 * StoreUnmultiplied. DrawEmoji and DrawCaption share one path: HarfBuzz shapes the text into glyph
 * ids, FreeType renders each glyph into a bitmap of its own, and DrawOver places it on a blank
 * canvas. EncodePng turns a finished picture into bytes with libpng.
 */
#include "packer/raster.h"

#include <ft2build.h>
#include <hb-ft.h>
#include <png.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

#include FT_FREETYPE_H

namespace kest::packer {
namespace {

constexpr int kChannels = Bitmap::kBytesPerPixel;
constexpr int kAlpha = 3;
constexpr int kSubpixels = 64;
constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr const char* kCaptionFont = "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf";

// Adding a half makes the truncating cast round to nearest. The clamp has to come before the cast,
// because converting a float outside the byte's range is undefined.
std::uint8_t ToByte(float value) { return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)); }

// Scales the rows of a picture with a triangle filter and writes them as columns, so two calls scale both ways.
std::vector<float> ScaleRowsAndTurn(const std::vector<float>& source, int width, int height, int newWidth) {
  // The result is `height` wide and `newWidth` high: the pixel for column x and row y lands at x *
  // height + y.
  std::vector<float> turned(static_cast<std::size_t>(newWidth) * height * kChannels);
  const float step = static_cast<float>(width) / newWidth;
  // When shrinking, the filter widens with the step so that no source pixel is skipped; 100 to 25
  // pixels gives a radius of 4. When enlarging it stays at 1, which is plain linear interpolation.
  const float radius = std::max(step, 1.0f);
  for (int x = 0; x < newWidth; ++x) {
    // Pixel centres lie at half coordinates. Going from 4 to 2 pixels, step is 2 and x = 0 has its
    // centre at 0.5, so taps 0, 1 and 2 weigh 1.5, 1.5 and 0.5 before the division by their total,
    // 3.5.
    const float centre = (x + 0.5f) * step - 0.5f;
    const int first = std::max(0, static_cast<int>(std::ceil(centre - radius)));
    const int last = std::min(width - 1, static_cast<int>(centre + radius));
    // Taps beyond the border are dropped, so the weights are divided by the sum of those that
    // remain. Without that, the edges would fade towards clear.
    float total = 0;
    for (int tap = first; tap <= last; ++tap) total += radius - std::abs(tap - centre);
    for (int tap = first; tap <= last; ++tap) {
      const float weight = (radius - std::abs(tap - centre)) / total;
      for (int y = 0; y < height; ++y) {
        for (int c = 0; c < kChannels; ++c) {
          turned[(x * height + y) * kChannels + c] += weight * source[(y * width + tap) * kChannels + c];
        }
      }
    }
  }
  return turned;
}

// All four inputs run from 0 to 255. A colour of 64 under alpha 128 is stored as 64 * 255 / 128,
// rounded to 128. A clear pixel is stored as zeros, which also avoids dividing by zero.
void StoreUnmultiplied(std::uint8_t* pixel, const std::array<float, kChannels>& premultiplied) {
  const float alpha = premultiplied[kAlpha];
  for (int c = 0; c < kAlpha; ++c) pixel[c] = alpha > 0 ? ToByte(premultiplied[c] * 255 / alpha) : 0;
  pixel[kAlpha] = ToByte(alpha);
}

class Typeface {
 public:
  // A font of ready-made pictures has one size, and takes 0.
  Typeface(const char* file, int pixelSize) {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    // Handed over before the font is opened: if the constructor throws below, the members already
    // built are still destroyed, and the library is released.
    library_.reset(library);
    if (FT_New_Face(library, file, 0, &face_) != 0) throw std::runtime_error(std::string("cannot read ") + file);
    pixelSize > 0 ? FT_Set_Pixel_Sizes(face_, 0, pixelSize) : FT_Select_Size(face_, 0);
  }

  struct Glyph {
    // The glyph's index in the font, not a character code. 0 stands for a character that the font
    // lacks.
    unsigned id;
    // In 1/64 of a pixel.
    int advance;
  };

  std::vector<Glyph> Shape(std::string_view text) const {
    const std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> font(hb_ft_font_create(face_, nullptr),
                                                                      hb_font_destroy);
    const std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), hb_buffer_destroy);
    hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0, -1);
    hb_buffer_guess_segment_properties(buffer.get());
    // Drops invisible characters such as variation selectors from the result, so an emoji followed
    // by one still counts as a single glyph in DrawEmoji.
    hb_buffer_set_flags(buffer.get(), HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
    hb_shape(font.get(), buffer.get(), nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
    std::vector<Glyph> glyphs;
    // After shaping, `codepoint` holds the glyph's index.
    for (unsigned i = 0; i < count; ++i) glyphs.push_back({infos[i].codepoint, positions[i].x_advance});
    return glyphs;
  }

  // Letters come out white.
  Bitmap Draw(unsigned glyph) const {
    // Each load overwrites the face's one glyph slot. The pixels are therefore copied out, and
    // Left and Top must be read before the next Draw. A glyph that fails to load gives an empty
    // bitmap.
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_COLOR | FT_LOAD_RENDER) != 0) return {};
    const FT_Bitmap& drawn = face_->glyph->bitmap;
    Bitmap bitmap = BlankBitmap(drawn.width, drawn.rows);
    std::uint8_t* pixel = bitmap.pixels.data();
    for (int y = 0; y < bitmap.height; ++y) {
      // Rows may be padded, so they are `pitch` bytes apart and not the width times the pixel
      // size.
      const std::uint8_t* row = drawn.buffer + y * drawn.pitch;
      for (int x = 0; x < bitmap.width; ++x, pixel += kChannels) {
        const bool coloured = drawn.pixel_mode == FT_PIXEL_MODE_BGRA;
        // Colour glyphs come as premultiplied BGRA, hence the order 2, 1, 0 below. Other glyphs
        // have one coverage byte, used for all four channels: a coverage of 128 reads as
        // premultiplied white and is stored as 255, 255, 255 with alpha 128.
        const auto channel = [&](int c) -> float { return coloured ? row[x * kChannels + c] : row[x]; };
        StoreUnmultiplied(pixel, {channel(2), channel(1), channel(0), channel(kAlpha)});
      }
    }
    return bitmap;
  }

  // Of the glyph drawn last, from the pen to its top left corner.
  int Left() const { return face_->glyph->bitmap_left; }
  int Top() const { return face_->glyph->bitmap_top; }

 private:
  std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> library_{nullptr, FT_Done_FreeType};
  FT_Face face_ = nullptr;  // The library owns it.
};

}  // namespace

// The vector fills itself with zeros, so each pixel starts black and fully clear.
Bitmap BlankBitmap(int width, int height) {
  return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * kChannels)};
}

Bitmap Resized(const Bitmap& source, int width, int height) {
  if (width == source.width && height == source.height) return source;

  // Premultiplied, so that the colour of clear pixels does not leak into edges.
  std::vector<float> values(source.pixels.begin(), source.pixels.end());
  for (std::size_t i = 0; i < values.size(); i += kChannels) {
    for (int c = 0; c < kAlpha; ++c) values[i + c] *= values[i + kAlpha] / 255;
  }
  // Each call scales one side and swaps the axes. From 100x50 to 20x10, the first gives a picture
  // 50 wide and 20 high, the second one 20 wide and 10 high, upright again.
  values = ScaleRowsAndTurn(values, source.width, source.height, width);
  values = ScaleRowsAndTurn(values, source.height, width, height);

  Bitmap result = BlankBitmap(width, height);
  for (std::size_t i = 0; i < values.size(); i += kChannels) {
    StoreUnmultiplied(&result.pixels[i], {values[i], values[i + 1], values[i + 2], values[i + kAlpha]});
  }
  return result;
}

void DrawOver(Bitmap& canvas, const Bitmap& layer, int x, int y) {
  // The bounds are in layer rows. With a canvas 10 high and a layer 8 high, y = -3 draws rows 3 to
  // 7 and y = 6 draws rows 0 to 3. A layer wholly outside leaves the loop empty.
  for (int row = std::max(0, -y); row < std::min(layer.height, canvas.height - y); ++row) {
    for (int column = std::max(0, -x); column < std::min(layer.width, canvas.width - x); ++column) {
      const std::uint8_t* above = &layer.pixels[(row * layer.width + column) * kChannels];
      if (above[kAlpha] == 0) continue;
      std::uint8_t* below = &canvas.pixels[((row + y) * canvas.width + column + x) * kChannels];
      const float cover = above[kAlpha] / 255.0f;
      // The share of the lower pixel that still shows. A half-covering layer over an opaque pixel
      // gives 0.5 and 0.5, so the colours average and the alpha stays full.
      const float through = below[kAlpha] / 255.0f * (1 - cover);
      const auto mix = [&](int c) { return above[c] * cover + below[c] * through; };
      StoreUnmultiplied(below, {mix(0), mix(1), mix(2), 255 * (cover + through)});
    }
  }
}

void FlipSideways(Bitmap& bitmap) {
  for (int y = 0; y < bitmap.height; ++y) {
    std::uint8_t* left = &bitmap.pixels[y * bitmap.width * kChannels];
    // The two pointers close in from both ends; in a row of odd width the middle pixel stays where
    // it is.
    for (std::uint8_t* right = left + (bitmap.width - 1) * kChannels; left < right; right -= kChannels) {
      std::swap_ranges(left, left + kChannels, right);
      left += kChannels;
    }
  }
}

void Recolour(Bitmap& bitmap, const Recolouring& how) {
  if (how.hueDegrees == 0 && how.saturation == 1 && how.tint == kWhite) return;

  // The hue turns about the grey axis of the colour cube.
  const float cos = std::cos(how.hueDegrees * kRadiansPerDegree);
  const float sin = std::sin(how.hueDegrees * kRadiansPerDegree) * std::numbers::inv_sqrt3_v<float>;
  const std::array<float, kChannels> tint{how.tint.r, how.tint.g, how.tint.b, how.tint.a};
  for (std::size_t i = 0; i < bitmap.pixels.size(); i += kChannels) {
    std::uint8_t* pixel = &bitmap.pixels[i];
    // A copy, because each output channel needs all three old values while `pixel` is being
    // overwritten.
    const std::array<int, 3> rgb{pixel[0], pixel[1], pixel[2]};
    const float mean = (rgb[0] + rgb[1] + rgb[2]) / 3.0f;
    const float grey = 0.3f * rgb[0] + 0.59f * rgb[1] + 0.11f * rgb[2];
    for (int c = 0; c < kAlpha; ++c) {
      // Turning by 120 degrees makes cos -0.5 and sin 0.5, so pure red (255, 0, 0), whose mean is
      // 85, becomes (0, 255, 0). Other angles can leave the byte range, and ToByte clamps them.
      const float turned = mean + (rgb[c] - mean) * cos + (rgb[(c + 2) % 3] - rgb[(c + 1) % 3]) * sin;
      pixel[c] = ToByte(Lerp(grey, turned, how.saturation) * tint[c]);
    }
    pixel[kAlpha] = ToByte(pixel[kAlpha] * tint[kAlpha]);
  }
}

Bitmap DrawEmoji(std::string_view emoji) {
  // Opened on the first call and kept for the rest of the run.
  static const Typeface font(kEmojiFont, 0);
  const auto glyphs = font.Shape(emoji);
  // A sequence that the font cannot join into one picture shapes to several glyphs and is refused,
  // as is a missing glyph.
  if (glyphs.size() != 1 || glyphs[0].id == 0) return {};
  const Bitmap glyph = font.Draw(glyphs[0].id);
  // The shorter side decides, so the longer one is cropped evenly: a glyph of 136x128 is drawn at
  // x = -4 and loses four columns on each side.
  const int side = std::min(glyph.width, glyph.height);
  Bitmap square = BlankBitmap(side, side);
  DrawOver(square, glyph, (side - glyph.width) / 2, (side - glyph.height) / 2);
  return square;
}

Bitmap DrawCaption(std::string_view text, int pixelSize) {
  const Typeface font(kCaptionFont, pixelSize);
  const auto glyphs = font.Shape(text);
  int width = 0;
  for (const auto& glyph : glyphs) width += glyph.advance;

  // The two extra columns make room for the fraction lost in the division. The baseline lies
  // `pixelSize` rows down, which leaves half that height for descenders: at size 24 the picture
  // has 36 rows, 12 of them below the baseline.
  Bitmap caption = BlankBitmap(width / kSubpixels + 2, pixelSize * 3 / 2);
  int pen = 0;
  for (const auto& glyph : glyphs) {
    const Bitmap letter = font.Draw(glyph.id);
    DrawOver(caption, letter, pen / kSubpixels + font.Left(), pixelSize - font.Top());
    // The pen keeps its fractions, so rounding does not build up: two advances of 100 put it at
    // 200 / 64 = 3 pixels, where rounding each one down would give 2.
    pen += glyph.advance;
  }
  return caption;
}

std::string EncodePng(const Bitmap& bitmap) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = bitmap.width;
  image.height = bitmap.height;
  image.format = PNG_FORMAT_RGBA;
  image.flags = PNG_IMAGE_FLAG_FAST;
  // An upper bound for the encoded size, so one write is enough. The write then sets `size` to the
  // bytes used, and the rest is cut off.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::string png(size, '\0');
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, bitmap.pixels.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode a picture: ") + image.message);
  }
  return png.substr(0, size);
}

}  // namespace kest::packer
