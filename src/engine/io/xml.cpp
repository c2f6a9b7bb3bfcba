/*
 * Turns XML text into a tree of XmlElement values that no longer need the parser's document. Parse
 * lets pugixml read the text, and Convert copies the nodes recursively, using Lines to turn byte
 * offsets into line numbers. Each element keeps its file and line, so the typed getters and Expect
 * can report a mistake through Fail long after parsing.
 */
#include "engine/io/xml.h"

#include <pugixml.hpp>

#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

// Bounds the recursion of Convert. The root has depth 0, so an element at depth 101 is the first
// to fail.
constexpr int kDeepestNesting = 100;

class Lines {
 public:
  explicit Lines(std::string_view text) {
    for (auto at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ends_.push_back(at);
  }
  int At(std::ptrdiff_t offset) const { return 1 + (std::ranges::lower_bound(ends_, offset) - ends_.begin()); }

 private:
  std::vector<std::ptrdiff_t> ends_;
};

XmlElement Convert(pugi::xml_node node, std::string_view file, const Lines& lines, int depth = 0) {
  XmlElement element{.name = node.name(), .file = std::string(file), .line = lines.At(node.offset_debug())};
  if (depth > kDeepestNesting) element.Fail("nested too deeply");
  // Counted first: a figure is some forty parts of five attributes, and each growth moves them all.
  std::size_t attributes = 0;
  std::size_t children = 0;
  for ([[maybe_unused]] const pugi::xml_attribute attribute : node.attributes()) ++attributes;
  for (const pugi::xml_node child : node.children()) children += child.type() == pugi::node_element;
  element.attributes.reserve(attributes);
  element.children.reserve(children);
  for (const pugi::xml_attribute attribute : node.attributes()) {
    // pugixml accepts a repeated attribute, and the getters would see only the first.
    if (element.Has(attribute.name())) element.Fail(Format("\"{0}\" is given twice", attribute.name()));
    element.attributes.emplace_back(attribute.name(), attribute.value());
  }
  for (const pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element) {
      element.children.push_back(Convert(child, file, lines, depth + 1));
      continue;
    }
    // Text may come in pieces around child elements: "a<b/>c" gives "ac", with the line of the
    // first piece. Without text the line stays 0.
    if (element.text.empty()) element.textLine = lines.At(child.offset_debug());
    element.text += child.value();
  }
  return element;
}

}  // namespace

AuthoringError::AuthoringError(std::string_view file, int line, std::string_view problem)
    : std::runtime_error(Format("{0}:{1}: {2}", file, line, problem)) {}

XmlElement XmlElement::Parse(std::string_view file, std::string_view xml) {
  const Lines lines(xml);
  pugi::xml_document document;
  // With the encoding fixed to UTF-8 nothing is converted, so the parser's offsets count bytes of
  // `xml`, as Lines does.
  const pugi::xml_parse_result result =
      document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) throw AuthoringError(file, lines.At(result.offset), result.description());
  // A text without any element has failed above, so there is a root. The default options drop
  // comments, so one after the root is no second sibling.
  const pugi::xml_node root = document.document_element();
  if (const pugi::xml_node second = root.next_sibling())
    throw AuthoringError(file, lines.At(second.offset_debug()), "a file has one root");
  return Convert(root, file, lines);
}

bool XmlElement::Has(std::string_view attribute) const {
  return std::ranges::any_of(attributes, [&](const auto& entry) { return entry.first == attribute; });
}

std::string XmlElement::Text(std::string_view attribute, std::string_view fallback) const {
  for (const auto& [key, value] : attributes)
    if (key == attribute) return value;
  return std::string(fallback);
}

std::string XmlElement::Required(std::string_view attribute) const {
  if (!Has(attribute)) Fail(Format("<{0}> needs {1}", name, attribute));
  return Text(attribute);
}

float XmlElement::Number(std::string_view attribute, float fallback) const {
  // Only a missing attribute gets the fallback; one that is present but malformed, infinite or not
  // a number fails.
  if (!Has(attribute)) return fallback;
  const std::optional<float> number = ParseFloat(Text(attribute));
  if (!number || !std::isfinite(*number)) Fail(Format("{0} is not a number", attribute));
  return *number;
}

bool XmlElement::Flag(std::string_view attribute) const {
  const std::optional<bool> flag = ParseBool(Text(attribute, "false"));
  if (!flag) Fail(Format("{0} is neither true nor false", attribute));
  return *flag;
}

void XmlElement::Expect(std::string_view expectedName, std::initializer_list<std::string_view> allowed) const {
  if (name != expectedName) Fail(Format("<{0}> where <{1}> belongs", name, expectedName));
  for (const auto& [key, value] : attributes)
    if (std::ranges::find(allowed, key) == allowed.end()) Fail(Format("<{0}> has no attribute {1}", name, key));
}

void XmlElement::Fail(std::string_view problem) const { throw AuthoringError(file, line, problem); }

}  // namespace kest
