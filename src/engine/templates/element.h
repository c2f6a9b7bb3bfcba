#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kest {

// Where something was written. The file's name is interned, so it outlives every template.
struct Origin {
  std::string_view file;
  int line = 0;

  std::string Describe(std::string_view problem) const;
  // Throws TemplateError.
  [[noreturn]] void Fail(std::string_view problem) const;
};

struct Attribute {
  std::string name;
  std::string value;
  Origin origin;
};

struct Element {
  std::string tag;
  Origin origin;
  std::vector<Attribute> attributes;
  std::vector<Element> children;
  // Once expanded: what to call a node that has neither a name nor a field.
  std::string defaultName;

  // Throws TemplateError.
  static Element Parse(std::string_view xml, std::string_view file);

  const Attribute* Find(std::string_view name) const;
  // Empty when it is absent.
  std::string_view Value(std::string_view name) const;
  // Throws TemplateError when it is absent.
  const std::string& Required(std::string_view name) const;
  // Replaces the attribute of that name, except for those that add up: script, with, field and style.
  void Set(Attribute attribute);
  void Remove(std::string_view name);
  std::string NodeName() const;
};

// The words of an attribute's value.
std::vector<std::string> Words(std::string_view value);

}  // namespace kest
