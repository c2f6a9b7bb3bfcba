/*
 * Packs the art into PNG pages with a text index for each atlas, and into single textures for
 * large pictures. PackArt groups the pictures by top folder and sub-folder, and AddPages handles
 * one sub-folder at a time: it measures the pictures, merges equal ones into cells, has Arrange
 * place these and then writes the pages and index lines. Arrange stores the places in the cells
 * themselves, so the sprite lines can be written only after it. Pictures and pages are both
 * fetched through the cache, by keys made from their content.
 */
#include "packer/atlas.h"

#include <fmt/format.h>

#include <cstring>
#include <tuple>

#include "engine/render/sprite.h"
#include "packer/art.h"
#include "packer/cache.h"

namespace kest::packer {
namespace {

constexpr int kPageSize = 1024;
constexpr int kLargestTexture = 4096;
// In canvas units. Small pictures get two pixels to a unit, since they are often shown enlarged.
constexpr float kLargestSprite = 512;
constexpr float kLargestSharpSprite = 64;
// Edge pixels are repeated this far, and cells start on multiples of it, to keep the mipmaps clean.
constexpr int kMargin = 4;

// A picture at its size in pixels, and where it lies in its atlas.
struct Cell {
  const Picture* picture = nullptr;
  int width = 0;
  int height = 0;
  int page = 0;
  int x = 0;
  int y = 0;

  std::string Key() const { return fmt::format("{} {} {}", picture->key, width, height); }
};

struct Page {
  int width = 0;
  int height = 0;
  std::vector<const Cell*> cells;
};

float LongerSide(const Picture& picture) { return std::max(picture.size.x, picture.size.y); }
// A picture with a border goes into an atlas whatever its size, because the index has room for the
// border and a lone PNG does not.
bool StandsAlone(const Picture& picture) { return LongerSide(picture) > kLargestSprite && picture.border == Insets{}; }
// A scale of the picture's own wins. Otherwise a longer side of 48 units gives 2 and one of 100
// gives 1.
float ScaleOf(const Picture& picture) {
  return picture.scale.value_or(LongerSide(picture) <= kLargestSharpSprite ? 2 : 1);
}
// Rounds up to a multiple of the margin, then adds a margin on both sides: 30 pixels take 32 + 8 =
// 40. As each cell takes a multiple of 4, the next one starts on a multiple too.
int WithMargins(int pixels) { return (pixels + kMargin - 1) / kMargin * kMargin + 2 * kMargin; }

Cell Measure(const Picture& picture, float scale) {
  const Vec2 pixels = picture.size * scale;
  if (std::min(pixels.x, pixels.y) < 1 || std::max(pixels.x, pixels.y) > kLargestTexture) {
    throw PackError(picture.place, fmt::format("a side must be 1 to {} pixels long", kLargestTexture));
  }
  return {&picture, static_cast<int>(std::lround(pixels.x)), static_cast<int>(std::lround(pixels.y))};
}

std::string PngOf(const Cell& cell, Cache& cache) {
  return cache.Get("picture " + cell.Key(),
                   [&] { return EncodePng(cell.picture->Rasterise(cell.width, cell.height)); });
}

// Fills shelves, tallest cells first.
std::vector<Page> Arrange(std::vector<Cell*> cells) {
  std::sort(cells.begin(), cells.end(), [](const Cell* a, const Cell* b) {
    // Height is compared the other way round, which puts the tallest first. Key and width settle
    // ties, so the order depends on the content and not on the sprites' names.
    return std::tie(b->height, a->picture->key, a->width) < std::tie(a->height, b->picture->key, b->width);
  });
  std::vector<Page> pages(1);
  int x = 0;
  int y = 0;
  for (Cell* cell : cells) {
    const int width = WithMargins(cell->width);
    const int height = WithMargins(cell->height);
    if (x + width > kPageSize) {
      x = 0;
      // The new shelf starts below the lowest cell of the page so far.
      y = pages.back().height;
    }
    // On an empty page y is 0, so a cell taller than a page stays there and the page grows to hold
    // it. Without that test an empty page would be left before it.
    if (y > 0 && y + height > kPageSize) {
      pages.emplace_back();
      x = y = 0;
    }
    Page& page = pages.back();
    cell->page = static_cast<int>(pages.size()) - 1;
    cell->x = x + kMargin;
    cell->y = y + kMargin;
    x += width;
    page.width = std::max(page.width, x);
    page.height = std::max(page.height, y + height);
    page.cells.push_back(cell);
  }
  return pages;
}

// The caller must leave kMargin pixels free on each side, as Arrange does. Rows above and below
// the sprite repeat its first and last row, and as these get side margins too, the corners are
// filled as well.
void PasteWithMargins(Bitmap& page, const Bitmap& sprite, int left, int top) {
  constexpr int kPixel = Bitmap::kBytesPerPixel;
  const int rowBytes = sprite.width * kPixel;
  for (int y = -kMargin; y < sprite.height + kMargin; ++y) {
    const std::uint8_t* from = &sprite.pixels[std::clamp(y, 0, sprite.height - 1) * rowBytes];
    std::uint8_t* to = &page.pixels[((top + y) * page.width + left) * kPixel];
    std::memcpy(to, from, rowBytes);
    for (int i = 0; i < kMargin; ++i) {
      std::memcpy(to - (i + 1) * kPixel, from, kPixel);
      std::memcpy(to + rowBytes + i * kPixel, from + rowBytes - kPixel, kPixel);
    }
  }
}

std::string PngOf(const Page& page, Cache& cache) {
  std::string recipe = "page";
  // Places need not be in the recipe, since they follow from the order and sizes of the cells.
  for (const Cell* cell : page.cells) recipe += " " + cell->Key();
  return cache.Get(recipe, [&] {
    Bitmap bitmap = BlankBitmap(page.width, page.height);
    for (const Cell* cell : page.cells) PasteWithMargins(bitmap, DecodePicture(PngOf(*cell, cache)), cell->x, cell->y);
    return EncodePng(bitmap);
  });
}

using Sprites = std::map<std::string, const Picture*>;

// Adds pages and their sprites to the atlas at `path`, and gives its new count of pages.
int AddPages(const std::string& path, int firstPage, const Sprites& sprites, Cache& cache, Assets& assets) {
  // Names for the same pixels share a cell.
  std::map<std::string, Cell> cells;
  // These point into the map, whose entries do not move as it grows, so what Arrange writes
  // through them is found again by key below.
  std::vector<Cell*> distinct;
  for (const auto& [name, picture] : sprites) {
    const Cell cell = Measure(*picture, ScaleOf(*picture));
    if (const auto [entry, isNew] = cells.try_emplace(cell.Key(), cell); isNew) distinct.push_back(&entry->second);
  }

  std::string& index = assets[path + std::string(SpriteAtlas::kExtension)];
  int pageCount = firstPage;
  for (const Page& page : Arrange(distinct)) {
    // Arrange counts pages from 0 for each sub-folder, while the atlas numbers them throughout,
    // hence firstPage in the sprite lines.
    index += fmt::format("page {} {}\n", page.width, page.height);
    assets[fmt::format("{}.{}.png", path, pageCount++)] = PngOf(page, cache);
  }
  for (const auto& [name, picture] : sprites) {
    // Names that share a cell may still differ in border or scale, so each line takes these from
    // its own picture. The border is turned into pixels: 6 units at scale 2 become 12.
    const float scale = ScaleOf(*picture);
    const Cell& cell = cells.at(Measure(*picture, scale).Key());
    const Insets& border = picture->border;
    index += fmt::format("sprite {} {} {} {} {} {} {} {} {} {} {}\n", name, firstPage + cell.page, cell.x, cell.y,
                         cell.width, cell.height, std::lround(border.left * scale), std::lround(border.top * scale),
                         std::lround(border.right * scale), std::lround(border.bottom * scale), scale);
  }
  return pageCount;
}

}  // namespace

Assets PackArt(const Art& art, Cache& cache) {
  Assets assets;
  // Each sub-folder of an atlas has pages of its own, so an edit remakes few pages and a screen loads few.
  std::map<std::string, std::map<std::string, Sprites>> atlases;
  for (const auto& [name, picture] : art.Pictures()) {
    if (name.starts_with('_') || name.find("/_") != std::string::npos) continue;
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos || name.find(' ') != std::string::npos) {
      throw PackError(picture.place, "a picture needs a folder, and a name without spaces");
    }
    if (StandsAlone(picture)) {
      assets[name + ".png"] = PngOf(Measure(picture, 1), cache);
    } else {
      const std::string sprite = name.substr(slash + 1);
      // "Icons/shop/coin" gives the sprite "shop/coin" in sub-folder "shop/". For "Icons/coin" the
      // search finds no slash, and npos + 1 wraps to 0, which leaves the sub-folder empty.
      const std::string subFolder = sprite.substr(0, sprite.find('/') + 1);
      atlases[name.substr(0, slash)][subFolder][sprite] = &picture;
    }
  }
  for (const auto& [atlas, subFolders] : atlases) {
    // The count starts anew for each atlas and runs on through its sub-folders, so that their
    // pages get different file names.
    int pageCount = 0;
    for (const auto& [subFolder, sprites] : subFolders) {
      pageCount = AddPages(std::string(SpriteAtlas::kFolder) + atlas, pageCount, sprites, cache, assets);
    }
  }
  return assets;
}

}  // namespace kest::packer
