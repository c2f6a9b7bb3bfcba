#include "tools/driver/sight.h"

#include <fmt/core.h>

#include <cstdint>
#include <functional>
#include <typeinfo>
#include <unordered_map>

#include "engine/async/clock.h"
#include "engine/render/canvas.h"
#include "engine/render/draw_list.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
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
  for (const auto& component : node.RawComponents()) {
    for (const FieldInfo* field : HandlerFieldsOf(*component)) {
      for (const auto& call : static_cast<const BoundHandlers*>(field->locate(component.get()))->Calls()) {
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

// What a node answers to: its name, its text and its click handlers. Gathered once a node for all the names looked
// for, and compared without building strings.
class OwnNames {
 public:
  explicit OwnNames(const Node& node) : name_(node.Name()) {
    if (name_.find(kClone) != name_.npos) plain_ = Replace(name_, kClone, "");
    for (const auto& component : node.RawComponents()) {
      if (auto* text = dynamic_cast<Text*>(component.get()); text && !text_) text_ = &text->PlainText();
      for (const FieldInfo* field : HandlerFieldsOf(*component)) {
        for (const auto& call : static_cast<const BoundHandlers*>(field->locate(component.get()))->Calls())
          calls_.push_back(&call);
      }
    }
  }

  bool Has(std::string_view name) const {
    if (name_ == name || (name_.ends_with(kClone) && name_.substr(0, name_.size() - kClone.size()) == name))
      return true;
    if (!plain_.empty() && plain_ == name) return true;
    if (text_ && *text_ == name) return true;
    return std::ranges::any_of(calls_, [&](const BoundHandlers::Call* call) { return NamesCall(*call, name); });
  }

 private:
  static constexpr std::string_view kClone = "(Clone)";

  std::string_view name_;
  // Without "(Clone)" wherever it occurs; empty when it does not.
  std::string plain_;
  const std::string* text_ = nullptr;
  std::vector<const BoundHandlers::Call*> calls_;
};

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

// What a look over the screen met: every node of which something is drawn, and those above them, topmost first,
// each with its names. The driver looks for many names between two frames, and for a name's parents, so one look
// serves until the next frame or a change to the tree. Handlers run only in frames, which is what lets it stand.
class Look {
 public:
  struct Seen {
    Node* node;
    OwnNames own;
  };

  static const Look& Now() {
    [[clang::no_destroy]] static Look look;
    if (look.frame_ != Clock::FrameCount() || look.version_ != Node::StructureVersion()) look.Take();
    return look;
  }

  const std::vector<Seen>& Nodes() const { return seen_; }
  // Null for a node that the look did not meet.
  const OwnNames* NamesOf(const Node& node) const {
    for (std::size_t slot = SlotOf(&node); slots_[slot] != kEmpty; slot = Next(slot)) {
      if (seen_[slots_[slot]].node == &node) return &seen_[slots_[slot]].own;
    }
    return nullptr;
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  static constexpr std::size_t kFirstSize = 1024;

  void Take() {
    frame_ = Clock::FrameCount();
    version_ = Node::StructureVersion();
    seen_.clear();
    std::ranges::fill(slots_, kEmpty);
    const std::vector<DrawItem>& items = DrawList();
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
      if (!IsSeen(*item)) continue;
      for (Node* node = item->graphic->GetNode().Get(); node && Insert(*node); node = node->RawParent()) {
      }
    }
  }

  // False when it was there already.
  bool Insert(Node& node) {
    if (2 * (seen_.size() + 1) > slots_.size()) Grow();
    std::size_t slot = SlotOf(&node);
    for (; slots_[slot] != kEmpty; slot = Next(slot)) {
      if (seen_[slots_[slot]].node == &node) return false;
    }
    slots_[slot] = static_cast<std::uint32_t>(seen_.size());
    seen_.push_back({&node, OwnNames(node)});
    return true;
  }

  std::size_t SlotOf(const Node* node) const {
    const std::uint64_t mixed = reinterpret_cast<std::uintptr_t>(node) * 0x9E3779B97F4A7C15ull;
    return (mixed >> 32) & (slots_.size() - 1);
  }
  std::size_t Next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
  void Grow() {
    slots_.assign(slots_.empty() ? kFirstSize : 2 * slots_.size(), kEmpty);
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      std::size_t slot = SlotOf(seen_[i].node);
      while (slots_[slot] != kEmpty) slot = Next(slot);
      slots_[slot] = static_cast<std::uint32_t>(i);
    }
  }

  std::int64_t frame_ = -1;
  std::uint64_t version_ = 0;
  std::vector<Seen> seen_;
  // Indices into seen_, by node.
  std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(kFirstSize, kEmpty);
};

bool Matches(const Node& node, const OwnNames& own, std::string_view name) {
  if (own.Has(name)) return true;
  const std::size_t slash = name.rfind('/');
  if (slash == name.npos || !own.Has(name.substr(slash + 1))) return false;
  const Look& look = Look::Now();
  for (const Node* above = node.RawParent(); above; above = above->RawParent()) {
    const OwnNames* names = look.NamesOf(*above);
    if (names ? Matches(*above, *names, name.substr(0, slash))
              : Matches(*above, OwnNames(*above), name.substr(0, slash)))
      return true;
  }
  return false;
}

bool Matches(const Node& node, std::string_view name) {
  const OwnNames* names = Look::Now().NamesOf(node);
  return names ? Matches(node, *names, name) : Matches(node, OwnNames(node), name);
}

template <class Keeps>
std::vector<Sighting> VisibleNodesWhere(const Keeps& keeps) {
  std::vector<Sighting> sightings;
  for (const Look::Seen& seen : Look::Now().Nodes()) {
    if (keeps(seen)) sightings.push_back({seen.node, UnmaskedRect(*seen.node)});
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
  return VisibleNodesWhere([](const Look::Seen&) { return true; });
}

std::vector<Sighting> VisibleNodes(std::string_view name) {
  return VisibleNodesWhere([&](const Look::Seen& seen) { return Matches(*seen.node, seen.own, name); });
}

std::vector<Sighting> VisibleNodes(std::span<const std::string_view> names) {
  return VisibleNodesWhere([&](const Look::Seen& seen) {
    return std::ranges::any_of(names, [&](std::string_view name) { return Matches(*seen.node, seen.own, name); });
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

std::string DescribeVisibleTree() {
  std::unordered_set<const Node*> visible;
  for (const Sighting& sighting : VisibleNodes()) visible.insert(sighting.node.Get());
  std::string lines;
  for (const auto& root : World::RawRoots()) Describe(*root, visible, 0, lines);
  return lines;
}

}  // namespace kest
