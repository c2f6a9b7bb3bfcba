/*
 * Turns the text of an SVG into a Picture: a flat list of shapes, each with its final transform,
 * paints and stroke, plus the gradients they point to and the groups that fade as one. Read turns
 * away text by its size and bytes, ReadXml parses it and finds the root, and Reader then walks the
 * tree. The order inside Reader matters: the check of the whole tree fills the id table, the root
 * fixes the view box that shares are measured against, the gradients come next, and the shapes
 * last. Style goes down the walk by value, while the picture and the running counts are shared by
 * the whole of it. What cannot be read or drawn mostly ends in an SvgError holding a place in the
 * text.
 */
#include "engine/render/svg_reader.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>

#include "engine/render/svg_values.h"

namespace kest::svg {
namespace {

// Does not return, so callers use an optional's value straight after the test that calls this. The
// offset is where pugixml found the node's name in the parsed buffer.
[[noreturn]] void Refuse(const pugi::xml_node& node, const std::string& what) {
  throw SvgError(fmt::format("<{}> {}", node.name(), what), static_cast<std::size_t>(node.offset_debug()));
}

[[noreturn]] void RefuseValue(const pugi::xml_node& node, std::string_view name, std::string_view value) {
  // Keeps a long path or point list out of the message: a value of 30 bytes shows its first 24 and
  // three dots, one of exactly 24 shows whole.
  constexpr std::size_t kShownLength = 24;
  const std::string shown(value.substr(0, kShownLength));
  Refuse(node, fmt::format("has a {} it cannot read: \"{}{}\"", name, shown, value.size() > kShownLength ? "..." : ""));
}

// What a group passes on to what it holds.
struct Style {
  // A shape that names no paint is filled black and has no stroke, since a default Paint is of
  // kind kNone.
  Paint fill{Paint::Kind::kColor, kBlack};
  Paint stroke;
  float fillOpacity = 1;
  float strokeOpacity = 1;
  // Opacity not yet handed to a group. OpenGroup sets it back to one once a group has taken it, so
  // what lies inside is not faded a second time.
  float opacity = 1;
  bool evenOdd = false;
  bool isVisible = true;
  Stroke line;
  // From the units of the element being walked to those of the view box, with the transforms of
  // all that holds it already multiplied in.
  Affine transform;
};

// Good for one reading: Read moves the picture out at its end, and the counts and tables are not
// reset. The document must outlive the reader, whose nodes and map keys point into it, but the
// Picture it returns holds no pointer back.
class Reader {
 public:
  explicit Reader(const pugi::xml_node& root) : root_(root) {}

  Picture Read() {
    Check(root_, 0);
    ReadRoot();
    // Gradients are read before any shape, so a fill may name one written further down the text.
    // They are found through their ids wherever they stand in the tree; one with no id could not
    // be referred to and is passed over.
    for (const auto& [id, node] : ids_) {
      const std::string_view name = node.name();
      if (name == "linearGradient" || name == "radialGradient") ReadGradient(id, node);
    }
    Style style;
    Walk(root_, style, 0);
    return std::move(picture_);
  }

 private:
  // Once over the whole tree: its depth, repeated attributes, and the ids.
  void Check(const pugi::xml_node& node, int depth) {
    // The root is at depth 0, so an element at depth 32 passes and one at 33 is refused. This also
    // bounds the recursion of this method.
    if (depth > kDeepestNesting) Refuse(node, fmt::format("is nested more than {} deep", kDeepestNesting));
    // pugixml keeps repeated attributes, and looking one up by name gives the first. Sorting the
    // names puts equal ones side by side, where adjacent_find sees them.
    std::vector<std::string_view> names;
    for (const pugi::xml_attribute& attribute : node.attributes()) names.emplace_back(attribute.name());
    std::ranges::sort(names);
    if (const auto repeated = std::ranges::adjacent_find(names); repeated != names.end()) {
      Refuse(node, fmt::format("has two {} attributes", *repeated));
    }
    if (const std::string_view id = node.attribute("id").value(); !id.empty()) {
      // Ids must be unique for a reference to mean one node, and for each gradient to get one
      // entry in `gradients_`. Empty ids are not stored, so a bare "#" finds nothing.
      if (!ids_.emplace(id, node).second) Refuse(node, fmt::format("has the id \"{}\" of another", id));
    }
    for (const pugi::xml_node& child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (child.name() == std::string_view("svg")) Refuse(child, "is inside another <svg>");
      // Rules that would restyle what is drawn; drawn without them, the picture would be wrong without a word.
      if (child.name() == std::string_view("style")) Refuse(child, "is not read: only attributes and style=\"\" are");
      Check(child, depth + 1);
    }
  }

  // Fixes the size and the view box. With a viewBox of "10 20 100 50" the box runs from (10, 20)
  // to (110, 70), and a missing width becomes 100 and a missing height 50. With no viewBox both
  // sides must be written, and the box is then the size itself from the origin.
  void ReadRoot() {
    const pugi::xml_node& root = root_;
    std::optional<Rect> box;
    if (const pugi::xml_attribute viewBox = root.attribute("viewBox")) {
      bool isWhole = false;
      const std::vector<float> n = ReadNumbers(viewBox.value(), isWhole);
      if (!isWhole || n.size() != 4 || n[2] <= 0 || n[3] <= 0) RefuseValue(root, "viewBox", viewBox.value());
      box = Rect{{n[0], n[1]}, {n[0] + n[2], n[1] + n[3]}};
      // Shares of the box are of its sides and its diagonal, which must be numbers too.
      if (!IsFinite(box->max) || !std::isfinite(box->Size().Length())) RefuseValue(root, "viewBox", viewBox.value());
    }
    const auto side = [&](const char* name, int axis) -> float {
      const pugi::xml_attribute attribute = root.attribute(name);
      if (!attribute) {
        if (!box) Refuse(root, fmt::format("has neither a {} nor a viewBox", name));
        return box->Size()[axis];
      }
      // No whole is passed, as the root has nothing round it that a share could be taken of.
      const std::optional<float> length = ReadLength(attribute.value(), std::nullopt);
      if (!length || *length <= 0) RefuseValue(root, name, attribute.value());
      return *length;
    };
    picture_.size = {side("width", 0), side("height", 1)};
    picture_.viewBox = box.value_or(Rect{{}, picture_.size});
    ReadAspect(root.attribute("preserveAspectRatio"));
  }

  // Splits the value at its first space into an alignment and a fit. "xMaxYMin slice" gives align
  // (1, 0) and slices true; "none" drops the aspect and leaves align at its default. With no
  // attribute the Picture's own defaults stand: centred and fitted whole.
  void ReadAspect(const pugi::xml_attribute& attribute) {
    if (!attribute) return;
    std::string_view text = Trimmed(attribute.value());
    if (text.starts_with("defer")) text = Trimmed(text.substr(5));
    const std::size_t space = text.find_first_of(" \t\r\n");
    const std::string_view align = text.substr(0, space);
    const std::string_view fit = space == std::string_view::npos ? "" : Trimmed(text.substr(space));
    if (fit != "" && fit != "meet" && fit != "slice") RefuseValue(root_, "preserveAspectRatio", attribute.value());
    picture_.slices = fit == "slice";
    if (align == "none") {
      picture_.keepsAspect = false;
      return;
    }
    const auto share = [](std::string_view word) -> std::optional<float> {
      if (word == "Min") return 0.0f;
      if (word == "Mid") return 0.5f;
      if (word == "Max") return 1.0f;
      return std::nullopt;
    };
    // xMinYMin ... xMaxYMax
    const std::optional<float> x =
        align.size() == 8 && align[0] == 'x' && align[4] == 'Y' ? share(align.substr(1, 3)) : std::nullopt;
    // Empty whenever `x` is, so the one test of `y` below covers a bad word on either axis as well
    // as a wrong length.
    const std::optional<float> y = x ? share(align.substr(5, 3)) : std::nullopt;
    if (!y) RefuseValue(root_, "preserveAspectRatio", attribute.value());
    picture_.align = {*x, *y};
  }

  // Axis 0 takes shares of the view box's width and axis 1 of its height, so this needs ReadRoot
  // to have run. An absent attribute gives `otherwise`; one that cannot be read is refused, not
  // defaulted.
  float Coordinate(const pugi::xml_node& node, const char* name, int axis, float otherwise = 0) const {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return otherwise;
    const std::optional<float> length = ReadLength(attribute.value(), picture_.viewBox.Size()[axis]);
    if (!length) RefuseValue(node, name, attribute.value());
    return *length;
  }

  // A share of a gradient's box is a fraction of it; in user space it is of the view box.
  float GradientCoordinate(const pugi::xml_node& node, const char* name, int axis, float otherwise,
                           bool inUserSpace) const {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return otherwise;
    // Axis 2 stands for a length along neither side, measured against the diagonal over the square
    // root of two. A view box of 300 by 400 has a diagonal of 500 and so a whole of about 353.6;
    // for a square the whole is just its side.
    const float whole = inUserSpace ? (axis < 2 ? picture_.viewBox.Size()[axis]
                                                : picture_.viewBox.Size().Length() / std::numbers::sqrt2_v<float>)
                                    : 1;
    const std::optional<float> length = ReadLength(attribute.value(), whole);
    if (!length) RefuseValue(node, name, attribute.value());
    return *length;
  }

  // Adds one entry to the picture's gradients. One without stops is added too, with an empty list,
  // so a paint may point to a gradient that has no colours.
  void ReadGradient(std::string_view id, const pugi::xml_node& node) {
    Gradient gradient;
    const std::string_view units = node.attribute("gradientUnits").as_string("objectBoundingBox");
    if (units != "objectBoundingBox" && units != "userSpaceOnUse") RefuseValue(node, "gradientUnits", units);
    gradient.inUserSpace = units == "userSpaceOnUse";
    if (const pugi::xml_attribute transform = node.attribute("gradientTransform")) {
      const std::optional<Affine> affine = ReadTransform(transform.value());
      if (!affine || !IsFinite(*affine)) RefuseValue(node, "gradientTransform", transform.value());
      gradient.transform = *affine;
    }
    const std::string_view spread = node.attribute("spreadMethod").as_string("pad");
    if (spread == "reflect") {
      gradient.spread = Gradient::Spread::kReflect;
    } else if (spread == "repeat") {
      gradient.spread = Gradient::Spread::kRepeat;
    } else if (spread != "pad") {
      RefuseValue(node, "spreadMethod", spread);
    }
    const bool user = gradient.inUserSpace;
    const auto at = [&](const char* name, int axis, float fraction) {
      const float otherwise =
          user ? picture_.viewBox.min[axis % 2] + picture_.viewBox.Size()[axis % 2] * fraction : fraction;
      return GradientCoordinate(node, name, axis, otherwise, user);
    };
    if (node.name() == std::string_view("linearGradient")) {
      gradient.start = {at("x1", 0, 0), at("y1", 1, 0)};
      gradient.end = {at("x2", 0, 1), at("y2", 1, 0)};
    } else {
      gradient.kind = Gradient::Kind::kRadial;
      // The centre goes in `end` and must be read before the focus, which falls back to it: with
      // no fx or fy, `start` equals `end`.
      gradient.end = {at("cx", 0, 0.5f), at("cy", 1, 0.5f)};
      const float half = user ? picture_.viewBox.Size().Length() / std::numbers::sqrt2_v<float> / 2 : 0.5f;
      gradient.radius = GradientCoordinate(node, "r", 2, half, user);
      // The default radius is above zero, so a negative one here was written in the attribute.
      if (gradient.radius < 0) RefuseValue(node, "r", node.attribute("r").value());
      gradient.start = {GradientCoordinate(node, "fx", 0, gradient.end.x, user),
                        GradientCoordinate(node, "fy", 1, gradient.end.y, user)};
    }
    for (const pugi::xml_node& stop : node.children("stop")) {
      if (gradient.stops.size() == kMostStops) Refuse(stop, fmt::format("is past the {} a gradient holds", kMostStops));
      gradient.stops.push_back(ReadStop(stop, gradient));
    }
    // The index is taken before the push, so it is the place the gradient is about to fill. Paints
    // keep this index, not a pointer, and so are not upset when the vector grows.
    gradients_.emplace(id, picture_.gradients.size());
    picture_.gradients.push_back(std::move(gradient));
  }

  static Stop ReadStop(const pugi::xml_node& node, const Gradient& gradient) {
    const pugi::xml_attribute offset = node.attribute("offset");
    const std::optional<float> at = ReadFraction(offset.as_string("0"));
    if (!at) RefuseValue(node, "offset", offset.value());
    Stop stop{*at, kBlack};
    // Each stop at or past the last.
    if (!gradient.stops.empty()) stop.offset = std::max(stop.offset, gradient.stops.back().offset);
    if (const pugi::xml_attribute color = node.attribute("stop-color")) {
      const std::optional<Color> read = ReadColor(Trimmed(color.value()));
      if (!read) RefuseValue(node, "stop-color", color.value());
      stop.color = *read;
    }
    if (const pugi::xml_attribute opacity = node.attribute("stop-opacity")) {
      const std::optional<float> read = ReadFraction(opacity.value());
      if (!read) RefuseValue(node, "stop-opacity", opacity.value());
      // Multiplies the alpha the colour already has: a colour of alpha 0.5 with a stop-opacity of
      // 0.5 ends at 0.25.
      stop.color.a *= *read;
    }
    return stop;
  }

  // A reference is looked up among gradients alone, so the id of any other element counts as not
  // found. In "url(#a) red" the bracket closes at 6, the id is the one character from 5, and "red"
  // is read as the paint if no gradient is called "a".
  Paint ReadPaint(const pugi::xml_node& node, const char* name, std::string_view text) const {
    text = Trimmed(text);
    if (text == "none") return {};
    if (text.starts_with("url(")) {
      const std::size_t close = text.find(')');
      // A closing bracket found after "url(" means there is a character at 4, so the index is
      // within the text. The test for npos has to come first.
      if (close == std::string_view::npos || text[4] != '#') RefuseValue(node, name, text);
      const auto found = gradients_.find(Trimmed(text.substr(5, close - 5)));
      if (found != gradients_.end()) return {Paint::Kind::kGradient, {}, found->second};
      // A fallback colour may follow.
      const std::string_view fallback = Trimmed(text.substr(close + 1));
      if (fallback.empty()) Refuse(node, fmt::format("has a {} of no gradient: \"{}\"", name, text));
      return ReadPaint(node, name, fallback);
    }
    const std::optional<Color> color = ReadColor(text);
    if (!color) RefuseValue(node, name, text);
    return {Paint::Kind::kColor, *color};
  }

  // Strokes and dashes run in any direction, so their shares are of the diagonal over the square
  // root of two, as a gradient's radius is in user space. Zero is allowed, below zero is refused.
  float ReadWidth(const pugi::xml_node& node, const char* name, std::string_view text) const {
    const float diagonal = picture_.viewBox.Size().Length() / std::numbers::sqrt2_v<float>;
    const std::optional<float> width = ReadLength(text, diagonal);
    if (!width || *width < 0) RefuseValue(node, name, text);
    return *width;
  }

  // The presentation attributes this reader draws; the rest it passes over.
  void Apply(Style& style, const pugi::xml_node& node, std::string_view name, std::string_view value) const {
    value = Trimmed(value);
    if (value == "inherit") return;
    const std::string key(name);
    const auto fraction = [&] {
      const std::optional<float> read = ReadFraction(value);
      if (!read) RefuseValue(node, key, value);
      return *read;
    };
    // Gives the place of the value in the list. The casts to Join and Cap below rely on it: each
    // list must keep the order of its enum, or "round" would draw as something else.
    const auto word = [&]<std::size_t N>(const std::array<std::string_view, N>& words) {
      const auto found = std::ranges::find(words, value);
      if (found == words.end()) RefuseValue(node, key, value);
      return static_cast<int>(found - words.begin());
    };
    if (name == "fill") {
      style.fill = ReadPaint(node, "fill", value);
    } else if (name == "stroke") {
      style.stroke = ReadPaint(node, "stroke", value);
    } else if (name == "fill-opacity") {
      style.fillOpacity = fraction();
    } else if (name == "stroke-opacity") {
      style.strokeOpacity = fraction();
    } else if (name == "opacity") {
      style.opacity *= fraction();
    } else if (name == "fill-rule") {
      style.evenOdd = word(std::array<std::string_view, 2>{"nonzero", "evenodd"}) == 1;
    } else if (name == "stroke-width") {
      style.line.width = ReadWidth(node, "stroke-width", value);
    } else if (name == "stroke-linejoin") {
      style.line.join = static_cast<Stroke::Join>(word(std::array<std::string_view, 3>{"miter", "round", "bevel"}));
    } else if (name == "stroke-linecap") {
      style.line.cap = static_cast<Stroke::Cap>(word(std::array<std::string_view, 3>{"butt", "round", "square"}));
    } else if (name == "stroke-miterlimit") {
      const std::optional<float> limit = Scanner(value).Number();
      if (!limit || *limit < 1) RefuseValue(node, key, value);
      style.line.miterLimit = *limit;
    } else if (name == "stroke-dasharray") {
      // Wrapped in Dashes so that the copies of Style made on the way down share one array.
      style.line.dashes = Dashes(ReadDashes(node, value));
    } else if (name == "stroke-dashoffset") {
      style.line.dashOffset = ReadWidth(node, "stroke-dashoffset", value);
    } else if (name == "visibility") {
      style.isVisible = word(std::array<std::string_view, 3>{"visible", "hidden", "collapse"}) == 0;
    } else if (IsUntaken(name) && value != "none") {
      Refuse(node, fmt::format("has a {}, which is not drawn", key));
    }
  }

  // What would change how a shape is drawn, which this reader does not draw.
  static bool IsUntaken(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kUntaken{"clip-path",    "mask",       "filter",
                                                              "marker-start", "marker-mid", "marker-end"};
    return std::ranges::find(kUntaken, name) != kUntaken.end();
  }

  std::vector<float> ReadDashes(const pugi::xml_node& node, std::string_view value) const {
    if (value == "none") return {};
    std::vector<float> dashes;
    Scanner scanner(value);
    while (!scanner.AtEnd()) {
      const std::size_t start = scanner.At();
      while (scanner.Peek() != '\0' && scanner.Peek() != ',' && !IsSpace(scanner.Peek())) scanner.Skip();
      // Tested before the push, so 64 lengths are held and the 65th is refused. Each length goes
      // through ReadWidth, which turns away a negative one.
      if (dashes.size() == kMostDashes) Refuse(node, fmt::format("has more than {} dashes", kMostDashes));
      dashes.push_back(ReadWidth(node, "stroke-dasharray", value.substr(start, scanner.At() - start)));
      scanner.SkipSeparator();
    }
    // A pattern of zeros would never move along the line, so it counts as no pattern and the
    // stroke is solid. An empty list passes this test too.
    if (std::ranges::all_of(dashes, [](float dash) { return dash == 0; })) return {};
    if (dashes.size() % 2 == 1) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
    return dashes;
  }

  // Returns false for what is not to be drawn.
  bool ApplyAll(Style& style, const pugi::xml_node& node) const {
    for (const pugi::xml_attribute& attribute : node.attributes()) {
      const std::string_view name = attribute.name();
      if (name == "transform") {
        const std::optional<Affine> transform = ReadTransform(attribute.value());
        if (!transform) RefuseValue(node, "transform", attribute.value());
        // The element's own transform goes on the right, so it acts on a point first and those of
        // its holders after it.
        style.transform = Placing(node, style.transform * *transform);
      } else if (name == "display" && Trimmed(attribute.value()) == "none") {
        return false;
      } else if (name != "style") {
        Apply(style, node, name, attribute.value());
      }
    }
    // Declarations in `style` outrank the attributes.
    const std::string_view declarations = node.attribute("style").value();
    // In "fill:red;;stroke:blue" the empty piece has no colon and is skipped. With no last
    // semicolon `end` is the size, so `at` lands one past it and the loop stops.
    for (std::size_t at = 0; at < declarations.size();) {
      const std::size_t end = std::min(declarations.find(';', at), declarations.size());
      const std::string_view declaration = declarations.substr(at, end - at);
      at = end + 1;
      const std::size_t colon = declaration.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string_view name = Trimmed(declaration.substr(0, colon));
      if (name == "display" && Trimmed(declaration.substr(colon + 1)) == "none") return false;
      Apply(style, node, name, declaration.substr(colon + 1));
    }
    return true;
  }

  // A placement past any number, made of finite ones, would place nothing anywhere.
  static Affine Placing(const pugi::xml_node& node, const Affine& transform) {
    if (!IsFinite(transform)) Refuse(node, "is placed beyond any number");
    return transform;
  }

  // Runs once for each element Walk enters, so repeats made by use elements count again. Ten uses
  // of a group of 100 shapes cost ten times 102: the use, the group and its shapes. This bounds
  // the work when uses multiply one another in a short text.
  void Count(const pugi::xml_node& node) {
    if (++drawn_ > kMostShapes) Refuse(node, fmt::format("makes more than {} shapes and groups", kMostShapes));
  }

  // Takes the style by value, so what one element sets reaches its children and not its siblings.
  // It goes down only through svg, g and a; other elements, such as definitions, are asked for a
  // shape and their children are not entered. What they hold is drawn when a use refers to it.
  void Walk(const pugi::xml_node& node, Style style, int depth) {
    const std::string_view name = node.name();
    Count(node);
    // Check bounds the nesting as written, but a use goes on from its own depth into its target,
    // so the walk can go deeper than the text does.
    if (depth > kDeepestNesting) Refuse(node, fmt::format("is nested more than {} deep", kDeepestNesting));
    // Stops at "display: none" with the whole subtree left out. A hidden group is still walked, as
    // visibility is a style that a child may set back to visible.
    if (!ApplyAll(style, node)) return;
    if (name == "svg" || name == "g" || name == "a") {
      const std::size_t group = OpenGroup(style);
      for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element) Walk(child, style, depth + 1);
      }
      return CloseGroup(group);
    }
    if (name == "use") return Use(node, style, depth);
    Path path;
    PathBuilder builder(path);
    if (!BuildShape(node, name, builder)) return;
    // A running total over the whole picture, counted after arcs have become cubics. Hidden shapes
    // add to it too, since the test for visibility comes after.
    points_ += path.points.size();
    if (points_ > kMostPathPoints) Refuse(node, fmt::format("brings the points to more than {}", kMostPathPoints));
    if (path.verbs.empty() || !style.isVisible) return;
    // Finite attributes can still add up to an infinite point, such as a rectangle's far corner,
    // so the built points are what is tested.
    if (!std::ranges::all_of(path.points, [](Vec2 point) { return IsFinite(point); })) {
      Refuse(node, "has a point beyond any number");
    }
    // A stroke over a fill fades with it as one.
    const bool isLayered = style.fill.kind != Paint::Kind::kNone && style.stroke.kind != Paint::Kind::kNone;
    // Must open before the shape is pushed, for the group to start at it. With opacity 0.5 and
    // fill-opacity 0.8, a fill alone draws at 0.4; with a stroke as well, the fill draws at 0.8
    // within a group laid down at 0.5.
    const std::size_t group = isLayered ? OpenGroup(style) : kNoGroup;
    picture_.shapes.push_back({std::move(path), style.transform, style.fill, style.stroke,
                               style.fillOpacity * style.opacity, style.strokeOpacity * style.opacity, style.evenOdd,
                               std::move(style.line)});
    CloseGroup(group);
  }

  static constexpr std::size_t kNoGroup = std::numeric_limits<std::size_t>::max();

  // Opacity below one makes what follows a group of its own, which then draws at full opacity within it.
  std::size_t OpenGroup(Style& style) {
    if (style.opacity >= 1) return kNoGroup;
    picture_.groups.push_back({picture_.shapes.size(), picture_.shapes.size(), style.opacity});
    style.opacity = 1;
    return picture_.groups.size() - 1;
  }

  // Takes in all shapes pushed since the matching OpenGroup. If none were, `first` equals `end`
  // and the group is empty.
  void CloseGroup(std::size_t group) {
    if (group != kNoGroup) picture_.groups[group].end = picture_.shapes.size();
  }

  // Draws the target as if it stood here: it inherits from this element's style and not from where
  // it was written. Any opacity still in the style multiplies with the target's own, since no
  // group is opened for the use itself.
  void Use(const pugi::xml_node& node, Style& style, int depth) {
    const pugi::xml_attribute href = node.attribute("href") ? node.attribute("href") : node.attribute("xlink:href");
    const std::string_view link = Trimmed(href.value());
    if (!link.starts_with('#')) RefuseValue(node, "href", link);
    const auto found = ids_.find(link.substr(1));
    if (found == ids_.end()) Refuse(node, fmt::format("refers to no \"{}\"", link));
    if (found->second.name() == std::string_view("symbol")) {
      Refuse(node, fmt::format("refers to \"{}\", a <symbol>, which is not drawn", link));
    }
    // Climbs from this element to the root, so a reference to itself or to anything round it is
    // refused at once with a clear message.
    for (pugi::xml_node holder = node; holder; holder = holder.parent()) {
      if (holder == found->second) Refuse(node, fmt::format("refers to \"{}\", which holds it", link));
    }
    // ApplyAll has already put in the element's own transform, so x and y shift the target inside
    // it, in the units that transform sets up.
    style.transform =
        Placing(node, style.transform * Affine{{1, 0}, {0, 1}, {Coordinate(node, "x", 0), Coordinate(node, "y", 1)}});
    // Uses that use each other repeat until the depth runs out.
    Walk(found->second, style, depth + 1);
  }

  // Returns false for a shape that draws nothing.
  bool BuildShape(const pugi::xml_node& node, std::string_view name, PathBuilder& builder) const {
    const auto at = [&](const char* attribute, int axis) { return Coordinate(node, attribute, axis); };
    if (name == "path") {
      const pugi::xml_attribute d = node.attribute("d");
      const std::optional<Path> path = ReadPath(d.value());
      if (!path) RefuseValue(node, "d", d.value());
      // `point` moves on by what each verb owns: one for a move or line, three for a cubic, none
      // for a close. A move, line, cubic and close use up five points.
      for (std::size_t verb = 0, point = 0; verb < path->verbs.size(); ++verb) {
        switch (path->verbs[verb]) {
          case Path::Verb::kMove: builder.Move(path->points[point++]); break;
          case Path::Verb::kLine: builder.Line(path->points[point++]); break;
          case Path::Verb::kCubic:
            builder.Cubic(path->points[point], path->points[point + 1], path->points[point + 2]);
            point += 3;
            break;
          case Path::Verb::kClose: builder.Close(); break;
        }
      }
      return true;
    }
    if (name == "rect") return BuildRect(node, builder);
    if (name == "circle" || name == "ellipse") {
      const Vec2 centre{at("cx", 0), at("cy", 1)};
      const Vec2 radii =
          name == "circle" ? Vec2{Coordinate(node, "r", 0), Coordinate(node, "r", 0)} : Vec2{at("rx", 0), at("ry", 1)};
      if (radii.x < 0 || radii.y < 0) Refuse(node, "has a radius below zero");
      if (radii.x == 0 || radii.y == 0) return false;
      builder.Ellipse(centre, radii);
      return true;
    }
    if (name == "line") {
      builder.Move({at("x1", 0), at("y1", 1)});
      builder.Line({at("x2", 0), at("y2", 1)});
      return true;
    }
    if (name == "polyline" || name == "polygon") {
      bool isWhole = false;
      const std::vector<float> numbers = ReadNumbers(node.attribute("points").value(), isWhole);
      // Each point needs two numbers, so an odd count is refused whole and not drawn up to the
      // last full pair.
      if (!isWhole || numbers.size() % 2 == 1) RefuseValue(node, "points", node.attribute("points").value());
      for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
        const Vec2 point{numbers[i], numbers[i + 1]};
        i == 0 ? builder.Move(point) : builder.Line(point);
      }
      // With no points there was no move, and so no outline to close.
      if (name == "polygon" && !numbers.empty()) builder.Close();
      return true;
    }
    // Gradients, definitions, titles and what this reader does not draw.
    return false;
  }

  // The outline starts on the top edge and goes right, down, left and back up, with y downwards.
  // Rounded corners are four quarter arcs, each starting where the straight side before it ends.
  bool BuildRect(const pugi::xml_node& node, PathBuilder& builder) const {
    const Vec2 corner{Coordinate(node, "x", 0), Coordinate(node, "y", 1)};
    const Vec2 size{Coordinate(node, "width", 0), Coordinate(node, "height", 1)};
    if (size.x < 0 || size.y < 0) Refuse(node, "has a side below zero");
    if (size.x == 0 || size.y == 0) return false;
    const bool hasX = node.attribute("rx");
    const bool hasY = node.attribute("ry");
    Vec2 radii{Coordinate(node, "rx", 0), Coordinate(node, "ry", 1)};
    // Copies the radius after it is resolved: an rx of 10% on a view box 200 wide is 20, and ry
    // becomes 20 whatever the height.
    if (hasX && !hasY) radii.y = radii.x;
    if (hasY && !hasX) radii.x = radii.y;
    if (radii.x < 0 || radii.y < 0) Refuse(node, "has a radius below zero");
    // Keeps opposite corners from overlapping. A rectangle of 100 by 20 with rx 30 gets radii of
    // 30 and 10, so its short sides are all curve.
    radii = {std::min(radii.x, size.x / 2), std::min(radii.y, size.y / 2)};
    const Vec2 far = corner + size;
    if (radii.x == 0 || radii.y == 0) {
      builder.Move(corner);
      builder.Line({far.x, corner.y});
      builder.Line(far);
      builder.Line({corner.x, far.y});
      builder.Close();
      return true;
    }
    builder.Move({corner.x + radii.x, corner.y});
    builder.Line({far.x - radii.x, corner.y});
    builder.Arc(radii, 0, false, true, {far.x, corner.y + radii.y});
    builder.Line({far.x, far.y - radii.y});
    builder.Arc(radii, 0, false, true, {far.x - radii.x, far.y});
    builder.Line({corner.x + radii.x, far.y});
    builder.Arc(radii, 0, false, true, {corner.x, far.y - radii.y});
    builder.Line({corner.x, corner.y + radii.y});
    builder.Arc(radii, 0, false, true, {corner.x + radii.x, corner.y});
    builder.Close();
    return true;
  }

  // A reference to the caller's node, not a copy, so that node must stay alive until Read returns.
  const pugi::xml_node& root_;
  Picture picture_;
  // Keys are views of the document's own strings, as are those of `gradients_`.
  std::map<std::string_view, pugi::xml_node> ids_;
  std::map<std::string_view, std::size_t> gradients_;
  std::size_t drawn_ = 0;
  std::size_t points_ = 0;
};

// The one root <svg> of a text within its length.
Picture ReadXml(std::string_view text) {
  pugi::xml_document document;
  // No entities or doctype to expand: the text is the whole of what is drawn.
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_utf8);
  if (!parsed) throw SvgError(fmt::format("not XML: {}", parsed.description()), parsed.offset);
  pugi::xml_node root;
  // pugixml accepts several elements at the top level, so they are looked through here. Comments
  // and declarations beside the root are skipped.
  for (const pugi::xml_node& node : document.children()) {
    if (node.type() != pugi::node_element) continue;
    if (root) throw SvgError("more than one root element", node.offset_debug());
    root = node;
  }
  if (!root || root.name() != std::string_view("svg")) throw SvgError("no root <svg>", 0);
  return Reader(root).Read();
}

}  // namespace

// The length is tested first, so the search for a zero byte and the parse run over at most
// kLongestText bytes.
Picture Read(std::string_view text) {
  if (text.size() > kLongestText) throw SvgError(fmt::format("an SVG of more than {} bytes", kLongestText), 0);
  // Read byte for byte as UTF-8, so that a place in the reading is that place in the text: an encoding that keeps
  // ASCII as it is reads the same, and UTF-16 or UTF-32, whose every ASCII letter has a zero byte, is refused.
  if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
    throw SvgError("a zero byte, as in UTF-16 or UTF-32: an SVG is read as UTF-8", zero);
  }
  try {
    return ReadXml(text);
  } catch (const std::bad_alloc&) {
    // Running out of memory reaches the caller as an SvgError like the other refusals. It belongs
    // to no one place in the text, so the offset is zero.
    throw SvgError("an SVG larger than the memory left to read it", 0);
  }
}

}  // namespace kest::svg
