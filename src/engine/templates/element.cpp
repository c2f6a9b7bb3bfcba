/*
 * Turns XML text into a tree of elements and gives lookup and editing of their attributes. Parsing
 * copies the XML tree node by node, and each element and attribute gets an origin, so that a later
 * failure can name its file and line. File names and attribute names go into process-wide tables,
 * each behind its own mutex, which only grow, so views into them stay valid after the lock is
 * released.
 */
#include "engine/templates/element.h"

#include <fmt/core.h>

#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "engine/io/xml.h"
#include "engine/templates/template.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

// The names of the files that origins number, the first for none.
struct Files {
  std::mutex mutex;
  // A deque, since appending to it leaves the existing strings in place, and File returns views of
  // them.
  std::deque<std::string> names{std::string()};
  std::map<std::string, std::uint32_t, std::less<>> numbers;
};

Files& InternedFiles() {
  // Never destroyed, so views of the names hold even while other statics are torn down at exit.
  [[clang::no_destroy]] static Files files;
  return files;
}

Element Convert(const XmlElement& source, const Origin& file) {
  Element element{source.name, file.AtLine(source.line)};
  if (!source.text.empty()) file.AtLine(source.textLine).Fail("text belongs in an attribute");
  for (const auto& [name, value] : source.attributes)
    element.attributes.push_back({AttributeName(name), value, element.origin});
  for (const XmlElement& child : source.children) element.children.push_back(Convert(child, file));
  return element;
}

}  // namespace

AttributeName::AttributeName(std::string_view name) {
  [[clang::no_destroy]] static std::mutex mutex;
  [[clang::no_destroy]] static std::set<std::string, std::less<>> names;
  const std::scoped_lock lock(mutex);
  const auto found = names.find(name);
  // Set nodes don't move when others are inserted, so the view stays good.
  text_ = found != names.end() ? *found : *names.emplace(name).first;
}

Origin::Origin(std::string_view file, int line) : line(line) {
  Files& files = InternedFiles();
  const std::scoped_lock lock(files.mutex);
  // The number is the size before the append, hence the index the name is about to get: the first
  // file gets 1, as 0 is the empty name.
  const auto [number, isNew] = files.numbers.try_emplace(std::string(file), files.names.size());
  if (isNew) files.names.emplace_back(file);
  file_ = number->second;
}

std::string_view Origin::File() const {
  Files& files = InternedFiles();
  const std::scoped_lock lock(files.mutex);
  return files.names[file_];
}

std::string Origin::Describe(std::string_view problem) const { return fmt::format("{}:{}: {}", File(), line, problem); }
void Origin::Fail(std::string_view problem) const { throw TemplateError(Describe(problem)); }

Element Element::Parse(std::string_view xml, std::string_view file) {
  try {
    return Convert(XmlElement::Parse(file, xml), Origin(file, 0));
  } catch (const AuthoringError& error) {
    throw TemplateError(error.what());
  }
}

const Attribute* Element::Find(std::string_view name) const {
  const auto found = std::ranges::find_if(attributes, [&](const Attribute& each) { return each.name == name; });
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
  // Views the interned or literal text rather than the attribute, so it survives the move below.
  const std::string_view name = attribute.name;
  if (name != "script" && name != "with" && name != "field" && name != "style") Remove(name);
  attributes.push_back(std::move(attribute));
}

void Element::Remove(std::string_view name) {
  std::erase_if(attributes, [&](const Attribute& attribute) { return attribute.name == name; });
}

std::string Element::NodeName() const {
  if (const Attribute* name = Find("name")) return name->value;
  const std::string_view fields = Value("field");
  // With field="icon label" the name is "icon"; without a space, find gives npos and substr keeps
  // the whole value.
  return fields.empty() ? defaultName : std::string(fields.substr(0, fields.find(' ')));
}

std::vector<std::string> Words(std::string_view value) {
  List<std::string> words = Split(value, ' ', EmptyParts::Drop);
  return {std::make_move_iterator(words.begin()), std::make_move_iterator(words.end())};
}

}  // namespace kest
