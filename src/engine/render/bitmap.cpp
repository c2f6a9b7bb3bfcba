#include "engine/render/bitmap.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "engine/base/errors.h"

namespace kest {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

constexpr std::string_view kPngStart{"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16};
constexpr std::uint32_t kLargestSide = 16384;

std::uint32_t ReadBigEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (const unsigned char byte : bytes) value = value << 8 | byte;
  return value;
}

}  // namespace

Bitmap Bitmap::Filled(int width, int height, Color color) {
  Bitmap bitmap{width, height};
  bitmap.pixels.resize(std::size_t{kBytesPerPixel} * width * height);
  const std::array channels{color.r, color.g, color.b, color.a};
  for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
    bitmap.pixels[i] = std::lround(Clamp01(channels[i % kBytesPerPixel]) * 255);
  }
  return bitmap;
}

Color Bitmap::At(int x, int y) const {
  if (x < 0 || x >= width) ThrowOutOfRange(x, width);
  if (y < 0 || y >= height) ThrowOutOfRange(y, height);
  const std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * kBytesPerPixel];
  return Color::FromBytes(pixel[0], pixel[1], pixel[2], pixel[3]);
}

Bitmap DecodePicture(std::string_view bytes) {
  const Surface decoded(IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1),
                        SDL_FreeSurface);
  if (!decoded) throw std::runtime_error(IMG_GetError());
  const Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  if (!rgba) throw std::runtime_error(SDL_GetError());

  Bitmap bitmap{rgba->w, rgba->h};
  const std::size_t rowBytes = std::size_t{Bitmap::kBytesPerPixel} * bitmap.width;
  bitmap.pixels.resize(rowBytes * bitmap.height);
  for (std::size_t y = 0; y < bitmap.height; ++y) {
    std::memcpy(&bitmap.pixels[y * rowBytes], static_cast<const char*>(rgba->pixels) + y * rgba->pitch, rowBytes);
  }
  return bitmap;
}

void ReleaseDecodingState() { SDL_TLSCleanup(); }

std::optional<Vec2> PictureSize(std::string_view bytes) {
  if (bytes.starts_with(kPngStart) && bytes.size() >= kPngStart.size() + 8) {
    const std::uint32_t width = ReadBigEndian(bytes.substr(kPngStart.size(), 4));
    const std::uint32_t height = ReadBigEndian(bytes.substr(kPngStart.size() + 4, 4));
    if (std::min(width, height) == 0 || std::max(width, height) > kLargestSide) return std::nullopt;
    return Vec2(width, height);
  }
  try {
    const Bitmap bitmap = DecodePicture(bytes);
    return Vec2(bitmap.width, bitmap.height);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

Bitmap Shrunk(const Bitmap& bitmap, int factor) {
  if (factor < 1) throw std::invalid_argument(fmt::format("cannot shrink a picture by {}", factor));
  Bitmap small{bitmap.width / factor, bitmap.height / factor};
  small.pixels.resize(std::size_t{Bitmap::kBytesPerPixel} * small.width * small.height);
  const int square = factor * factor;
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) {
      std::array<int, Bitmap::kBytesPerPixel> sums{};
      for (int dy = 0; dy < factor; ++dy) {
        const std::uint8_t* row =
            &bitmap.pixels[(static_cast<std::size_t>(y * factor + dy) * bitmap.width + x * factor) *
                           Bitmap::kBytesPerPixel];
        for (int i = 0; i < factor * Bitmap::kBytesPerPixel; ++i) sums[i % Bitmap::kBytesPerPixel] += row[i];
      }
      std::uint8_t* pixel = &small.pixels[(static_cast<std::size_t>(y) * small.width + x) * Bitmap::kBytesPerPixel];
      for (int c = 0; c < Bitmap::kBytesPerPixel; ++c) pixel[c] = (sums[c] + square / 2) / square;
    }
  }
  return small;
}

Bitmap Tiled(std::span<const Bitmap> pictures, int columns, int gap, Color background) {
  if (columns < 1) throw std::invalid_argument(fmt::format("cannot tile in {} columns", columns));
  int cellWidth = 0;
  int cellHeight = 0;
  for (const Bitmap& picture : pictures) {
    cellWidth = std::max(cellWidth, picture.width);
    cellHeight = std::max(cellHeight, picture.height);
  }
  const int count = static_cast<int>(pictures.size());
  const int shownColumns = std::min(columns, count);
  const int rows = (count + columns - 1) / columns;
  Bitmap sheet = Bitmap::Filled(shownColumns * (cellWidth + gap) + gap, rows * (cellHeight + gap) + gap, background);
  const std::size_t sheetRowBytes = std::size_t{Bitmap::kBytesPerPixel} * sheet.width;
  for (int i = 0; i < count; ++i) {
    const Bitmap& picture = pictures[i];
    const int left = gap + i % columns * (cellWidth + gap) + (cellWidth - picture.width) / 2;
    const int top = gap + i / columns * (cellHeight + gap) + (cellHeight - picture.height) / 2;
    const std::size_t rowBytes = std::size_t{Bitmap::kBytesPerPixel} * picture.width;
    for (int y = 0; y < picture.height; ++y) {
      std::memcpy(&sheet.pixels[(top + y) * sheetRowBytes + std::size_t{Bitmap::kBytesPerPixel} * left],
                  &picture.pixels[y * rowBytes], rowBytes);
    }
  }
  return sheet;
}

void SavePng(const Bitmap& bitmap, const std::filesystem::path& file) {
  // SDL only reads the pixels.
  const Surface surface(
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                                         32, bitmap.width * Bitmap::kBytesPerPixel, SDL_PIXELFORMAT_RGBA32),
      SDL_FreeSurface);
  if (!surface || IMG_SavePNG(surface.get(), file.c_str()) != 0) {
    throw std::runtime_error(fmt::format("Cannot write {}: {}", file.string(), IMG_GetError()));
  }
}

}  // namespace kest
