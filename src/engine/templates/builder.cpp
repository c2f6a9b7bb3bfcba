/*
 * Turns template elements into nodes with components and filled fields. For each element, Builder
 * creates the node, plans its components as parts, attaches them, sets the plain fields and then
 * goes on to the child nodes. References, event handlers and `field` bindings are queued, and run
 * by Link once the whole tree is there; required fields are checked after that. Attributes carry
 * memos of routes, fields and parsed values, so that later builds under the same theme skip that
 * work. A mistake caught by Try is logged with its place, and the build goes on.
 */
#include "engine/templates/builder.h"

#include <fmt/core.h>

#include "engine/base/log.h"
#include "engine/layout/layout.h"
#include "engine/scene/bindings.h"
#include "engine/scene/engine_walk.h"
#include "engine/templates/event.h"
#include "engine/templates/memo_slot.h"
#include "engine/templates/placement.h"
#include "engine/templates/theme.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

using FieldKind = FieldType::Kind;

// Shorter numbers stay literal text: "2024" is shown as it stands, while "10234" is looked up.
constexpr std::size_t kShortestTextId = 5;
// A path may say "rows.999", but "rows.1000" is refused.
constexpr int kHighestListIndex = 999;
// Room for the components of most nodes, planned one by one.
constexpr std::size_t kUsualParts = 4;

[[clang::no_destroy]] TextLookup textLookup;

template <class... Args>
[[noreturn]] void Refuse(fmt::format_string<Args...> format, Args&&... args) {
  // The message names no place; Try adds it from the origin when it logs.
  throw std::invalid_argument(fmt::format(format, std::forward<Args>(args)...));
}

// One mistake costs only its own attribute.
template <class Action>
void Try(const Origin& origin, Action action) {
  try {
    action();
  } catch (const TemplateError& error) {
    // Logged as it stands, while other exceptions are described with the origin.
    LogError(error.what());
  } catch (const std::exception& error) {
    LogError(origin.Describe(error.what()));
  }
}

// Walks up the base classes. A type derives from itself, and a null type from nothing.
bool Derives(const TypeInfo* type, const TypeInfo* base) {
  while (type && type != base) type = type->BaseType();
  return type != nullptr;
}

// "hold-time" also names holdTime.
const FieldInfo* FindField(const TypeInfo& type, std::string_view name) {
  // Only the first step of a path is looked up here: "hold-time.x" asks for holdTime.
  name = name.substr(0, name.find('.'));
  if (!Contains(name, "-")) return type.FindField(name);
  std::string camel(name);
  // The search resumes where the dash was erased, so "a--b" gives aB just as "a-b" does. A dash at
  // the end is dropped.
  for (std::size_t dash = camel.find('-'); dash != camel.npos; dash = camel.find('-', dash)) {
    camel.erase(dash, 1);
    if (dash < camel.size()) camel[dash] = static_cast<char>(std::toupper(camel[dash]));
  }
  return type.FindField(camel);
}

// Like Words, without copying them.
template <class Each>
void ForEachWord(std::string_view text, Each each) {
  for (std::size_t start = text.find_first_not_of(' '); start != text.npos;
       start = text.find_first_not_of(' ', start)) {
    // At the last word `find` gives npos, and substr cuts the length to what is left.
    const std::string_view word = text.substr(start, text.find(' ', start) - start);
    each(word);
    start += word.size();
  }
}

std::string ResolveText(const std::string& value) {
  if (!textLookup || value.size() < kShortestTextId || !std::ranges::all_of(value, &IsDigit)) return value;
  const std::optional<int> id = ParseInt(value);
  const std::optional<std::string> text = id ? textLookup(*id) : std::nullopt;
  // A number that ParseInt cannot give as an int is refused like an unknown id.
  if (!text) Refuse("there is no text {}", value);
  return *text;
}

// A field, or an element or member of one.
struct Location {
  // Neither pointer is owned. The address holds only until a list around it grows, so code that
  // has to wait keeps the path instead.
  const FieldType* type;
  void* address;

  int Count() const { return type->count(address); }
  Location At(int index) const { return {type->element, type->at(address, index)}; }
  // Asking for the element one past the end makes it.
  Location Append() const { return At(Count()); }
  const TypeInfo& RecordType() const {
    const TypeInfo* record = type->kind == FieldKind::Record ? TypeInfo::Find(*type->type) : nullptr;
    if (!record) Refuse("{} is no registered record", TypeName(*type->type));
    return *record;
  }
};

// Follows "a.b.2.c". A list without an index gives its first record whose member is still unbound, or a new one.
Location Locate(const TypeInfo& type, void* owner, std::string_view path) {
  const FieldInfo* field = FindField(type, path);
  if (!field) Refuse("{} has no field \"{}\"", type.Name(), path);
  Location location{field->type, field->locate(owner)};
  // For "rows.2.name", the list `rows` gives its element 2 and the loop goes round; that element
  // is a record, so a nested call looks up "name" in its class.
  for (std::size_t dot = path.find('.'); dot != path.npos; dot = path.find('.')) {
    path.remove_prefix(dot + 1);
    if (location.type->kind != FieldKind::List) return Locate(location.RecordType(), location.address, path);
    if (const std::optional<int> index = ParseInt(path.substr(0, path.find('.')))) {
      if (*index < 0 || *index > kHighestListIndex) Refuse("{} is no index", *index);
      location = location.At(*index);
      continue;
    }
    for (int index = 0;; ++index) {
      // Asked before At, which makes a missing element and so raises the count.
      const bool isNew = index == location.Count();
      const Location record = location.At(index);
      const Location member = Locate(record.RecordType(), record.address, path);
      const bool isFree = member.type->kind == FieldKind::Reference && !member.type->target(member.address).IsSet();
      // A member that is itself a list keeps growing in the last record. A plain value has no
      // unbound state to look for, so each such path opens a new record.
      const bool isLastList = member.type->kind == FieldKind::List && index + 1 == location.Count();
      if (isNew || isFree || isLastList) return member;
    }
  }
  return location;
}

// Tries the node itself, then its components, then its children depth first, and stops at the
// first object the reference accepts. RawComponents shows keyed components too, which ordinary
// look-ups pass by.
bool BindWithin(const Location& reference, Node& node) {
  if (reference.type->bind(reference.address, node)) return true;
  for (const auto& component : node.RawComponents(EngineWalk())) {
    if (reference.type->bind(reference.address, *component)) return true;
  }
  return std::ranges::any_of(node.RawChildren(), [&](const auto& child) { return BindWithin(reference, *child); });
}

void Bind(Location location, Node& node) {
  // Each bind to a list adds an element, so several nodes can name the same list field.
  if (location.type->kind == FieldKind::List) location = location.Append();
  if (location.type->kind != FieldKind::Reference) Refuse("that field holds no node or component");
  if (!BindWithin(location, node)) Refuse("\"{}\" has no {}", node.Name(), TypeName(*location.type->type));
}

// Only logs, so an unbound field does not stop the build. Required fields that are neither
// references nor lists of them pass unchecked.
void CheckRequired(const TypeInfo& type, Component* component, const Origin& origin) {
  for (const FieldInfo& field : type.Fields()) {
    if (!field.required) continue;
    const Location location{field.type, field.locate(component)};
    const FieldType& kind = *field.type;
    const bool isUnbound = kind.kind == FieldKind::Reference && !kind.target(location.address).IsSet();
    // One element is enough: whether the elements themselves are set is not asked.
    const bool isEmpty =
        kind.kind == FieldKind::List && kind.element->kind == FieldKind::Reference && !location.Count();
    if (isUnbound || isEmpty) LogError(origin.Describe(fmt::format("{}::{} is not bound", type.Name(), field.name)));
  }
}

// What an attribute sets on the node itself, rather than on a component's field.
enum class Own { Name, Active, Layer, Palette, Script, With, Field, Placement, Nothing };

// Also the number of names in kOwn, which must stand in the order of the enumerators, since
// OwnAttribute casts an index to Own: "layer" at index 2 gives Own::Layer.
constexpr int kFirstPlacement = static_cast<int>(Own::Placement);

// The node's own names first, then those that Place reads, in one table: every attribute of every node is looked up.
consteval auto OwnNames() {
  constexpr std::array<std::string_view, kFirstPlacement> kOwn{"name",   "active", "layer", "palette",
                                                               "script", "with",   "field"};
  std::array<std::string_view, kOwn.size() + kPlacementAttributes.size()> names{};
  // The inner copy returns where it stopped, and the placement names go on from there.
  std::ranges::copy(kPlacementAttributes, std::ranges::copy(kOwn, names.begin()).out);
  return names;
}
constexpr NameTable<OwnNames().size()> kOwnNames(OwnNames());

Own OwnAttribute(std::string_view name) {
  const int index = kOwnNames.Find(name);
  if (index < 0) return Own::Nothing;
  return index < kFirstPlacement ? static_cast<Own>(index) : Own::Placement;
}

// What a child element adds to its parent's node: another component, a record in a list, or a node of its own.
enum class Child { With, Item, Node };

Child ChildKind(const Element& child) {
  constexpr NameTable kTags({"With", "Item"});
  // The tags stand in the order of the enumerators, so an index is a Child. Every other tag makes
  // a node.
  const int index = kTags.Find(child.tag);
  return index >= 0 ? static_cast<Child>(index) : Child::Node;
}

// A component of a node that is being built.
struct Part {
  const TypeInfo* type;
  Origin origin;
  // Named by a `script` attribute. Enclosing prefers such a part, and Build destroys its component
  // at the end when the instance is AsAuthored.
  bool isScript = false;
  // Brought in by an attribute that needed its class, not named on the element.
  bool isImplied = false;
  // Owned by the node, and null until Attach has made it.
  Component* component = nullptr;
  // What the template asked for, before the theme put a substitute in its place.
  const TypeInfo* named = type;
};

struct Built {
  const Built* parent = nullptr;
  Handle<Node> node;
  // Starts as the palette of the node above. It views the attribute's text, so the elements must
  // outlive the build.
  std::string_view palette;
  std::vector<Part> parts;

  const Part* PartOf(const TypeInfo* type) const {
    // A part of a derived class answers for its bases too. The pointer is good only until the
    // parts change.
    const auto found = std::ranges::find_if(parts, [&](const Part& part) { return Derives(part.type, type); });
    return found == parts.end() ? nullptr : &*found;
  }

  // The nearest part, from this node upwards, that `fits`. One written in the file of `file` beats those of frames
  // around it.
  template <class Fits>
  const Part* Enclosing(const Origin& file, Fits fits) const {
    const Part* nearest = nullptr;
    for (const Built* built = this; built; built = built->parent) {
      for (const Part& part : built->parts) {
        if (!fits(part)) continue;
        // Ends the search even if a nearer part from another file was met before.
        if (part.origin.IsInFileOf(file) && !part.isImplied) return &part;
        // A script further up replaces a nearer part that is no script, but not a nearer script.
        if (!nearest || (part.isScript && !nearest->isScript)) nearest = &part;
      }
    }
    return nearest;
  }
};

// The class and the field that an attribute sets.
struct Route {
  const TypeInfo* type;
  // A view into the name that was asked for, or into the theme's shorthand.
  std::string_view field;
};

// Copying a memo's value leaves the object ids in it as they are.
[[clang::no_destroy]] const Remap kSameObjects = [](ObjectId id) { return id; };

}  // namespace

// Only what the template and its theme decide is kept, and only once it has worked: a mistake is found, and logged,
// again at each build. Text ids are looked up each time, since the language may change.
struct AttributeMemo {
  // Everything below was worked out under it.
  std::weak_ptr<const Theme> theme;
  std::optional<Route> route;
  // The field that `fieldName` names on `owner`.
  const TypeInfo* owner = nullptr;
  std::string fieldName;
  const FieldInfo* field = nullptr;
  // The value parsed, with the palette it was parsed in.
  std::shared_ptr<void> value;
  const FieldType* valueType = nullptr;
  std::string palette;
};

// Instantiated below the definition, since deleting a memo needs the complete type.
template class MemoSlot<AttributeMemo>;

namespace {

class Builder {
 public:
  List<Handle<Node>> Build(std::span<const Element> elements, Handle<Node> parent, Instance instance) {
    for (const Element& element : elements) roots_.push_back(AddNode(element, parent, nullptr));
    // Waits for the last root, so that a reference in the first can name a node in a later one.
    Link();
    for (const Built& built : built_) {
      for (const Part& part : built.parts) {
        CheckRequired(*part.type, part.component, part.origin);
        // Scripts go only after linking and checking, because handlers and fields are bound
        // through their components.
        if (part.isScript && instance == Instance::AsAuthored) part.component->DestroyNow();
      }
    }
    return roots_;
  }

  void FillData(const Element& element, const TypeInfo& type, void* record) {
    // There is no node here, so the scope is an empty Built, without parts or palette.
    Fill(element, type, record, built_.emplace_back());
  }

 private:
  const TypeInfo& TypeNamed(std::string_view name) const {
    const TypeInfo* type = TypeInfo::Find(name);
    if (!type) Refuse("there is no component \"{}\"", name);
    return *type;
  }

  void Plan(Built& built, Part part) const {
    // A part of this class, or of one derived from it, already serves.
    if (built.PartOf(part.type)) return;
    const TypeInfo* named = part.type;
    if (const auto other = theme_->substitutes.find(named->Name()); other != theme_->substitutes.end()) {
      part.type = &TypeNamed(other->second);
    }
    part.named = named;
    // If a base of this class was asked for earlier, that part is turned into the new one and
    // keeps its place in the order, rather than the node getting both. This works because planning
    // ends before Attach makes the components.
    const auto base = std::ranges::find_if(built.parts, [&](const Part& each) { return Derives(named, each.named); });
    if (base != built.parts.end()) {
      base->type = part.type;
      base->named = named;
      base->origin = part.origin;
    } else {
      // An implied background goes first, to be drawn beneath the node's own graphic.
      built.parts.insert(part.isImplied ? built.parts.begin() : built.parts.end(), part);
    }
  }

  // The attribute's memo; one made under another theme starts again.
  AttributeMemo& MemoOf(const Attribute& attribute) const {
    std::unique_ptr<AttributeMemo>& memo = attribute.memo.memo;
    const std::shared_ptr<Theme>& theme = theme_.Shared();
    // Compares which theme is owned, not its address, so a new theme that lands where a freed one
    // was is still told apart.
    if (!memo || memo->theme.owner_before(theme) || theme.owner_before(memo->theme)) {
      memo = std::make_unique<AttributeMemo>();
      memo->theme = theme;
    }
    return *memo;
  }

  // The parts planned before it come from the same element and theme each time, and so does its route.
  Route RouteOf(const Built& built, const Attribute& attribute) const {
    AttributeMemo& memo = MemoOf(attribute);
    if (!memo.route) memo.route = RouteOf(built, attribute.name);
    return *memo.route;
  }

  Route RouteOf(const Built& built, std::string_view name) const {
    if (const std::size_t dot = name.find('.'); dot != name.npos) {
      // In "Label.color" the first step is a class if one has that name. If none has, the whole
      // name is treated as a path into a field.
      if (const TypeInfo* type = TypeInfo::Find(name.substr(0, dot))) return {type, name.substr(dot + 1)};
    }
    std::optional<Route> shorthand;
    if (const auto found = theme_->shorthands.find(name); found != theme_->shorthands.end()) {
      shorthand = {&TypeNamed(found->second.component), found->second.field};
    }
    // The first part that fits decides: one with a field of this name beats the shorthand if it
    // comes before the shorthand's own class. Implied parts answer to a shorthand only, so they do
    // not draw in unrelated attributes.
    for (const Part& part : built.parts) {
      if (shorthand && Derives(part.type, shorthand->type)) return *shorthand;
      if (!part.isImplied && FindField(*part.type, name)) return {part.type, name};
    }
    if (!shorthand) Refuse("nothing on \"{}\" has a field \"{}\"", built.node->Name(), name);
    // No part has the class yet. AddComponents then plans it as an implied part.
    return *shorthand;
  }

  void PlanParts(Built& built, const Element& element) const {
    for (std::size_t i = 0; i < element.attributes.size(); ++i) {
      const Attribute& attribute = element.attributes[i];
      // owns_ has one entry for each attribute, at the same index.
      const Own own = owns_[i];
      if (own != Own::With && own != Own::Script) continue;
      ForEachWord(attribute.value, [&](std::string_view name) {
        // Each name has its own Try, so an unknown class does not cost the others in the list.
        Try(attribute.origin, [&] { Plan(built, {&TypeNamed(name), attribute.origin, own == Own::Script}); });
      });
    }
  }

  static void Attach(Built& built) {
    // Parts that have a component come from an earlier call: AddWith attaches one more at a time.
    const auto coming = std::ranges::count(built.parts, nullptr, &Part::component);
    built.node->Reserve(0, built.node->RawComponents(EngineWalk()).size() + coming);
    for (Part& part : built.parts) {
      if (part.component) continue;
      std::unique_ptr<Component> component = part.type->Create();
      // Attach rather than Add, so that no hook runs while the node is half made.
      if (component) part.component = &built.node->Attach(std::move(component));
      if (!part.component) LogError(part.origin.Describe(fmt::format("{} cannot be attached", part.type->Name())));
    }
    // Every part that stays has a component, which later steps use without a test.
    std::erase_if(built.parts, [](const Part& part) { return !part.component; });
  }

  void AddComponents(Built& built, const Element& element) {
    PlanParts(built, element);
    // Routes are kept by class, not by part, since planning a later attribute may insert parts or
    // replace one.
    std::vector<std::pair<Route, const Attribute*>> routes;
    routes.reserve(element.attributes.size());
    for (std::size_t i = 0; i < element.attributes.size(); ++i) {
      const Attribute& attribute = element.attributes[i];
      if (owns_[i] != Own::Nothing) continue;
      Try(attribute.origin, [&] {
        routes.emplace_back(RouteOf(built, attribute), &attribute);
        Plan(built, {.type = routes.back().first.type, .origin = attribute.origin, .isImplied = true});
      });
    }
    Attach(built);
    for (const auto& [route, attribute] : routes) {
      // Looked up again because the part may be of a derived class by now; the field is then
      // looked for on that class.
      if (const Part* part = built.PartOf(route.type))
        Set(*part->type, part->component, route.field, *attribute, built);
    }
  }

  // Adds another component, whatever the node has already.
  void AddWith(Built& built, const Element& with) {
    // Goes round Plan, so the theme puts no substitute here and an equal part does not stand in
    // the way.
    built.parts.push_back({&TypeNamed(with.Required("component")), with.origin});
    const std::size_t count = built.parts.size();
    Attach(built);
    // Attach erases a part it could not make, so an equal count means that the last part is the
    // new one.
    if (built.parts.size() == count) Fill(with, *built.parts.back().type, built.parts.back().component, built);
  }

  void SetNodeAttributes(Built& built, const Element& element) {
    // One list serves all nodes in turn, so AddComponents must have read it before a child node is
    // made.
    owns_.clear();
    for (const Attribute& attribute : element.attributes) owns_.push_back(OwnAttribute(attribute.name));
    for (std::size_t i = 0; i < element.attributes.size(); ++i) {
      const Attribute& attribute = element.attributes[i];
      switch (owns_[i]) {
        // Read before any field is set, so it holds for colors wherever it stands among the
        // attributes.
        case Own::Palette: built.palette = attribute.value; break;
        case Own::Field: Later(attribute.origin, [&] { BindToFields(built, attribute); }); break;
        case Own::Active: Try(attribute.origin, [&] { built.node->SetActive(Parsed<bool>(attribute)); }); break;
        case Own::Layer: Try(attribute.origin, [&] { built.node->SetLayer(Parsed<int>(attribute)); }); break;
        // The rest is read elsewhere: With and Script by PlanParts, placement names by Place, and
        // field names by AddComponents.
        default: break;
      }
    }
  }

  template <class T>
  static T Parsed(const Attribute& attribute) {
    T value{};
    ParseField(attribute.value, value);
    return value;
  }

  Handle<Node> AddNode(const Element& element, Handle<Node> parent, const Built* above) {
    Built& built = built_.emplace_back(above, Node::Create(element.NodeName(), parent), above ? above->palette : "");
    built.parts.reserve(kUsualParts);
    built.node->Reserve(element.children.size(), 0);
    SetNodeAttributes(built, element);
    AddComponents(built, element);
    // Components and records come first and child nodes last, so a child is made under a parent
    // whose plain fields are set.
    for (const Element& child : element.children) {
      if (ChildKind(child) == Child::With) Try(child.origin, [&] { AddWith(built, child); });
      if (ChildKind(child) == Child::Item) Try(child.origin, [&] { AddNodeItem(built, child); });
    }
    // For a root, `above` is null and the parent is not asked, which matters because a root's
    // parent may be null and `->` would throw.
    Try(element.origin, [&] { Place(*built.node, element, above && parent->Get<Layout>()); });
    for (const Element& child : element.children) {
      if (ChildKind(child) == Child::Node) AddNode(child, built.node, &built);
    }
    return built.node;
  }

  void AddNodeItem(const Built& built, const Element& item) {
    // `of` is routed like an attribute's name, as a field, a shorthand or "Class.field", but
    // without a memo.
    const Route route = RouteOf(built, item.Required("of"));
    const Part* part = built.PartOf(route.type);
    if (!part) Refuse("\"{}\" has no {}", built.node->Name(), route.type->Name());
    AddItem(item, *part->type, part->component, std::string(route.field), built);
  }

  // Records are named by their path from the owner, since a list may move while it grows.
  void AddItem(const Element& item, const TypeInfo& type, void* owner, std::string path, const Built& scope) {
    const Location list = Locate(type, owner, path);
    if (list.type->kind == FieldKind::List) {
      // The count is read before the element is made: with two rows there, the path becomes
      // "rows.2", and Append makes that third row. A single record keeps its path.
      path += fmt::format(".{}", list.Count());
      list.Append();
    }
    Fill(item, type, owner, scope, path + '.');
  }

  void Fill(const Element& element, const TypeInfo& type, void* owner, const Built& scope, std::string prefix = {}) {
    // This attribute said what to fill, so it is not a field itself.
    const std::string_view ownAttribute = element.tag == "With" ? "component" : "of";
    for (const Attribute& attribute : element.attributes) {
      if (attribute.name != ownAttribute) Set(type, owner, prefix + std::string(attribute.name), attribute, scope);
    }
    for (const Element& item : element.children) {
      // The prefix is handed down: "rows.2." and an item of "cells" give "rows.2.cells".
      Try(item.origin, [&] { AddItem(item, type, owner, prefix + item.Required("of"), scope); });
    }
  }

  static bool NeedsTree(const FieldType& type) {
    // A list waits if its elements do.
    if (type.kind == FieldKind::List) return NeedsTree(*type.element);
    return type.kind == FieldKind::Reference || *type.type == typeid(BoundHandlers);
  }

  void Set(const TypeInfo& type, void* owner, std::string_view path, const Attribute& attribute, const Built& scope) {
    Try(attribute.origin, [&] {
      const Location location = LocateField(type, owner, path, attribute);
      if (!NeedsTree(*location.type)) return AssignOnce(location, attribute, scope);
      // The field is located again when the link runs, since a list may have moved by then. The
      // path is copied because the caller's string may be a temporary.
      Later(attribute.origin, [&, owner, path = std::string(path)] {
        Assign(Locate(type, owner, path), attribute.value, attribute, scope);
      });
    });
  }

  // A field named without a path is found once for each class.
  Location LocateField(const TypeInfo& type, void* owner, std::string_view path, const Attribute& attribute) const {
    // A path through a list can lead to another element each time, so only a plain name is kept.
    if (Contains(path, ".")) return Locate(type, owner, path);
    AttributeMemo& memo = MemoOf(attribute);
    if (memo.owner != &type || memo.fieldName != path) {
      const FieldInfo* field = FindField(type, path);
      // Locate fails in the same way and throws the refusal with its usual wording.
      if (!field) return Locate(type, owner, path);
      memo.owner = &type;
      memo.fieldName = path;
      memo.field = field;
    }
    return {memo.field->type, memo.field->locate(owner)};
  }

  static bool IsTextId(const Attribute& attribute, const FieldType& type) {
    // The name must be "text" as written: "Label.text" does not make its digits an id.
    return attribute.name == "text" && *type.type == typeid(std::string);
  }

  // A value that its text alone decides is parsed at the first build, and copied at the later ones. When it cannot
  // be parsed, it goes the usual way, so that the field and the error are what they always were.
  void AssignOnce(const Location& location, const Attribute& attribute, const Built& scope) const {
    const FieldType& type = *location.type;
    if (!type.make || IsTextId(attribute, type)) return Assign(location, attribute.value, attribute, scope);
    AttributeMemo& memo = MemoOf(attribute);
    // The palette counts because the same color name may resolve differently in another one, and
    // the type because the field may belong to another class.
    if (!memo.value || memo.valueType != &type || memo.palette != scope.palette) {
      std::shared_ptr<void> value = type.make();
      try {
        // Parsed into a separate value first, so a failure leaves both the memo and the field
        // untouched before the second try.
        Assign({&type, value.get()}, attribute.value, attribute, scope);
      } catch (const std::exception&) {
        return Assign(location, attribute.value, attribute, scope);
      }
      memo.value = std::move(value);
      memo.valueType = &type;
      memo.palette = scope.palette;
    }
    type.copy(memo.value.get(), location.address, kSameObjects);
  }

  void Assign(const Location& location, const std::string& value, const Attribute& attribute,
              const Built& scope) const {
    const FieldType& type = *location.type;
    if (type.kind == FieldKind::List) {
      // "a, b,,c" gives three elements: the empty one is dropped and the others are trimmed.
      for (const std::string& each : Split(value, ',', EmptyParts::Drop)) {
        Assign(location.Append(), Trim(each), attribute, scope);
      }
    } else if (type.kind == FieldKind::Reference) {
      // FindNode throws rather than returning null, so its result can be dereferenced.
      Bind(location, *FindNode(value, scope));
    } else if (type.kind == FieldKind::Record) {
      Refuse("\"{0}\" is a record: set its members, as in {0}.member", attribute.name);
    } else if (*type.type == typeid(BoundHandlers)) {
      BindHandlers(*static_cast<BoundHandlers*>(location.address), attribute, scope);
    } else if (*type.type == typeid(Color)) {
      type.parse(theme_->ResolveColor(value, scope.palette), location.address);
    } else {
      type.parse(IsTextId(attribute, type) ? ResolveText(value) : value, location.address);
    }
  }

  static Handle<Node> FindBelow(const Node& node, std::string_view path) {
    // The whole path is tried from this node before the search starts again from each child, so
    // for "A/B" the A may lie at any depth.
    if (const Handle<Node> found = node.Find(path)) return found;
    for (const auto& child : node.RawChildren()) {
      if (const Handle<Node> found = FindBelow(*child, path)) return found;
    }
    return nullptr;
  }

  // Below the node first, then in ever wider circles.
  Handle<Node> FindNode(std::string_view path, const Built& scope) const {
    if (path == ".") return scope.node;
    // At each step upwards, what lies below a node is tried before the node's own name, so a near
    // match wins over a distant one.
    for (const Built* built = &scope; built; built = built->parent) {
      if (const Handle<Node> found = FindBelow(*built->node, path)) return found;
      if (built->node->Name() == path) return built->node;
    }
    const std::size_t slash = path.find('/');
    for (const Handle<Node> root : roots_) {
      if (root->Name() == path) return root;
      // For "Menu/Title", a root named Menu is searched for "Title" and any other root for the
      // whole path. Without a slash, a root of that name has been returned already.
      const std::string_view rest = root->Name() == path.substr(0, slash) ? path.substr(slash + 1) : path;
      if (const Handle<Node> found = FindBelow(*root, rest)) return found;
    }
    Refuse("there is no node \"{}\"", path);
  }

  static void BindHandlers(BoundHandlers& event, const Attribute& attribute, const Built& scope) {
    for (const std::string& each : Split(attribute.value, ';', EmptyParts::Drop)) {
      const std::string text = Trim(each);
      // Without a closing bracket at the end, the whole text is the handler's name.
      const std::size_t open = text.ends_with(')') ? text.find('(') : text.npos;
      BoundHandlers::Call call{.handler = text.substr(0, open)};
      const Part* part =
          scope.Enclosing(attribute.origin, [&](const Part& p) { return p.type->FindHandler(call.handler); });
      if (!part) Refuse("no script around \"{}\" has a handler \"{}\"", scope.node->Name(), call.handler);
      const auto check = part->type->FindHandler(call.handler)->checkArgument;
      if (open != text.npos) {
        // For "Open(3)", size 7 and open 4 leave one character from place 5, the "3". "Open()"
        // gives an empty argument, which still counts as one.
        call.argument = text.substr(open + 1, text.size() - open - 2);
        if (!check) Refuse("{} takes no argument", call.handler);
        check(*call.argument);
      } else if (check && !event.HasValue()) {
        // An event that has a value may leave the argument out.
        Refuse("{} needs an argument", call.handler);
      }
      call.target = part->component;
      event.Bind(std::move(call));
    }
  }

  static void BindToFields(const Built& built, const Attribute& attribute) {
    for (const std::string& path : Words(attribute.value)) {
      const Part* part = built.Enclosing(attribute.origin, [&](const Part& p) {
        const FieldInfo* field = FindField(*p.type, path);
        // Plain values are passed over, so one of that name does not hide a reference or a list
        // further up.
        return field && field->type->kind != FieldKind::Value;
      });
      if (!part) Refuse("no script around \"{}\" has a field \"{}\"", built.node->Name(), path);
      const Location location = Locate(*part->type, part->component, path);
      // A single reference takes one node, while a list can be named again and again.
      if (location.type->kind == FieldKind::Reference && location.type->target(location.address).IsSet()) {
        Refuse("{}::{} is bound twice", part->type->Name(), path);
      }
      Bind(location, *built.node);
    }
  }

  // References wait until the whole tree is there.
  void Later(const Origin& origin, std::function<void()> link) { links_.emplace_back(origin, std::move(link)); }
  void Link() const {
    // Links run in the order they were queued, each with its own Try, so one that fails does not
    // stop the next.
    for (const auto& [origin, link] : links_) Try(origin, link);
  }

  // Taken once, so the whole build goes by one theme.
  Ref<Theme> theme_ = Theme::Current();
  // What each attribute of the node being made sets, found once: SetNodeAttributes fills it, AddComponents reads it.
  std::vector<Own> owns_;
  // A deque, because references and parent pointers to its entries must stay valid while further
  // nodes are added.
  std::deque<Built> built_;
  List<Handle<Node>> roots_;
  // The functions refer to attributes and Built entries without owning them, so they must run
  // while both still exist.
  std::vector<std::pair<Origin, std::function<void()>>> links_;
};

}  // namespace

// With an empty lookup, numbers stay literal text.
void SetTextLookup(TextLookup lookup) { textLookup = std::move(lookup); }

List<Handle<Node>> BuildNodes(std::span<const Element> roots, Handle<Node> parent, Instance instance) {
  return Builder().Build(roots, parent, instance);
}

void FillRecord(const Element& element, const TypeInfo& type, void* record) {
  Builder().FillData(element, type, record);
}

}  // namespace kest
