/*
 * Turns SVG text into a checked drawing and later into pixels. Read parses the text twice, first
 * with pugixml to find elements that cannot be drawn and then with the SVG reader for the size,
 * and turns the failures of both into a PackError at their place in the file. Rasterise starts
 * again from the kept text, so that a palette can be applied by swapping colours in it.
 */
#include "packer/drawing.h"

#include <fmt/format.h>

#include <pugixml.hpp>
#include <set>

#include "engine/io/files.h"
#include "engine/render/svg_raster.h"
#include "engine/render/svg_reader.h"
#include "engine/text/strings.h"
#include "packer/source_text.h"

namespace kest::packer {
namespace {

// Resolves only links into the same document, such as "#wheel". Any other link, or an id that is
// not there, gives a null node, which IsUndrawable reports.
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
    // The length includes the hash, so "#aabbcc" gives 7. When the digits run to the end of the
    // text, the huge length is cut down by substr and replace. The search goes on behind the hash,
    // so a replacement is not itself replaced.
    const std::size_t length = text.find_first_not_of("0123456789abcdefABCDEF", at + 1) - at;
    const auto swap = palette.find(ToLower(text.substr(at, length)));
    if (swap != palette.end()) text.replace(at, length, swap->second);
  }
  return text;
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

  try {
    drawing.size = svg::Read(drawing.text).size;
  } catch (const svg::SvgError& error) {
    throw PackError(PlaceOf(file, drawing.text, error.Offset()), error.what());
  }
  const pugi::xml_node root = document.child("svg");
  drawing.border = root.attribute("border").as_string(root.attribute("data-border").value());
  drawing.scale = root.attribute("scale").value();
  return drawing;
}

Bitmap Drawing::Rasterise(int width, int height, const Palette& palette) const {
  svg::Picture picture = svg::Read(SwapColours(text, palette));
  // Stretched to the cell it is packed into.
  picture.keepsAspect = false;
  return svg::Rasterise(picture, width, height);
}

}  // namespace kest::packer
