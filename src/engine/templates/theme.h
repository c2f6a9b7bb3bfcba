#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.h"
#include "engine/templates/element.h"

namespace kest {

// The files under "theme/": colours, styles, short attribute names and the elements that templates are written in.
struct Theme {
  template <class T>
  using ByName = std::map<std::string, T, std::less<>>;
  // For names that every attribute of every node is looked up by.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  template <class T>
  using Hashed = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

  // An attribute that sets a component's field, and brings the component along when the node lacks it.
  struct Shorthand {
    std::string component;
    std::string field;
  };

  // Never null: without theme files it is empty.
  static Ref<Theme> Current();
  static Ref<Theme> Load(std::string_view folder);

  // The style for that element, or with an empty `element` for any node. Null when there is none.
  const Element* FindStyle(std::string_view name, std::string_view element) const;
  // Turns "name" or "name/percent" into a "#" colour. Anything else comes back as it is.
  std::string ResolveColor(std::string_view text, std::string_view palette = {}) const;

  ByName<std::string> colors;
  // Colours that mean something else on another background.
  ByName<ByName<std::string>> palettes;
  Hashed<Shorthand> shorthands;
  // The game's subclasses, made wherever a template asks for the class.
  Hashed<std::string> substitutes;
  ByName<Element> definitions;
  ByName<Element> styles;
  std::vector<std::string> searchFolders;

 private:
  void Add(const Element& entry);
  std::string Resolved(std::string_view text, std::string_view palette) const;

  // What ResolveColor gave, by palette and text; a theme does not change once loaded.
  mutable std::mutex resolvedMutex_;
  mutable ByName<Hashed<std::string>> resolved_;
};

}  // namespace kest
