#include "engine/templates/element.h"

#include <fmt/core.h>

#include <pugixml.hpp>

#include "engine/templates/template.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

constexpr int kDeepestNesting = 100;

std::string_view Interned(std::string_view file) {
  [[clang::no_destroy]] static std::set<std::string, std::less<>> files;
  return *files.emplace(file).first;
}

class Reader {
 public:
  Reader(std::string_view xml, std::string_view file) : file_(Interned(file)) {
    for (std::size_t at = xml.find('\n'); at != xml.npos; at = xml.find('\n', at + 1)) lineEnds_.push_back(at);
  }

  Origin At(std::ptrdiff_t offset) const {
    return {file_, 1 + static_cast<int>(std::ranges::lower_bound(lineEnds_, offset) - lineEnds_.begin())};
  }

  Element Read(const pugi::xml_node& node, int depth = 0) const {
    Element element{node.name(), At(node.offset_debug())};
    if (node.type() != pugi::node_element) element.origin.Fail("text belongs in an attribute");
    if (depth > kDeepestNesting) element.origin.Fail("nested too deeply");
    for (const pugi::xml_attribute& attribute : node.attributes()) {
      if (element.Find(attribute.name())) element.origin.Fail(fmt::format("\"{}\" is given twice", attribute.name()));
      element.attributes.push_back({attribute.name(), attribute.value(), element.origin});
    }
    for (const pugi::xml_node& child : node.children()) element.children.push_back(Read(child, depth + 1));
    return element;
  }

 private:
  std::string_view file_;
  std::vector<std::ptrdiff_t> lineEnds_;
};

}  // namespace

std::string Origin::Describe(std::string_view problem) const { return fmt::format("{}:{}: {}", file, line, problem); }
void Origin::Fail(std::string_view problem) const { throw TemplateError(Describe(problem)); }

Element Element::Parse(std::string_view xml, std::string_view file) {
  const Reader reader(xml, file);
  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) reader.At(result.offset).Fail(result.description());
  const pugi::xml_node root = document.document_element();
  if (root.next_sibling()) reader.At(root.next_sibling().offset_debug()).Fail("a file has one root");
  return reader.Read(root);
}

const Attribute* Element::Find(std::string_view name) const {
  const auto found = std::ranges::find(attributes, name, &Attribute::name);
  return found == attributes.end() ? nullptr : &*found;
}

std::string_view Element::Value(std::string_view name) const {
  const Attribute* attribute = Find(name);
  return attribute ? attribute->value : std::string_view();
}

const std::string& Element::Required(std::string_view name) const {
  const Attribute* attribute = Find(name);
  if (!attribute) origin.Fail(fmt::format("{} needs \"{}\"", tag, name));
  return attribute->value;
}

void Element::Set(Attribute attribute) {
  const std::string& name = attribute.name;
  if (name != "script" && name != "with" && name != "field" && name != "style") Remove(name);
  attributes.push_back(std::move(attribute));
}

void Element::Remove(std::string_view name) {
  std::erase_if(attributes, [&](const Attribute& attribute) { return attribute.name == name; });
}

std::string Element::NodeName() const {
  if (const Attribute* name = Find("name")) return name->value;
  const std::string_view fields = Value("field");
  return fields.empty() ? defaultName : std::string(fields.substr(0, fields.find(' ')));
}

std::vector<std::string> Words(std::string_view value) { return Split(value, ' ', EmptyParts::Drop); }

}  // namespace kest
