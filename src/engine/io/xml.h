#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kest {

// A mistake in an authored file. Its message starts with the file and the line.
class AuthoringError : public std::runtime_error {
 public:
  AuthoringError(std::string_view file, int line, std::string_view problem);
};

// An element that knows where it was written. Whatever fails here throws AuthoringError.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlElement> children;
  // The text between its tags.
  std::string text;
  std::string file;
  int line = 0;
  int textLine = 0;

  static XmlElement Parse(std::string_view file, std::string_view xml);

  bool Has(std::string_view attribute) const;
  std::string Text(std::string_view attribute, std::string_view fallback = {}) const;
  std::string Required(std::string_view attribute) const;
  float Number(std::string_view attribute, float fallback = 0) const;
  bool Flag(std::string_view attribute) const;
  // `parse` gets the attribute's text, or the fallback, and may throw std::invalid_argument.
  template <class Parser>
  auto Read(std::string_view attribute, std::string_view fallback, Parser parse) const {
    try {
      return parse(Text(attribute, fallback));
    } catch (const std::invalid_argument& error) {
      Fail(std::string(attribute) + ": " + error.what());
    }
  }

  // Fails on another name or on any other attribute.
  void Expect(std::string_view expectedName, std::initializer_list<std::string_view> allowed) const;
  [[noreturn]] void Fail(std::string_view problem) const;
};

}  // namespace kest
