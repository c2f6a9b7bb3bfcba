#include "engine/render/bitmap.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/base/errors.h"
#include "engine/render/svg_raster.h"
#include "engine/render/svg_reader.h"

namespace kest {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

enum class Format { kPng, kJpeg, kSvg };

struct Header {
  Format format;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::uint32_t kPngHeaderLength = 13;
// A chunk's length, type and checksum.
constexpr std::size_t kPngChunkFrame = 12;
constexpr std::uint32_t kLargestPngChunk = 0x7fffffff;
constexpr std::uint32_t kLargestSide = 16384;
// Four bytes a pixel: 64 MB, however few bytes asked for it.
constexpr std::uint64_t kLargestPixels = 4096 * 4096;
// An SVG is drawn here, not only decoded: a quarter of that, which is four times the largest the game draws.
constexpr std::uint64_t kLargestSvgPixels = 2048 * 2048;

std::uint32_t ReadBigEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (const unsigned char byte : bytes) value = value << 8 | byte;
  return value;
}

// The size from IHDR, once every chunk has been seen to lie within the bytes up to IEND: a length that runs past the
// end sends the decoder reading what is not there.
std::optional<Header> ReadPng(std::string_view bytes) {
  std::size_t at = kPngSignature.size();
  if (bytes.size() < at + kPngChunkFrame + kPngHeaderLength) return std::nullopt;
  if (ReadBigEndian(bytes.substr(at, 4)) != kPngHeaderLength || bytes.substr(at + 4, 4) != "IHDR") return std::nullopt;
  const Header header{Format::kPng, ReadBigEndian(bytes.substr(at + 8, 4)), ReadBigEndian(bytes.substr(at + 12, 4))};
  bool hasData = false;
  while (bytes.size() - at >= kPngChunkFrame) {
    const std::uint32_t length = ReadBigEndian(bytes.substr(at, 4));
    const std::string_view type = bytes.substr(at + 4, 4);
    if (length > kLargestPngChunk || length > bytes.size() - at - kPngChunkFrame) return std::nullopt;
    if (type == "IEND") return hasData ? std::optional(header) : std::nullopt;
    hasData |= type == "IDAT";
    at += kPngChunkFrame + length;
  }
  return std::nullopt;
}

bool IsJpegFrame(unsigned char marker) {
  // SOF0 to SOF15, but for DHT, JPG and DAC, which share the range.
  return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Each scan of a progressive picture is a pass over all of its pixels; a few bytes ask for one. Ten make a fine one.
constexpr std::size_t kMostJpegScans = 64;

// Coded data stuffs a zero after each 0xff, so any 0xff 0xda is a scan's start.
std::size_t JpegScans(std::string_view bytes) {
  std::size_t scans = 0;
  for (std::size_t at = bytes.find("\xff\xda"); at != std::string_view::npos; at = bytes.find("\xff\xda", at + 2)) {
    ++scans;
  }
  return scans;
}

// The size from the first frame header, walking the segments before it; none when a scan or the end comes first.
std::optional<Header> ReadJpeg(std::string_view bytes) {
  constexpr unsigned char kStartOfScan = 0xda;
  if (!bytes.starts_with("\xff\xd8") || JpegScans(bytes) > kMostJpegScans) return std::nullopt;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) != 0xff) return std::nullopt;
    const auto marker = static_cast<unsigned char>(bytes[at + 1]);
    if (marker == 0xff) {
      ++at;  // a fill byte
      continue;
    }
    if (marker == kStartOfScan || marker == 0xd9) return std::nullopt;
    const std::uint32_t length = ReadBigEndian(bytes.substr(at + 2, 2));
    if (length < 2 || at + 2 + length > bytes.size()) return std::nullopt;
    if (IsJpegFrame(marker)) {
      if (length < 7) return std::nullopt;
      return Header{Format::kJpeg, ReadBigEndian(bytes.substr(at + 7, 2)), ReadBigEndian(bytes.substr(at + 5, 2))};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

// What is wrong with a header's size, if anything.
std::optional<std::string> SizeFault(const Header& header) {
  if (std::min(header.width, header.height) == 0) return "a picture of no pixels";
  if (std::max(header.width, header.height) > kLargestSide) {
    return fmt::format("a picture of {} x {}, past {} pixels a side", header.width, header.height, kLargestSide);
  }
  if (std::uint64_t{header.width} * header.height > kLargestPixels) {
    return fmt::format("a picture of {} x {}, past {} pixels in all", header.width, header.height, kLargestPixels);
  }
  return std::nullopt;
}

bool IsPng(std::string_view bytes) { return bytes.starts_with(kPngSignature); }
bool IsJpeg(std::string_view bytes) { return bytes.starts_with("\xff\xd8"); }

// The format and size of a PNG or JPEG, read before any decoding; nothing for a size past the limits.
std::optional<Header> ReadHeader(std::string_view bytes) {
  std::optional<Header> header = IsPng(bytes) ? ReadPng(bytes) : IsJpeg(bytes) ? ReadJpeg(bytes) : std::nullopt;
  if (!header || SizeFault(*header)) return std::nullopt;
  return header;
}

// Memory that reads as zeros past its end, though it says it has no more. The PNG reader takes no notice of a short
// read and would go on with what its buffer held before; zeros make it fail at the next chunk.
struct Source {
  std::string_view bytes;
  std::size_t at = 0;
};

std::size_t ReadSource(SDL_RWops* stream, void* into, std::size_t size, std::size_t count) {
  auto& source = *static_cast<Source*>(stream->hidden.unknown.data1);
  const std::size_t asked = size * count;
  const std::size_t given = std::min(asked, source.bytes.size() - source.at);
  std::memcpy(into, source.bytes.data() + source.at, given);
  std::memset(static_cast<char*>(into) + given, 0, asked - given);
  source.at += given;
  return size == 0 ? 0 : given / size;
}

Sint64 SeekSource(SDL_RWops* stream, Sint64 offset, int whence) {
  auto& source = *static_cast<Source*>(stream->hidden.unknown.data1);
  const Sint64 from = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? Sint64(source.at)
                                              : Sint64(source.bytes.size());
  const Sint64 to = from + offset;
  if (to < 0) return SDL_SetError("a seek before the start");
  source.at = std::min<std::size_t>(to, source.bytes.size());
  return Sint64(source.at);
}

Sint64 SizeOfSource(SDL_RWops* stream) {
  return Sint64(static_cast<Source*>(stream->hidden.unknown.data1)->bytes.size());
}

Surface Load(const Header& header, std::string_view bytes) {
  Source source{bytes};
  SDL_RWops stream{};
  stream.size = SizeOfSource;
  stream.seek = SeekSource;
  stream.read = ReadSource;
  stream.write = [](SDL_RWops*, const void*, std::size_t, std::size_t) -> std::size_t { return 0; };
  stream.close = [](SDL_RWops*) { return 0; };
  stream.type = SDL_RWOPS_UNKNOWN;
  stream.hidden.unknown.data1 = &source;
  // Each format's own reader: the general one would take any of a dozen more.
  switch (header.format) {
    case Format::kPng: return {IMG_LoadPNG_RW(&stream), SDL_FreeSurface};
    case Format::kJpeg: return {IMG_LoadJPG_RW(&stream), SDL_FreeSurface};
    case Format::kSvg: break;
  }
  return {nullptr, SDL_FreeSurface};
}

// The size it would be drawn at, from the one reading that draws it. Throws for a size past the limits.
Header SvgHeader(const svg::Picture& picture) {
  const Vec2 size = picture.size;
  if (!(size.x >= 1 && size.y >= 1 && std::max(size.x, size.y) <= kLargestSide)) {
    throw std::runtime_error(
        fmt::format("an SVG of {} x {}, not between 1 and {} pixels a side", size.x, size.y, kLargestSide));
  }
  const Header header{Format::kSvg, static_cast<std::uint32_t>(size.x), static_cast<std::uint32_t>(size.y)};
  if (const std::optional<std::string> fault = SizeFault(header)) throw std::runtime_error(*fault);
  if (std::uint64_t{header.width} * header.height > kLargestSvgPixels) {
    throw std::runtime_error(
        fmt::format("an SVG of {} x {}, past {} pixels in all", header.width, header.height, kLargestSvgPixels));
  }
  return header;
}

// An allocation that fails is a refusal like any other, which every caller of these already reports.
template <class Action>
auto WithinMemory(Action&& action) {
  try {
    return action();
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("a picture larger than the memory left for it");
  }
}

Bitmap DecodePngOrJpeg(std::string_view bytes) {
  const std::optional<Header> header = ReadHeader(bytes);
  if (!header) throw std::runtime_error("not a whole PNG or JPEG of a size that can be shown");
  const Surface decoded = Load(*header, bytes);
  if (!decoded) throw std::runtime_error(IMG_GetError());
  if (decoded->w != int(header->width) || decoded->h != int(header->height)) {
    throw std::runtime_error(fmt::format("a picture of {} x {} that says it is {} x {}", decoded->w, decoded->h,
                                         header->width, header->height));
  }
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

}  // namespace

bool IsSvg(std::string_view bytes) { return !IsPng(bytes) && !IsJpeg(bytes); }

// One reading of the text measures the picture, bounds its work and draws it.
SvgDrawing::SvgDrawing(std::string_view text) {
  WithinMemory([&] {
    auto picture = std::make_shared<svg::Picture>(svg::Read(text));
    const Header header = SvgHeader(*picture);
    size_ = Vec2(header.width, header.height);
    svg::Measure(*picture, static_cast<int>(header.width), static_cast<int>(header.height));
    picture_ = std::move(picture);
  });
}

Bitmap SvgDrawing::Draw() const {
  return WithinMemory([&] { return svg::Rasterise(*picture_, static_cast<int>(size_.x), static_cast<int>(size_.y)); });
}

std::size_t SvgDrawing::HeldBytes() const {
  std::size_t bytes = sizeof(svg::Picture) + picture_->shapes.capacity() * sizeof(svg::Shape) +
                      picture_->gradients.capacity() * sizeof(svg::Gradient);
  for (const svg::Shape& shape : picture_->shapes) {
    bytes += shape.path.points.capacity() * sizeof(Vec2) + shape.path.verbs.capacity() * sizeof(svg::Path::Verb);
  }
  for (const svg::Gradient& gradient : picture_->gradients) bytes += gradient.stops.capacity() * sizeof(svg::Stop);
  return bytes;
}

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
  if (IsSvg(bytes)) return SvgDrawing(bytes).Draw();
  return WithinMemory([&] { return DecodePngOrJpeg(bytes); });
}

void ReleaseDecodingState() { SDL_TLSCleanup(); }

Vec2 MeasurePicture(std::string_view bytes) {
  if (IsSvg(bytes)) return SvgDrawing(bytes).Size();
  const std::optional<Header> header = IsPng(bytes) ? ReadPng(bytes) : ReadJpeg(bytes);
  if (!header) throw std::runtime_error("not a whole PNG or JPEG");
  if (const std::optional<std::string> fault = SizeFault(*header)) throw std::runtime_error(*fault);
  return Vec2(header->width, header->height);
}

std::optional<Vec2> PictureSize(std::string_view bytes) {
  try {
    return MeasurePicture(bytes);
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
