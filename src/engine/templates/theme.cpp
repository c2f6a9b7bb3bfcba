/*
 * Gathers what templates share, such as colors, definitions and styles, from the files of one
 * folder. Load parses each file, and Add sorts its entries by tag into maps, which the lookups
 * then read. Load also installs LookUpColor for color names; it asks for the current theme each
 * time and so is tied to none. Resolved colors are cached and not worked out again, so the maps
 * have to be complete before the first lookup.
 */
#include "engine/templates/theme.h"

#include <fmt/core.h>

#include "engine/resources/resources.h"
#include "engine/scene/field_type.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

constexpr std::string_view kFolder = "theme/";

// Style big for Button has the key "Button.big"; with an empty element it is ".big".
std::string StyleKey(std::string_view name, std::string_view element) { return fmt::format("{}.{}", element, name); }

std::string_view Mapped(const Theme::ByName<std::string>& names, std::string_view name) {
  const auto found = names.find(name);
  return found == names.end() ? name : found->second;
}

bool LookUpColor(std::string_view name, Color& value) {
  if (name.starts_with('#')) return false;
  const std::string resolved = Theme::Current()->ResolveColor(name);
  // ResolveColor gives an unknown name back as text, which shows by the missing #.
  if (!resolved.starts_with('#')) return false;
  ParseField(resolved, value);
  return true;
}

}  // namespace

Ref<Theme> Theme::Current() {
  const Ref<Theme> theme = Resources::Load<Theme>(kFolder);
  // Without theme files an empty theme stands in, so callers need no null check.
  return theme ? theme : MakeRef<Theme>();
}

Ref<Theme> Theme::Load(std::string_view folder) {
  const std::vector<std::string> files = Resources::Paths(folder);
  if (files.empty()) return nullptr;
  const Ref<Theme> theme = MakeRef<Theme>();
  for (const std::string& file : files) {
    const Element root = Element::Parse(Resources::Read(file).value_or(""), file);
    for (const Element& entry : root.children) theme->Add(entry);
  }
  SetColorNames(&LookUpColor);
  return theme;
}

// A later color or style replaces an earlier one of the same name, while a second Define fails.
void Theme::Add(const Element& entry) {
  if (entry.tag == "Colors") {
    const std::string palette(entry.Value("palette"));
    for (const Attribute& color : entry.attributes) {
      (palette.empty() ? colors : palettes[palette])[std::string(color.name)] = color.value;
    }
  } else if (entry.tag == "Define") {
    if (!definitions.emplace(entry.Required("name"), entry).second) entry.origin.Fail("the name is taken");
  } else if (entry.tag == "Style") {
    Element style = entry;
    // Taken off, or they would be set on the elements that use the style.
    style.Remove("name");
    style.Remove("for");
    for (const std::string& element : Split(entry.Value("for"), ' ')) {
      styles[StyleKey(entry.Required("name"), element)] = style;
    }
  } else if (entry.tag == "Shorthands") {
    for (const Attribute& each : entry.attributes) {
      if (each.name != "for") shorthands[std::string(each.name)] = {entry.Required("for"), each.value};
    }
  } else if (entry.tag == "Substitute") {
    substitutes[entry.Required("component")] = entry.Required("with");
  } else if (entry.tag == "Search") {
    searchFolders = Words(entry.Required("folders"));
  } else {
    entry.origin.Fail(fmt::format("a theme has no {}", entry.tag));
  }
}

const Element* Theme::FindStyle(std::string_view name, std::string_view element) const {
  const auto found = styles.find(StyleKey(name, element));
  return found == styles.end() ? nullptr : &found->second;
}

std::string Theme::ResolveColor(std::string_view text, std::string_view palette) const {
  // Held while resolving too, and until the result is copied out; Resolved itself takes no lock.
  const std::scoped_lock lock(resolvedMutex_);
  auto known = resolved_.find(palette);
  if (known == resolved_.end()) known = resolved_.emplace(palette, Hashed<std::string>()).first;
  auto found = known->second.find(text);
  if (found == known->second.end()) found = known->second.emplace(text, Resolved(text, palette)).first;
  return found->second;
}

std::string Theme::Resolved(std::string_view text, std::string_view palette) const {
  constexpr std::size_t kOpaqueLength = std::string_view("#rrggbb").size();
  const std::size_t slash = text.find('/');
  std::string_view color = text.substr(0, slash);
  if (const auto local = palettes.find(palette); local != palettes.end()) color = Mapped(local->second, color);
  // Twice, since a name may stand for another.
  color = Mapped(colors, Mapped(colors, color));
  if (!color.starts_with('#')) return std::string(text);
  if (slash == text.npos) return std::string(color);
  const std::optional<int> percent = ParseInt(text.substr(slash + 1));
  if (!percent) return std::string(text);
  // With accent as #336699, accent/50 gives 50 * 255 / 100 = 127, so #3366997f. Cutting the color
  // to 7 characters drops an alpha it already had.
  return fmt::format("{}{:02x}", color.substr(0, kOpaqueLength), std::clamp(*percent, 0, 100) * 255 / 100);
}

}  // namespace kest
