/*
 * Places a content node behind a viewport and converts between its offset and a normalised
 * position. Everything is measured in the viewport's own space, where the position, the overshoot
 * and the jumps are differences between the content's rectangle and the view. Moves go through the
 * base class's Scroll, which filters the axes and calls back into MoveContent and Overshoot.
 */
#include "engine/widgets/scroll_rect.h"

#include "engine/layout/layout.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(ScrollRect, Scroller) {
  KEST_FIELDS(content);
  KEST_OPTIONAL_FIELDS(viewport);
  KEST_FIELD_AS("onChange", onValueChanged);
}

// Not by way of world space, which collapses while a window is scaled to nothing.
Rect ScrollRect::BoundsInView(const Node& node) const {
  Affine toView;
  // Climbs from the node to the viewport, putting each parent's transform on the left. Rotation is
  // passed as 0, so a turned node is measured as if upright.
  for (const Node* each = &node; each && Viewport() != each; each = each->RawParent()) {
    toView = Affine::From(each->LocalPosition(), 0, each->Scale()) * toView;
  }
  const Vec2 a = toView * node.LocalRect().min;
  const Vec2 b = toView * node.LocalRect().max;
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// Content that is smaller than the view rests at the side of its pivot.
Rect ScrollRect::ContentBounds() const {
  if (!content) return Viewport()->LocalRect();
  Rect bounds = BoundsInView(*content);
  for (const int axis : {0, 1}) {
    // Padding makes the bounds at least as large as the view: with a view of 100, content of 40
    // and pivot 0, 60 is added at the max end.
    const float spare = std::max(Viewport()->Size()[axis] - bounds.Size()[axis], 0.0f);
    bounds.min[axis] -= spare * content->Pivot()[axis];
    bounds.max[axis] += spare * (1 - content->Pivot()[axis]);
  }
  return bounds;
}

// With a view from 0 to 100, content at 20 to 320 gives -20, content at -220 to 80 gives 20, and
// content that covers the view gives 0.
Vec2 ScrollRect::Overshoot() {
  const Rect view = Viewport()->LocalRect();
  const Rect bounds = ContentBounds();
  const auto along = [&](int axis) {
    return std::min(std::max(0.0f, view.max[axis] - bounds.max[axis]), view.min[axis] - bounds.min[axis]);
  };
  return {along(0), along(1)};
}

void ScrollRect::MoveContent(Vec2 delta) {
  if (content) content->SetAnchoredPosition(content->AnchoredPosition() + delta);
}

Vec2 ScrollRect::NormalizedPosition() {
  UpdateLayouts();
  const Rect view = Viewport()->LocalRect();
  const Rect bounds = ContentBounds();
  const Vec2 range = bounds.Size() - view.Size();
  // A range under one unit counts as nothing to scroll, which also keeps the division away from
  // zero.
  const auto along = [&](int axis) { return range[axis] < 1 ? 0 : (view.min[axis] - bounds.min[axis]) / range[axis]; };
  return {along(0), along(1)};
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  SetNormalized(0, position.x);
  SetNormalized(1, position.y);
}

void ScrollRect::SetNormalized(int axis, float value) {
  if (!std::isfinite(value)) return;
  UpdateLayouts();
  const Rect view = Viewport()->LocalRect();
  const Rect bounds = ContentBounds();
  Vec2 delta;
  // Solves NormalizedPosition for the move: view 0 to 100, content -50 to 250 and value 0.5 give 0
  // - 100 + 50 = -50.
  delta[axis] = view.min[axis] - value * (bounds.Size() - view.Size())[axis] - bounds.min[axis];
  velocity[axis] = 0;
  Scroll(delta, false);
}

void ScrollRect::ScrollIntoView(Handle<Node> node) {
  UpdateLayouts();
  const Rect view = Viewport()->LocalRect();
  const Rect bounds = BoundsInView(*node);
  const auto along = [&](int axis) {
    // A node at 80 to 130 in a view of 0 to 100 moves by -30. For a node larger than the view the
    // max edge wins, so its top or right end is shown.
    return std::min(std::max(0.0f, view.min[axis] - bounds.min[axis]), view.max[axis] - bounds.max[axis]);
  };
  StopMovement();
  Scroll({along(0), along(1)}, true);
}

void ScrollRect::LateUpdate() {
  Scroller::LateUpdate();
  // The base class has coasted by now, so that move is reported in the same frame. The exchange
  // stores the new position before the handlers run.
  if (!content || std::exchange(reportedPosition_, content->AnchoredPosition()) == content->AnchoredPosition()) return;
  onValueChanged.Invoke(NormalizedPosition());
}

}  // namespace kest
