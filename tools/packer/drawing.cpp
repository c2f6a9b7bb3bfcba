#include "packer/drawing.h"

#include <fmt/format.h>

#include <cstdio>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "engine/io/files.h"
#include "engine/text/strings.h"
#include "packer/raster.h"
#include "packer/source_text.h"

namespace kest::packer {
namespace {

constexpr int kDeepestUse = 16;

pugi::xml_node UsedBy(pugi::xml_node use) {
  const std::string_view link = use.attribute(use.attribute("href") ? "href" : "xlink:href").value();
  if (!link.starts_with('#')) return {};
  return use.root().find_node([&](pugi::xml_node node) { return link.substr(1) == node.attribute("id").value(); });
}

bool IsUndrawable(pugi::xml_node node) {
  static const std::set<std::string_view> kKnown = {
      "svg",     "g",        "defs", "use",  "path",           "rect",           "circle", "ellipse",
      "polygon", "polyline", "line", "stop", "linearGradient", "radialGradient", "title",  "desc"};
  if (node.type() != pugi::node_element) return false;
  return !kKnown.contains(node.name()) || (node.name() == std::string_view("use") && !UsedBy(node));
}

std::string SwapColours(std::string text, const Palette& palette) {
  for (std::size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1)) {
    const std::size_t length = text.find_first_not_of("0123456789abcdefABCDEF", at + 1) - at;
    const auto swap = palette.find(ToLower(text.substr(at, length)));
    if (swap != palette.end()) text.replace(at, length, swap->second);
  }
  return text;
}

// The reader knows no <use>: it becomes a group around a copy.
void ExpandUse(pugi::xml_node use) {
  const pugi::xml_node used = UsedBy(use);
  use.set_name("g");
  pugi::xml_node moved = use.append_child("g");
  moved.append_attribute("transform") =
      fmt::format("translate({} {})", use.attribute("x").as_float(), use.attribute("y").as_float()).c_str();
  moved.append_copy(used).remove_attribute("id");
}

// The reader takes a gradient's x2="1" for one pixel, not for the shape's whole width.
void WriteFractionsAsPercent(pugi::xml_node gradient) {
  if (gradient.attribute("gradientUnits").value() == std::string_view("userSpaceOnUse")) return;
  for (const char* name : {"x1", "y1", "x2", "y2", "cx", "cy", "fx", "fy", "r"}) {
    pugi::xml_attribute attribute = gradient.attribute(name);
    if (!attribute || std::string_view(attribute.value()).ends_with('%')) continue;
    attribute = fmt::format("{}%", attribute.as_float() * 100).c_str();
  }
}

void AdaptToReader(pugi::xml_node parent, int useDepth) {
  for (pugi::xml_node node : parent.children()) {
    const std::string_view name = node.name();
    const bool isUse = name == "use";
    if (name.ends_with("Gradient")) WriteFractionsAsPercent(node);
    if (isUse && useDepth == kDeepestUse) throw std::runtime_error("a <use> refers to itself");
    if (isUse) ExpandUse(node);
    AdaptToReader(node, useDepth + isUse);
  }
}

void SetAttribute(pugi::xml_node node, const char* name, const std::string& value) {
  node.remove_attribute(name);
  node.append_attribute(name) = value.c_str();
}

}  // namespace

Drawing Drawing::Read(const std::filesystem::path& file) {
  Drawing drawing{ReadFile(file)};
  pugi::xml_document document;
  if (const auto result = document.load_string(drawing.text.c_str()); !result) {
    throw PackError(PlaceOf(file, drawing.text, result.offset), result.description());
  }
  if (const pugi::xml_node node = document.find_node(IsUndrawable)) {
    throw PackError(PlaceOf(file, drawing.text, node.offset_debug()), fmt::format("cannot draw <{}>", node.name()));
  }

  const pugi::xml_node root = document.child("svg");
  Vec2 box;
  std::sscanf(root.attribute("viewBox").value(), "%*f%*[ ,]%*f%*[ ,]%f%*[ ,]%f", &box.x, &box.y);
  drawing.size = {root.attribute("width").as_float(box.x), root.attribute("height").as_float(box.y)};
  if (drawing.size.x <= 0 || drawing.size.y <= 0) throw PackError(file.string(), "needs a size or a viewBox");
  drawing.border = root.attribute("border").as_string(root.attribute("data-border").value());
  drawing.scale = root.attribute("scale").value();
  return drawing;
}

Bitmap Drawing::Rasterise(int width, int height, const Palette& palette) const {
  pugi::xml_document document;
  document.load_string(SwapColours(text, palette).c_str());
  pugi::xml_node root = document.child("svg");
  AdaptToReader(root, 0);
  if (!root.attribute("viewBox")) SetAttribute(root, "viewBox", fmt::format("0 0 {} {}", size.x, size.y));
  SetAttribute(root, "width", std::to_string(width));
  SetAttribute(root, "height", std::to_string(height));
  SetAttribute(root, "preserveAspectRatio", "none");

  std::ostringstream adapted;
  root.print(adapted, "", pugi::format_raw);
  return Resized(DecodePicture(adapted.str()), width, height);
}

}  // namespace kest::packer
