#include "engine/render/bitmap.h"

#include <SDL_image.h>
#include <fmt/format.h>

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
