/*
 * Holds what decides where and in what order canvases are drawn, and marks the node structure as
 * changed when that is set. The setters for depth, viewport, order and layer do so only for a real
 * difference, the one for the camera every time. An outermost canvas lends a node without a size
 * the screen's, until another canvas stands above it.
 */
#include "engine/render/canvas.h"

#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(Camera, Component) { KEST_FIELD_AS("depth", depth_); }

void Camera::SetDepth(int depth) {
  if (std::exchange(depth_, depth) != depth) Node::MarkStructureChanged();
}

KEST_REGISTER(Canvas, Component) {
  KEST_FIELD_AS("camera", camera_);
  KEST_FIELD_AS("sortingOrder", sortingOrder_);
  KEST_FIELD_AS("sortingLayer", sortingLayer_);
  KEST_OPTIONAL_FIELDS(receivesInput);
}

void Camera::SetViewport(const Rect& viewport) {
  if (std::exchange(viewport_, viewport) != viewport) Node::MarkStructureChanged();
}

// With a canvas of 720 by 1280 about the origin, a viewport from (0, 0.5) to (1, 1) gives (-360,
// 0) to (360, 640).
Rect Camera::ViewportInWorld() const {
  return {kCanvasRect.min + viewport_.min * kCanvasSize, kCanvasRect.min + viewport_.max * kCanvasSize};
}

void Canvas::SetCamera(Handle<Camera> camera) {
  camera_ = camera;
  Node::MarkStructureChanged();
}

void Canvas::SetSortingOrder(std::optional<int> order) {
  if (std::exchange(sortingOrder_, order) != order) Node::MarkStructureChanged();
}

void Canvas::SetSortingLayer(std::optional<int> layer) {
  if (std::exchange(sortingLayer_, layer) != layer) Node::MarkStructureChanged();
}

bool Canvas::IsOutermost() const {
  const Handle<Node> parent = GetNode()->Parent();
  return !parent || !parent->GetInParents<Canvas>();
}

void Canvas::OnEnable() {
  if (GetNode()->Size() != Vec2{} || !IsOutermost()) return;
  GetNode()->SetSize(kCanvasSize);
  tookScreenSize_ = true;
}

// Takes back only a size that OnEnable gave: without the flag, a size that the node had of its own
// would be lost here.
void Canvas::OnParentChanged() {
  if (!tookScreenSize_ || IsOutermost()) return;
  GetNode()->SetSizeDelta({});
  tookScreenSize_ = false;
}

KEST_REGISTER(CanvasGroup, Component) { KEST_OPTIONAL_FIELDS(alpha, interactable, blocksRaycasts); }

// Walks up to the root, so a locking group wins over unlocked ones nearer the node. A disabled
// group locks nothing.
bool CanvasGroup::IsInteractable(const Node& node) {
  for (const Node* each = &node; each; each = each->RawParent()) {
    const Handle<CanvasGroup> group = each->Get<CanvasGroup>();
    if (group && group->IsEnabled() && !group->interactable) return false;
  }
  return true;
}

KEST_REGISTER(ClipMask, Component) {
  KEST_FIELD_AS("clipPadding", padding);
  KEST_FIELD_AS("clipRadius", radius);
}

}  // namespace kest
