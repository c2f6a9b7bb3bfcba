/*
 * Rewrites an element tree until no definition, include, style, condition or repeat is left in it.
 * A file's root is handled as a definition called without arguments. Call binds parameters, fills
 * slots and passes the body's root to ExpandOne, which returns to Call for another definition or
 * include and otherwise sends the children through ExpandInto, where conditions and repeats are
 * settled. A file goes through ReadFile before its elements are expanded, since that collects its
 * definitions.
 */
#include "engine/templates/expander.h"

#include <fmt/core.h>

#include "engine/resources/resources.h"
#include "engine/scene/bindings.h"
#include "engine/templates/template.h"
#include "engine/templates/theme.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

// Both limits are held against the same depth, which grows with each call and each level of
// children. The lower one lets a cycle of includes be reported as such first.
constexpr int kDeepestInclude = 150;
constexpr int kDeepestExpansion = 250;
constexpr int kMostRepeats = 1000;
// Room for what the styles of an element usually bring.
constexpr std::size_t kUsualStyleAttributes = 8;

using Arguments = Theme::ByName<Attribute>;

bool IsCondition(const Attribute& attribute) { return attribute.name == "if" || attribute.name == "unless"; }
// Any other text counts as true, "0" included.
bool IsTrue(std::string_view value) { return !value.empty() && value != "false"; }
bool IsNoNode(const Element& element) { return element.tag == "With" || element.tag == "Item"; }

// A value that is just a parameter counts as written where the argument was, which errors and bindings go by.
void Substitute(Attribute& attribute, const Arguments& arguments) {
  constexpr std::string_view kNameLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
  std::string& value = attribute.value;
  // With x given as 12, "a$x/b" has at 1 and length 2, becomes "a12/b" and goes on at 3, behind
  // the inserted text. So a $ within an argument is not replaced in turn.
  for (std::size_t at = value.find('$'); at != value.npos; at = value.find('$', at)) {
    const std::size_t length = std::min(value.find_first_not_of(kNameLetters, at + 1), value.size()) - at;
    const auto argument = arguments.find(std::string_view(value).substr(at + 1, length - 1));
    if (argument == arguments.end()) {
      // An unknown name stays in the text, as $index must until its Repeat is expanded.
      at += length;
      continue;
    }
    if (length == value.size()) attribute.origin = argument->second.origin;
    value.replace(at, length, argument->second.value);
    at += argument->second.value.size();
  }
}

// An attribute that comes out empty is dropped.
void Substitute(Element& element, const Arguments& arguments) {
  auto kept = element.attributes.begin();
  for (Attribute& attribute : element.attributes) {
    const bool wasEmpty = attribute.value.empty();
    Substitute(attribute, arguments);
    // One that was written empty stays. A condition stays too, since without its "if" the element
    // would be shown.
    if (!wasEmpty && attribute.value.empty() && !IsCondition(attribute)) continue;
    if (&*kept != &attribute) *kept = std::move(attribute);
    ++kept;
  }
  element.attributes.erase(kept, element.attributes.end());
  for (Element& child : element.children) Substitute(child, arguments);
}

using Fillings = Theme::ByName<std::vector<Element>>;

// Takes what it uses out of `fillings`. A slot that gets nothing keeps its own children.
void FillSlots(Element& parent, Fillings& fillings) {
  if (std::ranges::none_of(parent.children, [](const Element& child) { return child.tag == "Slot"; })) {
    for (Element& child : parent.children) FillSlots(child, fillings);
    return;
  }
  std::vector<Element> children;
  for (Element& child : parent.children) {
    if (child.tag != "Slot") {
      FillSlots(child, fillings);
      children.push_back(std::move(child));
      continue;
    }
    // Extracting removes the entry, so a second Slot of the same name falls back to its own
    // children, and Call can tell what found no place.
    auto filling = fillings.extract(std::string(child.Value("name")));
    for (Element& each : filling ? filling.mapped() : child.children) {
      // Passes content on: a Slot named a with slot set to b, placed inside the use of another
      // definition, labels its content so that the next Call puts it into slot b.
      if (const Attribute* onward = child.Find("slot")) each.Set(*onward);
      children.push_back(std::move(each));
    }
  }
  parent.children = std::move(children);
}

// Sets has-NAME for each named Slot in the body. An unfilled one gives an empty text, which counts
// as false, so a condition on $has-title can leave out the frame around a missing title.
void NoteSlots(const Element& element, const Fillings& fillings, Arguments& arguments) {
  if (const std::string_view name = element.Value("name"); element.tag == "Slot" && !name.empty()) {
    arguments[fmt::format("has-{}", name)] = {"", fillings.contains(name) ? "true" : "", element.origin};
  }
  for (const Element& child : element.children) NoteSlots(child, fillings, arguments);
}

// Direct children win over deeper ones; after that each child's subtree is searched in order. With
// and Item cannot be the result, though their children are searched.
Element* FindNamed(Element& parent, std::string_view name) {
  for (Element& child : parent.children) {
    if (!IsNoNode(child) && child.NodeName() == name) return &child;
  }
  for (Element& child : parent.children) {
    if (Element* found = FindNamed(child, name)) return found;
  }
  return nullptr;
}

class Expander {
 public:
  Element ExpandFile(Element root) {
    const Definition file = ReadFile(std::move(root));
    return Call(file, Element{.origin = file.body.origin}, 0);
  }

 private:
  struct Definition {
    std::vector<Attribute> parameters;
    Element body;
  };

  // The attributes of a Define, less its name, are its parameters, and their values are the
  // defaults.
  static Definition ReadDefinition(const Element& define) {
    if (define.children.size() != 1) define.origin.Fail("a definition has one root");
    Definition definition{define.attributes, define.children.front()};
    std::erase_if(definition.parameters, [](const Attribute& each) { return each.name == "name"; });
    return definition;
  }

  Definition ReadFile(Element root) {
    Definition file;
    for (const Element& child : root.children) {
      if (child.tag == "Params") file.parameters = child.attributes;
      if (child.tag == "Define") local_[{child.origin.File(), child.Required("name")}] = child;
    }
    std::erase_if(root.children, [](const Element& child) { return child.tag == "Params" || child.tag == "Define"; });
    file.body = std::move(root);
    return file;
  }

  // Goes by the file in which the element was written, so slot content keeps the definitions of
  // its own file even inside another's template. These come before the theme's.
  const Element* FindDefinition(const Element& use) const {
    if (const auto found = local_.find({use.origin.File(), use.tag}); found != local_.end()) return &found->second;
    const auto found = theme_->definitions.find(use.tag);
    return found == theme_->definitions.end() ? nullptr : &found->second;
  }

  // Puts the attributes of the styles for `tag` beneath the element's own. Other styles stay, for an inner element.
  void ApplyStyles(Element& element, std::string_view tag) const {
    // Names are not repeated but for those that add up, so without a style the attributes would stay as they are.
    if (!element.Find("style")) return;
    Element styled;
    styled.attributes.reserve(element.attributes.size() + kUsualStyleAttributes);
    for (const Attribute& attribute : element.attributes) {
      if (attribute.name != "style") continue;
      for (const std::string& name : Words(attribute.value)) {
        if (const Element* style = theme_->FindStyle(name, tag)) {
          for (const Attribute& each : style->attributes) styled.Set(each);
        } else if (tag.empty()) {
          // An empty tag marks the last chance to find a style.
          attribute.origin.Fail(fmt::format("there is no style \"{}\" for this element", name));
        } else {
          // With "big red" on a Button, where big has a style for Button and red has none, red
          // stays as a style attribute, which Call hands on to the root of the definition.
          styled.Set({"style", name, attribute.origin});
        }
      }
    }
    element.Remove("style");
    for (Attribute& attribute : element.attributes) styled.Set(std::move(attribute));
    element.attributes = std::move(styled.attributes);
  }

  Element Call(const Definition& definition, Element use, int depth) {
    Arguments arguments;
    for (const Attribute& parameter : definition.parameters) {
      // Arguments are taken off the use, so that what remains can be set on the body's root below.
      const Attribute* given = use.Find(parameter.name);
      arguments[std::string(parameter.name)] = given ? *given : parameter;
      use.Remove(parameter.name);
    }
    Fillings fillings;
    std::vector<Element> forRoot;
    std::vector<Element> changes;
    for (Element& child : use.children) {
      const std::string slot(child.Value("slot"));
      child.Remove("slot");
      (child.tag == "Set" ? changes : IsNoNode(child) ? forRoot : fillings[slot]).push_back(std::move(child));
    }

    // A copy, since the definition may be called again. Slots are noted while they still stand in
    // the body, and parameters are replaced before the caller's children come in, so that a $ in
    // those is not taken for a parameter of this definition.
    Element body = definition.body;
    NoteSlots(body, fillings, arguments);
    Substitute(body, arguments);
    FillSlots(body, fillings);
    for (auto& [slot, left] : fillings) {
      // FillSlots has taken out what was used, so a name still here matches no Slot. Content
      // without a slot name goes to the end of the root's children. No list is empty, as each was
      // made by adding to it.
      if (!slot.empty()) left.front().origin.Fail(fmt::format("there is no slot \"{}\"", slot));
      std::ranges::move(left, std::back_inserter(body.children));
    }
    std::ranges::move(forRoot, std::back_inserter(body.children));
    body.attributes.reserve(body.attributes.size() + use.attributes.size());
    for (Attribute& attribute : use.attributes) body.Set(std::move(attribute));

    Element result = ExpandOne(std::move(body), depth + 1);
    result.origin = use.origin;
    // Changes wait for the expanded tree, because they look up nodes by name, and those may come
    // from definitions further in.
    for (Element& change : changes) ApplyChange(result, std::move(change), depth);
    return result;
  }

  void ApplyChange(Element& root, Element change, int depth) {
    const std::string path = change.Required("target");
    Element* target = &root;
    for (const std::string& name : Split(path, '/')) {
      target = FindNamed(*target, name);
      if (!target) change.origin.Fail(fmt::format("there is no node \"{}\"", path));
    }
    change.Remove("target");
    ApplyStyles(change, "");
    for (Attribute& attribute : change.attributes) target->Set(std::move(attribute));
    for (Element& child : change.children) ExpandInto(target->children, std::move(child), depth + 1);
  }

  Element Include(Element use, int depth) {
    const std::string name = use.Required("template");
    if (depth > kDeepestInclude) use.origin.Fail(fmt::format("{} includes itself", name));
    use.Remove("template");
    const std::optional<std::string> path = LocateTemplate(name);
    if (!path) use.origin.Fail(fmt::format("there is no template \"{}\"", name));
    const Definition file = ReadFile(Element::Parse(Resources::Read(*path).value_or(""), *path));
    Element result = Call(file, std::move(use), depth);
    // Menus/Button gives Button; without a slash rfind gives npos, which wraps to 0 and keeps the
    // whole name.
    result.defaultName = name.substr(name.rfind('/') + 1);
    return result;
  }

  Element ExpandOne(Element element, int depth) {
    if (depth > kDeepestExpansion) element.origin.Fail(fmt::format("{} contains itself", element.tag));
    if (element.tag == "Use") return Include(std::move(element), depth);
    const std::string tag = element.tag;
    if (const Element* define = FindDefinition(element)) {
      // Before the call, so that a style can also give values for parameters.
      ApplyStyles(element, tag);
      Element result = Call(ReadDefinition(*define), std::move(element), depth);
      result.defaultName = tag;
      return result;
    }

    if (!IsNoNode(element)) ApplyStyles(element, "");
    if (!IsNoNode(element) && tag != "Node" && tag != "Scene" && tag != "Data") {
      if (!TypeInfo::Find(tag)) element.origin.Fail(fmt::format("there is no element or component \"{}\"", tag));
      element.attributes.insert(element.attributes.begin(), {"with", tag, element.origin});
      element.tag = "Node";
    }
    element.defaultName = tag;
    std::vector<Element> children = std::exchange(element.children, {});
    element.children.reserve(children.size());
    for (Element& child : children) ExpandInto(element.children, std::move(child), depth + 1);
    return element;
  }

  void ExpandInto(std::vector<Element>& siblings, Element element, int depth) {
    // An element that is left out is not expanded at all, which lets a definition contain itself
    // behind a condition. The "if" is looked for first because an absent one must not count as
    // false.
    if ((element.Find("if") && !IsTrue(element.Value("if"))) || IsTrue(element.Value("unless"))) return;
    std::erase_if(element.attributes, &IsCondition);
    if (element.tag != "Repeat") return siblings.push_back(ExpandOne(std::move(element), depth));

    const int count = ParseInt(element.Required("count")).value_or(-1);
    if (count < 0 || count > kMostRepeats) element.origin.Fail("that is no count");
    for (int index = 0; index < count; ++index) {
      const Arguments arguments{{"index", {"", std::to_string(index), element.origin}},
                                {"number", {"", std::to_string(index + 1), element.origin}}};
      // Each round works on a fresh copy, since substitution overwrites the $ names. It comes
      // before ExpandInto so that conditions and inner counts can use the index.
      for (Element child : element.children) {
        Substitute(child, arguments);
        ExpandInto(siblings, std::move(child), depth + 1);
      }
    }
  }

  Ref<Theme> theme_ = Theme::Current();
  // Each file's own definitions, by file and name.
  std::map<std::pair<std::string_view, std::string>, Element> local_;
};

}  // namespace

std::optional<std::string> LocateTemplate(std::string_view path) {
  // For Button and the search folder Widgets this tries Button.prefab, then Widgets/Button.prefab;
  // the first that exists wins.
  const std::string file = fmt::format("{}{}", path, Template::kExtension);
  if (Resources::Exists(file)) return file;
  const Ref<Theme> theme = Theme::Current();
  for (const std::string& folder : theme->searchFolders) {
    if (std::string inFolder = folder + '/' + file; Resources::Exists(inFolder)) return inFolder;
  }
  return std::nullopt;
}

namespace {

// Calls and styles grow an element's attributes in place, and an expanded template is kept as long as the game runs:
// without this a third of its attributes' room went unused.
void FitToSize(Element& element) {
  element.attributes.shrink_to_fit();
  element.children.shrink_to_fit();
  for (Element& child : element.children) FitToSize(child);
}

}  // namespace

Element Expand(Element root) {
  Element expanded = Expander().ExpandFile(std::move(root));
  FitToSize(expanded);
  return expanded;
}

}  // namespace kest
