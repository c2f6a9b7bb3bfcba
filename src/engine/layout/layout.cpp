/*
 * Gathers the layout work that changes call for and does it together. A change climbs from its
 * node through the enclosing layouts, dropping their remembered measures and scheduling their
 * steps in one shared list. UpdateLayouts drains that list in passes, where each step's Apply
 * places the node's children or sizes the node itself. Applying may schedule more steps, so passes
 * go on until the list is empty or the limit is reached.
 */
#include "engine/layout/layout.h"

#include "engine/async/main_loop.h"
#include "engine/base/cast.h"
#include "engine/layout/arrange.h"
#include "engine/render/frame_stats.h"
#include "engine/scene/bindings.h"
#include "engine/scene/engine_walk.h"

namespace kest {
namespace {

// A pass settles one more level of nesting at least, so only components that keep resizing each other get this far.
constexpr int kMostPasses = 64;
constexpr std::size_t kRememberedWidths = 6;

std::vector<Handle<LayoutStep>>& Scheduled() {
  [[clang::no_destroy]] static std::vector<Handle<LayoutStep>> steps;
  return steps;
}

int DepthOf(const Node& node) { return node.RawParent() ? DepthOf(*node.RawParent()) + 1 : 0; }

bool HasLayout(const Node* node) {
  const Handle<Layout> layout = node ? node->Get<Layout>() : nullptr;
  return layout && layout->IsEnabled();
}

// A node's first Layout and first LayoutItem, found in one look at its components: marking a change looks for both
// at every level up a nest of layouts.
struct LayoutParts {
  Layout* layout = nullptr;
  LayoutItem* item = nullptr;
};

LayoutParts PartsOf(const Node& node) {
  LayoutParts parts;
  for (const auto& component : node.RawComponents(EngineWalk())) {
    // Most components are neither, and one cast tells so.
    if (!CachedCast<LayoutStep>(component.get())) continue;
    if (Layout* layout = CachedCast<Layout>(component.get())) {
      if (!parts.layout) parts.layout = layout;
    } else if (LayoutItem* item = CachedCast<LayoutItem>(component.get())) {
      if (!parts.item) parts.item = item;
    }
    if (parts.layout && parts.item) break;
  }
  return parts;
}

bool TakesRoom(const Node& node, const LayoutItem* item) {
  return node.IsActive() && !(item && item->Settings().ignore);
}

std::vector<LayoutBox> BoxesIn(const Node& node) {
  std::vector<LayoutBox> boxes;
  boxes.reserve(node.ChildCount());
  for (const auto& child : node.RawChildren()) {
    if (child->IsActive() && boxes.emplace_back(*child).item.ignore) boxes.pop_back();
  }
  return boxes;
}

// Padding wider than the size leaves 0, not less; an unbounded axis stays unbounded.
Vec2 Inside(Vec2 size, const Insets& padding) {
  return {std::max(size.x - padding.Total().x, 0.0f), std::max(size.y - padding.Total().y, 0.0f)};
}

}  // namespace

void LayoutStep::Schedule() {
  [[clang::no_destroy]] static const Disposable eachFrame = MainLoop::On(Phase::Layout).Subscribe(&UpdateLayouts);
  if (!std::exchange(scheduled_, true)) Scheduled().emplace_back(this);
}

void LayoutStep::MarkChanged() {
  Node& node = *GetNode();
  MarkLayoutDirty(node);
  // That has marked the parent already, unless the node takes no room in it.
  Node* parent = node.RawParent();
  if (parent && !TakesRoom(node, PartsOf(node).item) && HasLayout(parent)) MarkLayoutDirty(*parent);
}

// A live node's OnEnable follows at once, and marks the same.
void LayoutStep::OnCreate() {
  if (!IsEnabled() || !GetNode()->IsActiveInHierarchy()) MarkChanged();
}

KEST_REGISTER(Layout, Component) {
  KEST_FIELDS_OF(settings_, kind, padding, gap, align, justify, reverse, columns, rows, cellSize);
}

LayoutSettings& Layout::Edit() {
  MarkLayoutDirty(*GetNode());
  return settings_;
}

void Layout::OnChildrenChanged() { MarkLayoutDirty(*GetNode()); }

// With a maxWidth of 100 and 10 of padding on either side, children are arranged in 80. Should
// they need 95, the sum of 115 is cut to 100; height is not cut. Widths must match exactly, and
// infinity equals itself, so the unbounded answer is found again too.
Vec2 Layout::Measure(float maxWidth) {
  for (const auto& [width, size] : measured_) {
    if (width == maxWidth) return size;
  }
  std::vector<LayoutBox> boxes = BoxesIn(*GetNode());
  Vec2 size = Arrange(settings_, boxes, Inside({maxWidth, kUnbounded}, settings_.padding)) + settings_.padding.Total();
  size.x = std::min(size.x, maxWidth);
  if (measured_.size() == kRememberedWidths) measured_.erase(measured_.begin());
  measured_.emplace_back(maxWidth, size);
  return size;
}

void Layout::Apply() {
  ++FrameStats().layouts;
  std::vector<LayoutBox> boxes = BoxesIn(*GetNode());
  Arrange(settings_, boxes, Inside(GetNode()->Size(), settings_.padding));
  for (const LayoutBox& box : boxes) {
    if (!box.node->IsAlive()) continue;
    const Vec2 pivot = box.node->Pivot();
    // Boxes count y downwards, nodes upwards. With 10 of top padding, a box at y 20 and 30 high
    // has its bottom at -60, and a pivot of 0.5 puts the node's position at -45. Both anchors are
    // the same corner, so the size passed is the whole size.
    const Vec2 bottomLeft{settings_.padding.left + box.position.x,
                          -settings_.padding.top - box.position.y - box.size.y};
    box.node->Arrange({{0, 1}, {0, 1}, pivot, bottomLeft + box.size * pivot, box.size});
  }
}

KEST_REGISTER(LayoutItem, Component) {
  KEST_FIELDS_OF(settings_, width, height, grow, margin, ignore, fit);
  KEST_FIELD_AT("alignSelf", settings_.align);
  KEST_FIELD_AT("minWidth", settings_.minSize.x);
  KEST_FIELD_AT("minHeight", settings_.minSize.y);
  KEST_FIELD_AT("maxWidth", settings_.maxSize.x);
  KEST_FIELD_AT("maxHeight", settings_.maxSize.y);
}

// The mark comes before the caller's write, so it goes by the old `ignore`. MarkChanged reaches
// the parent's layout even where that was set, so switching it either way is noticed.
LayoutItemSettings& LayoutItem::Edit() {
  MarkChanged();
  return settings_;
}

void LayoutItem::Apply() {
  Node& node = *GetNode();
  if (!settings_.ignore && HasLayout(node.RawParent())) return;
  const LayoutBox box(node);
  const Vec2 stated{settings_.width, settings_.height};
  const auto decides = [&](int axis) { return Fits(settings_.fit, axis) || (stated[axis] > 0 && box.fixed[axis] > 0); };
  if (!decides(0) && !decides(1)) return;

  ++FrameStats().layouts;
  // A width not decided here stays as it is, so the height is measured for that width.
  const Vec2 wanted = box.Measure(decides(0) ? kUnbounded : node.Size().x);
  Placement placement = node.GetPlacement();
  // The anchors' span gives part of the size and sizeDelta the rest: in a parent 400 wide, anchors
  // from 0 to 0.5 give 200, so a wanted 250 needs 50.
  const Vec2 anchored =
      (node.RawParent() ? node.RawParent()->Size() : Vec2{}) * (placement.anchorMax - placement.anchorMin);
  for (int axis = 0; axis < 2; ++axis) {
    if (decides(axis)) placement.sizeDelta[axis] = wanted[axis] - anchored[axis];
  }
  node.Arrange(placement);
}

Vec2 PreferredSize(Node& node, float maxWidth) { return LayoutBox(node).Measure(maxWidth); }

void MarkLayoutDirty(Node& node) {
  LayoutParts parts = PartsOf(node);
  for (Node* at = &node;;) {
    if (parts.layout) {
      parts.layout->measured_.clear();
      parts.layout->Schedule();
    }
    if (parts.item) parts.item->Schedule();
    Node* parent = at->RawParent();
    if (!parent || !TakesRoom(*at, parts.item)) return;
    parts = PartsOf(*parent);
    // Without an enabled layout here, no measure further up has counted the node, and the climb
    // can end.
    if (!parts.layout || !parts.layout->IsEnabled()) return;
    at = parent;
  }
}

void UpdateLayouts() {
  static bool running = false;
  // The empty list is tested first: were `running` set before that, returning early would leave it
  // true and block every later call. A call made from inside a step returns at once, and the outer
  // loop picks up its work.
  if (Scheduled().empty() || std::exchange(running, true)) return;
  for (int pass = 0; pass < kMostPasses && !Scheduled().empty(); ++pass) {
    // Outer nodes first, and a node's own size before its children's places.
    std::vector<std::pair<int, Handle<LayoutStep>>> steps;
    for (const Handle<LayoutStep> step : std::exchange(Scheduled(), {})) {
      // At depth 3 an item ranks 6 and a layout 7, before an item at depth 4 with 8.
      if (step) steps.emplace_back(2 * DepthOf(*step->GetNode()) + (step.As<Layout>() ? 1 : 0), step);
    }
    std::ranges::sort(steps, {}, [](const auto& step) { return step.first; });
    for (const auto& [rank, step] : steps) {
      if (!step) continue;
      // Cleared before Apply, so that a step scheduled again while it runs gets into the next
      // pass. Cleared for hidden steps too, or Schedule would ignore them once shown.
      step->scheduled_ = false;
      // A hidden node is laid out when it is shown: its OnEnable schedules it again.
      if (step->IsActiveAndEnabled()) RunGuarded("a layout", [&] { step->Apply(); });
    }
  }
  running = false;
}

}  // namespace kest
