/*
 * Turns a folder of SVG files and text lists into pictures that can be drawn at a chosen size. The
 * constructor loads the drawings and files the list lines as recipes, without composing them.
 * ComposeAll, or a Get that needs one earlier, turns a recipe into a Picture whose layers point at
 * other pictures, which Get makes first if need be. Those pointers lead into the maps of Art, so a
 * picture must not outlive it. Rasterise later walks the same layers down to drawings and emoji,
 * carrying the colour swaps along.
 */
#include "packer/art.h"

#include <fmt/format.h>

#include <charconv>
#include <span>
#include <utility>

#include "engine/text/strings.h"
#include "packer/cache.h"

namespace kest::packer {
namespace {

namespace fs = std::filesystem;

constexpr float kEmojiSize = 128;

int Round(float value) { return static_cast<int>(std::lround(value)); }
// Looks at the last byte alone: in UTF-8, a byte from 0x80 up belongs to a character outside
// ASCII. A picture name must therefore end in an ASCII character, or Get would take it for an
// emoji.
bool IsEmoji(std::string_view word) { return !word.empty() && static_cast<unsigned char>(word.back()) >= 0x80; }

Insets ParseBorder(std::string text, const Line& line) {
  std::replace(text.begin(), text.end(), ' ', ',');
  const std::vector<float> sides = line.ParseNumbers(text, 1, 4);
  if (sides.size() == 3) line.Fail("a border is one number, two (x, y) or four (left, top, right, bottom)");
  // The index wraps round: "8" gives 8 on each side, and "4 6" gives left 4, top 6, right 4,
  // bottom 6. Three numbers would wrap to a bottom equal to the left, so they are refused above.
  const auto side = [&](std::size_t index) { return sides[index % sides.size()]; };
  return {side(0), side(1), side(2), side(3)};
}

Color ParseTint(const std::string& text, const Line& line) {
  // Without an alpha the tint is opaque: "#ff8000" is read as "#ff8000ff".
  const std::string digits = text.size() == 7 ? text + "ff" : text;
  std::uint32_t rgba = 0;
  const char* end = digits.data() + digits.size();
  // The parse must reach the end of the text, or a stray letter after some good digits would pass.
  if (digits.size() != 9 || digits[0] != '#' || std::from_chars(digits.data() + 1, end, rgba, 16).ptr != end) {
    line.Fail("a tint is #rrggbb or #rrggbbaa");
  }
  return Color::FromBytes(rgba >> 24, rgba >> 16 & 0xff, rgba >> 8 & 0xff, rgba & 0xff);
}

// A width alone keeps the shape.
Vec2 SizeFrom(std::span<const float> numbers, Vec2 natural) {
  if (numbers.empty()) return natural;
  // For a natural size of 100 by 40, a lone 50 gives 50 by 20.
  return {numbers[0], numbers.size() > 1 ? numbers[1] : numbers[0] * natural.y / natural.x};
}

// The order matters: the size starts from the crop, and whether border and scale are inherited
// depends on the final size. Without options, the frame is the area of the first layer, and parts
// of later layers outside it are cut off.
void ReadFraming(Picture& picture, const Line& line) {
  const Picture::Layer& base = picture.layers.front();
  picture.crop = base.area;
  if (const auto crop = line.Option("crop")) {
    const auto box = line.ParseNumbers(*crop, 4, 4);
    // The option gives a corner and a size, the rectangle two corners: 10,20,30,40 spans 10,20 to
    // 40,60.
    picture.crop = {{box[0], box[1]}, {box[0] + box[2], box[1] + box[3]}};
  }
  if (picture.crop.IsEmpty()) line.Fail("the picture is empty");
  picture.size = picture.crop.Size();
  if (const auto size = line.Option("size")) picture.size = SizeFrom(line.ParseNumbers(*size, 1, 2), picture.size);

  // The border and scale of the first layer's picture suit its own size, so they are taken over
  // only if that is unchanged. The options below override them either way.
  if (picture.size == base.picture->size) {
    picture.border = base.picture->border;
    picture.scale = base.picture->scale;
  }
  if (const auto border = line.Option("border")) picture.border = ParseBorder(*border, line);
  if (const auto scale = line.Option("scale")) picture.scale = line.ParseNumber(*scale);
}

std::string KeyOf(const Picture& picture, const Line& line) {
  const auto corners = [](const Rect& r) { return fmt::format(" {} {} {} {} ", r.min.x, r.min.y, r.max.x, r.max.y); };
  // A plain alias keeps the key of its source, so that the two can share their pixels.
  if (line.words.size() == 2 && line.options.empty()) return picture.layers.front().picture->key;

  std::string recipe = corners(picture.crop);
  for (const auto& layer : picture.layers) recipe += layer.picture->key + corners(layer.area);
  // These are the swaps after named palettes were looked up. The option holds just a palette's
  // name, so without them an edit to the palette would leave the key as it was.
  for (const auto& [from, to] : picture.palette) recipe += from + to;
  for (const auto& [option, value] : line.options) recipe += " " + option + "=" + value;
  return ContentHash(recipe);
}

}  // namespace

// Draws one of three kinds: an emoji, which takes no colour swaps, a drawing, or layers drawn by
// recursion. Each layer is rasterised at its final size instead of being scaled afterwards.
Bitmap Picture::Rasterise(int width, int height, Palette outerPalette) const {
  if (!emoji.empty()) {
    const Bitmap drawn = DrawEmoji(emoji);
    if (drawn.pixels.empty()) throw PackError(place, "the emoji font has no picture for " + emoji);
    return Resized(drawn, width, height);
  }
  if (drawing) {
    try {
      return drawing->Rasterise(width, height, outerPalette);
    } catch (const std::runtime_error& error) {
      throw PackError(place, error.what());
    }
  }

  // Swaps name the colours of the SVG files, so the outermost swap of a colour wins.
  outerPalette.insert(palette.begin(), palette.end());
  // Pixels to a unit on each axis: a crop 100 wide drawn 200 pixels wide gives 2, and a layer
  // starting 10 units into it lands at pixel 20.
  const Vec2 zoom{width / crop.Width(), height / crop.Height()};
  Bitmap canvas = BlankBitmap(width, height);
  for (const Layer& layer : layers) {
    const Vec2 corner = (layer.area.min - crop.min) * zoom;
    const Vec2 extent = layer.area.Size() * zoom;
    const Bitmap drawn =
        layer.picture->Rasterise(std::max(1, Round(extent.x)), std::max(1, Round(extent.y)), outerPalette);
    DrawOver(canvas, drawn, Round(corner.x), Round(corner.y));
  }
  // Recolouring and flipping act on the finished canvas, so they affect the layers together,
  // including what these have already done to themselves.
  Recolour(canvas, recolouring);
  if (flipped) FlipSideways(canvas);
  return canvas;
}

Art::Art(const fs::path& folder) {
  for (const auto& file : FilesBelow(folder, ".svg"))
    Add(NameBelow(folder, file), Drawing::Read(file), {file.string()});
  // The lists come after the drawings, since AddFamily matches its sources against the pictures
  // loaded so far and AddRecipe refuses names that a drawing has.
  for (const auto& file : FilesBelow(folder, ".txt")) {
    ReadList(fs::path(NameBelow(folder, file)).remove_filename(), file);
  }
}

void Art::ComposeAll() {
  // Get adds to pictures_ and leaves the entries of recipes_ in place, so the loop stays valid. A
  // recipe already made as a layer of another is just found again.
  for (const auto& [name, recipe] : recipes_) Get(name, recipe.line);
}

const Picture& Art::Get(const std::string& name, const Line& user) {
  if (IsEmoji(name)) {
    const Picture emoji{
        .place = user.place, .key = ContentHash(name), .size = {kEmojiSize, kEmojiSize}, .scale = 1, .emoji = name};
    // Emoji have a map of their own, which keeps them out of Pictures().
    return emoji_.try_emplace(name, emoji).first->second;
  }
  if (const auto known = pictures_.find(name); known != pictures_.end()) return known->second;

  const auto recipe = recipes_.find(name);
  if (recipe == recipes_.end()) user.Fail("there is no picture '" + name + "'");
  // The mark is never taken back: a finished picture is found in pictures_ before this line. If a
  // is made from b and b from a, the second request for a finds the mark set and fails instead of
  // recursing for ever.
  if (std::exchange(recipe->second.underWay, true)) user.Fail("'" + name + "' is made from itself");
  // Compose runs before the entry is created. An entry made first would be found, still empty, by
  // a recipe that uses itself.
  return pictures_[name] = Compose(recipe->second);
}

void Art::Add(const std::string& name, const Drawing& drawing, const Line& root) {
  Picture picture{.place = root.place, .key = ContentHash(drawing.text), .size = drawing.size, .drawing = drawing};
  if (!drawing.border.empty()) picture.border = ParseBorder(drawing.border, root);
  if (!drawing.scale.empty()) picture.scale = root.ParseNumber(drawing.scale);
  pictures_[name] = std::move(picture);
}

void Art::ReadList(const std::string& folder, const fs::path& file) {
  for (const Line& line : ReadLines(file)) {
    if (line.words.size() < 2) line.Fail("expected a name and what it is made from");
    if (line.words[0] == "palette") {
      line.AllowOptions({"#"});
      // The palette is kept as its line and read when a recipe asks for it, so it may be defined
      // after its users or in another list.
      const auto [first, isNew] = palettes_.try_emplace(line.words[1], line);
      if (!isNew) line.Fail("this palette is already defined at " + first->second.place);
    } else if (line.words[0].ends_with('*')) {
      AddFamily({folder, line});
    } else {
      // "a,b coin" files the same recipe under two names.
      for (const auto& name : Split(line.words[0], ',')) AddRecipe(folder + std::string(name), {folder, line});
    }
  }
}

// A name may stand for one drawing or one recipe, so both maps are checked before it is filed.
void Art::AddRecipe(const std::string& name, Recipe recipe) {
  const auto refuse = [&](const std::string& place) { recipe.line.Fail("'" + name + "' is already at " + place); };
  if (const auto drawn = pictures_.find(name); drawn != pictures_.end()) refuse(drawn->second.place);
  if (const auto listed = recipes_.find(name); listed != recipes_.end()) refuse(listed->second.line.place);
  recipes_[name] = std::move(recipe);
}

// "red_* plain_* #888888=#ff0000" stands for one line to each SVG whose name starts with "plain_".
void Art::AddFamily(const Recipe& recipe) {
  const auto& words = recipe.line.words;
  if (!words[1].ends_with('*')) recipe.line.Fail("a name ending in * needs a source ending in *");
  const std::string target = recipe.folder + words[0].substr(0, words[0].size() - 1);
  const std::string source = words[1].substr(0, words[1].size() - 1);

  // Sources in the list's own folder come first; names from the top of the art folder are tried
  // only if none matched there.
  for (const std::string& prefix : {recipe.folder + source, source}) {
    const std::size_t before = recipes_.size();
    for (const auto& [name, picture] : pictures_) {
      if (!name.starts_with(prefix)) continue;
      Recipe member = recipe;
      // In folder "Icons/", the example above turns "Icons/plain_coin" into "Icons/red_coin". Just
      // the source word is replaced; further layers and options stay as written.
      member.line.words[1] = name;
      AddRecipe(target + name.substr(prefix.size()), std::move(member));
    }
    if (recipes_.size() > before) return;
  }
  recipe.line.Fail("no SVG matches '" + words[1] + "'");
}

// A name in the recipe's own folder hides the same name given from the top. If neither exists, the
// name comes back as it is and Get reports it.
std::string Art::FullName(const std::string& name, const Recipe& recipe) const {
  const std::string nearby = recipe.folder + name;
  return pictures_.contains(nearby) || recipes_.contains(nearby) ? nearby : name;
}

Picture Art::Compose(const Recipe& recipe) {
  const Line& line = recipe.line;
  line.AllowOptions({"#", "palette", "size", "crop", "border", "scale", "hue", "saturation", "tint", "flip"});

  Picture picture{.place = line.place, .palette = ReadPalette(line), .flipped = line.Number("flip", 0) != 0};
  // Layers are added one by one because ReadLayer centres later ones on the first, which must
  // already be in the picture.
  for (const auto& word : std::span(line.words).subspan(1)) picture.layers.push_back(ReadLayer(word, recipe, picture));
  ReadFraming(picture, line);
  picture.recolouring = {line.Number("hue", 0), line.Number("saturation", 1)};
  if (const auto tint = line.Option("tint")) picture.recolouring.tint = ParseTint(*tint, line);
  // The key comes last, since it is built from the layers, the crop and the palette.
  picture.key = KeyOf(picture, line);
  return picture;
}

// "name", centred on the first layer, or "name@x,y[,width[,height]]".
Picture::Layer Art::ReadLayer(const std::string& word, const Recipe& recipe, const Picture& composed) {
  const std::size_t at = word.find('@');
  const Picture& source = Get(FullName(word.substr(0, at), recipe), recipe.line);
  if (at == std::string::npos) {
    // The first layer starts at the origin. On a first layer of 100 by 100, one of 40 by 20 gets
    // its corner at 30,40.
    const Vec2 corner = composed.layers.empty() ? Vec2{} : composed.layers.front().area.Center() - source.size / 2;
    return {&source, {corner, corner + source.size}};
  }
  const std::vector<float> numbers = recipe.line.ParseNumbers(word.substr(at + 1), 2, 4);
  const Vec2 corner{numbers[0], numbers[1]};
  // "coin@5,10,20" with a coin of 40 by 20 covers 5,10 to 25,20.
  return {&source, {corner, corner + SizeFrom(std::span(numbers).subspan(2), source.size)}};
}

Palette Art::ReadPalette(const Line& line) const {
  Palette palette;
  for (const auto& [from, to] : line.options) {
    if (from.starts_with('#')) palette[ToLower(from)] = to;
  }
  if (const auto names = line.Option("palette")) {
    for (const auto& name : Split(*names, ',')) {
      const auto named = palettes_.find(std::string(name));
      if (named == palettes_.end()) line.Fail("there is no palette '" + std::string(name) + "'");
      // Merging keeps the swaps already there, so the line's own win over those of named palettes,
      // and an earlier palette wins over a later one.
      palette.merge(ReadPalette(named->second));
    }
  }
  return palette;
}

}  // namespace kest::packer
