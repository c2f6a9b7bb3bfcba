#include "engine/templates/element.h"

#include <fmt/core.h>

#include "engine/io/xml.h"
#include "engine/templates/template.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

std::string_view Interned(std::string_view file) {
  [[clang::no_destroy]] static std::set<std::string, std::less<>> files;
  return *files.emplace(file).first;
}

Element Convert(const XmlElement& source, std::string_view file) {
  Element element{source.name, {file, source.line}};
  if (!source.text.empty()) Origin{file, source.textLine}.Fail("text belongs in an attribute");
  for (const auto& [name, value] : source.attributes) element.attributes.push_back({name, value, element.origin});
  for (const XmlElement& child : source.children) element.children.push_back(Convert(child, file));
  return element;
}

}  // namespace

std::string Origin::Describe(std::string_view problem) const { return fmt::format("{}:{}: {}", file, line, problem); }
void Origin::Fail(std::string_view problem) const { throw TemplateError(Describe(problem)); }

Element Element::Parse(std::string_view xml, std::string_view file) {
  try {
    return Convert(XmlElement::Parse(file, xml), Interned(file));
  } catch (const AuthoringError& error) {
    throw TemplateError(error.what());
  }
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
