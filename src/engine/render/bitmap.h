#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/geometry.h"

namespace kest {

namespace svg {
struct Picture;
}

// Pixels in memory: four bytes each (red, green, blue, alpha), the top row first, not premultiplied.
struct Bitmap {
  static constexpr int kBytesPerPixel = 4;

  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  static Bitmap Filled(int width, int height, Color color);
  // `y` counts from the top. Throws outside the picture.
  Color At(int x, int y) const;
};

// Reads PNG, JPEG or SVG. Throws std::runtime_error for anything else, and before decoding for a picture whose header
// asks for more than 16,384 pixels a side or 4,096 x 4,096 in all, a PNG whose chunks run past its end, a JPEG of
// more than 64 scans, or an SVG that the one reading that draws it finds over a bound of its own (svg_raster.h).
Bitmap DecodePicture(std::string_view bytes);
// The size in pixels, from the header alone (for an SVG, the reading that would draw it). Throws std::runtime_error,
// naming the bound, where DecodePicture would refuse the bytes before decoding.
Vec2 MeasurePicture(std::string_view bytes);
// The same, but nothing where it would throw.
std::optional<Vec2> PictureSize(std::string_view bytes);
// Neither PNG nor JPEG, so read as an SVG.
bool IsSvg(std::string_view bytes);

// An SVG read once: its size, bounded as DecodePicture bounds it, and its pixels, drawn from that same reading each
// time they are asked for.
class SvgDrawing {
 public:
  // Throws std::runtime_error where DecodePicture would refuse the text.
  explicit SvgDrawing(std::string_view text);

  Vec2 Size() const { return size_; }
  Bitmap Draw() const;
  // What the reading holds in memory.
  std::size_t HeldBytes() const;

 private:
  std::shared_ptr<const svg::Picture> picture_;
  Vec2 size_;
};

// On a worker thread once it has decoded: SDL keeps a thread's last error in storage that it frees only when asked.
// Never on the main thread, where that storage also holds the current GL context.
void ReleaseDecodingState();
// Throws std::runtime_error when the file cannot be written.
void SavePng(const Bitmap& bitmap, const std::filesystem::path& file);

// Each side `factor` times smaller, each pixel the average of the square it stands for; a part square at the right or
// bottom edge is dropped. Throws std::invalid_argument for a factor below 1.
Bitmap Shrunk(const Bitmap& bitmap, int factor);
// The pictures in reading order, `columns` to a row, each in a cell as large as the largest picture and centred there,
// with `gap` pixels between the cells and round them.
Bitmap Tiled(std::span<const Bitmap> pictures, int columns, int gap, Color background);

}  // namespace kest
