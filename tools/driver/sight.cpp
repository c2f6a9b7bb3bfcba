#include "tools/driver/sight.h"

#include <fmt/core.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <typeinfo>
#include <unordered_map>

#include "engine/async/clock.h"
#include "engine/render/canvas.h"
#include "engine/render/draw_list.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/scene/engine_walk.h"
#include "engine/scene/world.h"
#include "engine/templates/event.h"
#include "engine/text/strings.h"
#include "engine/widgets/scroll_rect.h"
#include "engine/widgets/selectable.h"

namespace kest {
namespace {

std::string PlainName(const Node& node) { return Replace(node.Name(), "(Clone)", ""); }

// The fields of a component's class that hold click handlers. Every visible node is asked at each look for a name,
// so each class's fields are searched once.
const std::vector<const FieldInfo*>& HandlerFieldsOf(const Component& component) {
  // By the address of the class's type_info, which hashes faster than its name; a class with two would only be
  // searched twice.
  [[clang::no_destroy]] static std::unordered_map<const std::type_info*, std::vector<const FieldInfo*>> byClass;
  const auto [entry, isNew] = byClass.try_emplace(&typeid(component));
  const TypeInfo* type = isNew ? TypeInfo::Of(component) : nullptr;
  if (!type) return entry->second;
  for (const FieldInfo& field : type->Fields()) {
    if (*field.type->type == typeid(BoundHandlers)) entry->second.push_back(&field);
  }
  return entry->second;
}

template <class Visit>
void ForEachHandler(const Node& node, const Visit& visit) {
  for (const auto& component : node.RawComponents(EngineWalk())) {
    for (const FieldInfo* field : HandlerFieldsOf(*component)) {
      for (const auto& call : static_cast<const BoundHandlers*>(field->locate(component.get()))->Calls(EngineWalk())) {
        if (visit(call)) return;
      }
    }
  }
}

// As a template writes them.
std::vector<std::string> HandlersOf(const Node& node) {
  std::vector<std::string> handlers;
  ForEachHandler(node, [&](const BoundHandlers::Call& call) {
    handlers.push_back(call.argument ? fmt::format("{}({})", call.handler, *call.argument) : call.handler);
    return false;
  });
  return handlers;
}

// "OnBtnTab" or "OnBtnTab(2)".
bool NamesCall(const BoundHandlers::Call& call, std::string_view name) {
  if (!name.starts_with(call.handler)) return false;
  const std::string_view rest = name.substr(call.handler.size());
  return rest.empty() || (call.argument && rest.size() == call.argument->size() + 2 && rest.front() == '(' &&
                          rest.back() == ')' && rest.substr(1, call.argument->size()) == *call.argument);
}

// "Icon(Clone)/Frame(Clone)" equals "Icon/Frame": the name without "(Clone)" wherever it occurs.
bool EqualsWithoutClones(std::string_view name, std::string_view wanted) {
  constexpr std::string_view kClone = "(Clone)";
  for (std::size_t at = 0;; name.remove_prefix(at + kClone.size()), wanted.remove_prefix(at)) {
    at = name.find(kClone);
    if (at == name.npos) return name == wanted;
    if (wanted.substr(0, at) != name.substr(0, at)) return false;
  }
}

// What of a node's names its components hold: its first text and its click handlers. These stay while the tree
// does, as components come and go only with a change to it.
struct Parts {
  explicit Parts(const Node& node) {
    for (const auto& component : node.RawComponents(EngineWalk())) {
      if (auto* each = dynamic_cast<Text*>(component.get()); each && !text) text = each;
      for (const FieldInfo* field : HandlerFieldsOf(*component))
        handlers.push_back(static_cast<const BoundHandlers*>(field->locate(component.get())));
    }
  }

  Text* text = nullptr;
  std::vector<const BoundHandlers*> handlers;
};

// What a node answers to: its name, its text and its click handlers, compared without building strings.
bool Has(const Node& node, const Parts& parts, std::string_view name) {
  if (node.Name() == name || EqualsWithoutClones(node.Name(), name)) return true;
  if (parts.text && parts.text->PlainText() == name) return true;
  return std::ranges::any_of(parts.handlers, [&](const BoundHandlers* handlers) {
    return std::ranges::any_of(handlers->Calls(EngineWalk()), [&](const auto& call) { return NamesCall(call, name); });
  });
}

Rect UnmaskedRect(const Node& node) {
  Rect rect = node.WorldRect().Intersection(kCanvasRect);
  for (const Node* each = &node; each->RawParent(); each = each->RawParent()) {
    if (const Handle<Canvas> canvas = each->Get<Canvas>(); canvas && canvas->SortingOrder()) break;
    if (each->RawParent()->Get<ClipMask>()) rect = rect.Intersection(each->RawParent()->WorldRect());
  }
  return rect;
}

bool IsSeen(const DrawItem& item) {
  const Handle<Text> text = item.graphic->GetNode()->Get<Text>();
  return item.IsVisible() && !(text == item.graphic && text->GetText().empty() && !text->raycastTarget);
}

void Describe(const Node& node, const std::unordered_set<const Node*>& visible, int depth, std::string& lines) {
  if (!visible.contains(&node)) return;
  const Rect rect = node.WorldRect();
  const Vec2 corner = WorldToScreen(rect.min);
  lines += fmt::format("{:{}}{} [{:.0f},{:.0f} {:.0f}x{:.0f}]", "", 2 * depth, PlainName(node), corner.x, corner.y,
                       rect.Width(), rect.Height());
  if (const Handle<Text> text = node.Get<Text>()) {
    lines += fmt::format(" \"{}\"{}", Replace(text->PlainText(), "\n", "\\n"), text->Overflows() ? " (overflows)" : "");
  }
  for (const std::string& handler : HandlersOf(node)) lines += " -> " + handler;
  if (const Handle<Selectable> control = node.Get<Selectable>(); control && !control->IsInteractable()) {
    lines += " (disabled)";
  }
  lines += '\n';
  for (const auto& child : node.RawChildren()) Describe(*child, visible, depth + 1, lines);
}

// Nodes by their address, to an index of the caller's.
class NodeTable {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  std::uint32_t Find(const Node* node) const {
    for (std::size_t slot = SlotOf(node); slots_[slot].node; slot = Next(slot)) {
      if (slots_[slot].node == node) return slots_[slot].index;
    }
    return kNone;
  }
  // Only for a node not yet there.
  void Add(const Node* node, std::uint32_t index) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    std::size_t slot = SlotOf(node);
    while (slots_[slot].node) slot = Next(slot);
    slots_[slot] = {node, index};
    ++count_;
  }
  void Clear() {
    std::ranges::fill(slots_, Slot{});
    count_ = 0;
  }

 private:
  static constexpr std::size_t kFirstSize = 1024;
  struct Slot {
    const Node* node = nullptr;
    std::uint32_t index = kNone;
  };

  std::size_t SlotOf(const Node* node) const {
    const std::uint64_t mixed = reinterpret_cast<std::uintptr_t>(node) * 0x9E3779B97F4A7C15ull;
    return (mixed >> 32) & (slots_.size() - 1);
  }
  std::size_t Next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
  void Grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    count_ = 0;
    for (const Slot& each : old) {
      if (each.node) Add(each.node, each.index);
    }
  }

  std::vector<Slot> slots_ = std::vector<Slot>(kFirstSize);
  std::size_t count_ = 0;
};

// What a look over the screen met: every node of which something is drawn, and those above them, topmost first.
// The driver looks for many names between two frames, and for a name's parents, so one look serves until the next
// frame or a change to the tree; what the components say of a node serves until the tree changes, across frames in
// which only places, fades and texts do. The game runs only in frames, and a change to the tree between them is
// counted, which is what lets both stand.
class Look {
 public:
  struct Seen {
    Node* node;
    std::uint32_t parts;
  };

  static Look& Now() {
    [[clang::no_destroy]] static Look look;
    if (look.version_ != Node::StructureVersion()) {
      look.version_ = Node::StructureVersion();
      look.parts_.clear();
      look.partsOf_.Clear();
      look.frame_ = -1;
    }
    if (look.frame_ != Clock::FrameCount()) look.Take();
    return look;
  }

  const std::vector<Seen>& Nodes() const { return seen_; }
  const Parts& PartsOf(const Seen& seen) const { return parts_[seen.parts]; }
  // Also of a node that the look did not meet.
  const Parts& PartsOf(const Node& node) {
    std::uint32_t index = partsOf_.Find(&node);
    if (index == NodeTable::kNone) {
      index = static_cast<std::uint32_t>(parts_.size());
      parts_.emplace_back(node);
      partsOf_.Add(&node, index);
    }
    return parts_[index];
  }

 private:
  void Take() {
    frame_ = Clock::FrameCount();
    seen_.clear();
    met_.Clear();
    const std::vector<DrawItem>& items = DrawList();
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
      if (!IsSeen(*item)) continue;
      for (Node* node = item->graphic->GetNode().Get(); node && met_.Find(node) == NodeTable::kNone;
           node = node->RawParent()) {
        met_.Add(node, 0);
        PartsOf(*node);
        seen_.push_back({node, partsOf_.Find(node)});
      }
    }
  }

  std::uint64_t version_ = 0;
  std::int64_t frame_ = -1;
  std::vector<Seen> seen_;
  NodeTable met_;
  // A deque, so that the parts stay where they are as more are added.
  std::deque<Parts> parts_;
  NodeTable partsOf_;
};

bool Matches(const Node& node, const Parts& parts, std::string_view name) {
  if (Has(node, parts, name)) return true;
  const std::size_t slash = name.rfind('/');
  if (slash == name.npos || !Has(node, parts, name.substr(slash + 1))) return false;
  Look& look = Look::Now();
  for (const Node* above = node.RawParent(); above; above = above->RawParent()) {
    if (Matches(*above, look.PartsOf(*above), name.substr(0, slash))) return true;
  }
  return false;
}

bool Matches(const Node& node, std::string_view name) { return Matches(node, Look::Now().PartsOf(node), name); }

template <class Keeps>
std::vector<Sighting> VisibleNodesWhere(const Keeps& keeps) {
  std::vector<Sighting> sightings;
  const Look& look = Look::Now();
  for (const Look::Seen& seen : look.Nodes()) {
    if (keeps(*seen.node, look.PartsOf(seen))) sightings.push_back({seen.node, UnmaskedRect(*seen.node)});
  }
  return sightings;
}

}  // namespace

Vec2 Sighting::ScreenCenter() const { return WorldToScreen(rect.Center()); }

bool Sighting::IsReachable() const {
  const Graphic* graphic = rect.IsEmpty() ? nullptr : HitTest(rect.Center());
  if (!graphic || !CanvasGroup::IsInteractable(*node)) return false;
  const Handle<Node> hit = graphic->GetNode();
  const Handle<Selectable> control = hit->GetInParents<Selectable>();
  return hit->IsWithin(node) || node->IsWithin(control ? control->GetNode() : hit);
}

std::vector<Sighting> VisibleNodes() {
  return VisibleNodesWhere([](const Node&, const Parts&) { return true; });
}

std::vector<Sighting> VisibleNodes(std::string_view name) {
  return VisibleNodesWhere([&](const Node& node, const Parts& parts) { return Matches(node, parts, name); });
}

std::vector<Sighting> VisibleNodes(std::span<const std::string_view> names) {
  return VisibleNodesWhere([&](const Node& node, const Parts& parts) {
    return std::ranges::any_of(names, [&](std::string_view name) { return Matches(node, parts, name); });
  });
}

std::vector<Sighting> Named(const std::vector<Sighting>& sightings, std::string_view name) {
  std::vector<Sighting> named;
  std::ranges::copy_if(sightings, std::back_inserter(named),
                       [&](const Sighting& each) { return Matches(*each.node, name); });
  return named;
}

void ScrollTo(std::string_view name) {
  for (const Sighting& sighting : VisibleNodes()) {
    const Handle<ScrollRect> scroll = sighting.node->Get<ScrollRect>();
    if (!scroll || !scroll->content || !sighting.IsReachable()) continue;
    List<Handle<Node>> nodes{scroll->content};
    for (int i = 0; i < nodes.Count(); ++i) {
      if (!nodes[i]->IsActive()) continue;
      if (Matches(*nodes[i], name)) return scroll->ScrollIntoView(nodes[i]);
      nodes.Append(nodes[i]->Children());
    }
  }
}

std::vector<std::string> VisibleTexts() {
  std::vector<std::string> texts;
  for (const DrawItem& item : DrawList()) {
    auto* text = dynamic_cast<Text*>(item.graphic);
    if (text && item.IsVisible() && !IsBlank(text->PlainText())) texts.push_back(text->PlainText());
  }
  return texts;
}

namespace {

// The node's name after those of a few of its parents, enough to find its template.
std::string PlacedName(const Node& node) {
  constexpr int kParents = 4;
  std::string name = PlainName(node);
  const Node* parent = node.RawParent();
  for (int i = 0; i < kParents && parent; ++i, parent = parent->RawParent()) name = PlainName(*parent) + "/" + name;
  return name;
}

}  // namespace

std::vector<std::string> CutTexts() {
  std::vector<std::string> cut;
  for (const DrawItem& item : DrawList()) {
    auto* text = dynamic_cast<Text*>(item.graphic);
    if (!text || !item.IsVisible() || text->Format().overflow != TextOverflow::Shrink || !text->Overflows()) continue;
    cut.push_back(fmt::format("{} \"{}\"", PlacedName(*text->GetNode()), text->PlainText()));
  }
  return cut;
}

std::string DescribeVisibleTree() {
  std::unordered_set<const Node*> visible;
  for (const Sighting& sighting : VisibleNodes()) visible.insert(sighting.node.Get());
  std::string lines;
  for (const auto& root : World::RawRoots()) Describe(*root, visible, 0, lines);
  return lines;
}

}  // namespace kest
