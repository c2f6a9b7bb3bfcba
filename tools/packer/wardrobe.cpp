/*
 * Reads SVG drawings into pieces made of cut-outs, and later prints those as SVG in a common
 * style. The constructor takes the style from style.svg, then makes a piece of each top-level
 * element in the other files: Collect walks down with what the groups pass on, and AddShape makes
 * each shape a string that stands alone. Elements gives such strings the style, a tint and ids of
 * their own, and Frame sets them in a picture.
 */
#include "packer/wardrobe.h"

#include <fmt/format.h>

#include <set>

#include "engine/animation/curve.h"
#include "engine/io/files.h"
#include "engine/io/xml.h"
#include "engine/templates/element.h"
#include "engine/text/strings.h"
#include "packer/source_text.h"

namespace kest::packer {
namespace {

constexpr const char* kStyleFile = "style.svg";
constexpr std::size_t kColorLength = 7;

// What a group passes on to its shapes.
struct Inherited {
  std::string bone;
  std::string look;
  std::string tint;
  // The opening tags of all groups around a shape, outermost first, with as many closing tags
  // below. A shape taken out of its groups keeps their transforms and styles this way.
  std::string opening;
  std::string closing;
};

XmlElement ReadSvg(const std::filesystem::path& file) { return XmlElement::Parse(file.string(), ReadFile(file)); }

Color ParseValueColor(std::string_view text) { return KeyValue::Parse(text).AsColor(); }

std::string Attributes(const XmlElement& element) {
  static const std::set<std::string_view> kOurs = {"bone", "look", "tint", "twin", "with", "colors", "xmlns"};
  std::string text;
  for (const auto& [name, value] : element.attributes) {
    if (!kOurs.contains(name) && !(name == "id" && element.name == "g")) text += fmt::format(" {}=\"{}\"", name, value);
  }
  return text;
}

std::string Print(const XmlElement& element) {
  std::string text = "<" + element.name + Attributes(element) + ">";
  for (const XmlElement& child : element.children) text += Print(child);
  return text + "</" + element.name + ">";
}

void AddShape(Piece& piece, const XmlElement& element, const Inherited& from) {
  if (from.bone.empty()) element.Fail("this shape is on no bone");
  Cutout::Shape shape{from.opening + Print(element) + from.closing};
  // Adds a copy mirrored about the vertical line at `twin`, as x becomes 2 * twin - x: with twin
  // 50, 30 goes to 70. The mirror is outside the groups' tags, so their transforms apply before
  // it.
  if (element.Has("twin")) {
    shape.svg +=
        fmt::format(R"svg(<g transform="matrix(-1 0 0 1 {} 0)">{}</g>)svg", 2 * element.Number("twin"), shape.svg);
  }
  // A tint is either a fixed colour, kept by the shape, or the name of a slot, kept by the
  // cut-out.
  const bool isFixed = from.tint.starts_with('#');
  if (isFixed) shape.tint = element.Read("tint", from.tint, ParseValueColor);

  const Cutout next{.bones = Words(from.bone), .looks = Words(from.look), .slot = isFixed ? "" : from.tint};
  const Cutout* last = piece.cutouts.empty() ? nullptr : &piece.cutouts.back();
  // Only the last cut-out can be joined. Adding to an earlier one would change the drawing order,
  // putting the shape before those in between.
  if (!last || last->bones != next.bones || last->looks != next.looks || last->slot != next.slot)
    piece.cutouts.push_back(next);
  piece.cutouts.back().shapes.push_back(std::move(shape));
}

void Collect(Piece& piece, const XmlElement& element, Inherited from) {
  from.bone = element.Text("bone", from.bone);
  from.look = element.Text("look", from.look);
  from.tint = element.Text("tint", from.tint);
  if (element.name != "g") return AddShape(piece, element, from);
  from.opening += "<g" + Attributes(element) + ">";
  from.closing += "</g>";
  for (const XmlElement& child : element.children) Collect(piece, child, from);
}

Piece ReadPiece(const XmlElement& group) {
  Piece piece{fmt::format("{}:{}", group.file, group.line), Words(group.Text("with"))};
  piece.colors = group.Read("colors", "", [](const std::string& text) {
    std::vector<Color> colors;
    for (const std::string_view word : SplitWords(text)) colors.push_back(ParseValueColor(word));
    return colors;
  });
  Collect(piece, group, {});
  // A folder to each piece gives it pages of its own, so that a figure on screen holds only the pages of what it
  // wears: packed together, the pieces of one figure were spread over half the wardrobe's pages.
  for (std::size_t i = 0; i < piece.cutouts.size(); ++i)
    piece.cutouts[i].sprite = fmt::format("Wardrobe/{}/{}", group.Text("id"), i);
  return piece;
}

// Multiplies every "#rrggbb" attribute, as drawing the sprite in that colour would.
std::string Tinted(std::string svg, Color tint) {
  if (tint == kWhite) return svg;
  for (std::size_t at = svg.find("\"#"); at != std::string::npos; at = svg.find("\"#", at + 1)) {
    // Takes exactly six hex digits with something else after them, so "#fff" and longer words stay
    // as they are. The replacement has the same length, which keeps `at` valid.
    if (svg.find_first_not_of("0123456789abcdefABCDEF", at + 2) != at + 1 + kColorLength) continue;
    const Color color = ParseValueColor(std::string_view(svg).substr(at + 1, kColorLength)) * tint;
    svg.replace(at + 1, kColorLength, HexOf(color));
  }
  return svg;
}

}  // namespace

std::string HexOf(Color color) {
  // Channels must lie in 0 to 1: 0.5 gives 127.5, rounded to 128 and written 80, while a larger
  // channel could take three digits.
  const auto byte = [](float channel) { return std::lround(channel * 255); };
  return fmt::format("#{:02x}{:02x}{:02x}", byte(color.r), byte(color.g), byte(color.b));
}

Wardrobe::Wardrobe(const std::filesystem::path& folder) {
  const XmlElement style = ReadSvg(folder / kStyleFile);
  styleAttributes_ = Attributes(style);
  for (const XmlElement& child : style.children) styleDefinitions_ += Print(child);

  for (const auto& file : FilesBelow(folder, ".svg")) {
    if (file.filename() == kStyleFile) continue;
    for (const XmlElement& group : ReadSvg(file).children) {
      // The first piece with an id stays in the map, and the message gives its place. Ids are
      // unique across all files of the folder.
      const auto [first, isNew] = pieces_.try_emplace(group.Required("id"), ReadPiece(group));
      if (!isNew) group.Fail("this piece is already at " + first->second.place);
    }
  }
}

std::string Wardrobe::Elements(const Cutout& cutout, Color tint, int& serial) const {
  std::string elements;
  for (const Cutout::Shape& shape : cutout.shapes) {
    // Each shape gets its own copy of the definitions, so that colours in them can take its tint
    // too.
    const std::string svg =
        Tinted(fmt::format("{}<g{}>{}</g>", styleDefinitions_, styleAttributes_, shape.svg), shape.tint * tint);
    // With `serial` at 0 the first prefix is s1: the id "glow" becomes "s1glow", and url(#glow)
    // becomes url(#s1glow).
    const std::string prefix = fmt::format("s{}", ++serial);
    elements += Replace(Replace(svg, " id=\"", " id=\"" + prefix), "url(#", "url(#" + prefix);
  }
  return elements;
}

Drawing Wardrobe::Frame(std::string_view elements, const Rect& area, Vec2 size) {
  // Moves the area's corner to the origin: an area from (-20, -50) to (30, 10) gives a view of 50
  // by 60, its content shifted by 20 and 50.
  return {fmt::format(R"svg(<svg viewBox="0 0 {} {}"><g transform="translate({} {})">{}</g></svg>)svg", area.Width(),
                      area.Height(), -area.min.x, -area.min.y, elements),
          size};
}

}  // namespace kest::packer
