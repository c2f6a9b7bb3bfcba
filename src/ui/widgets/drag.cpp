/*
 * Moves nodes by the pointer's delta and publishes the stages of a drag and drop. A subscriber can
 * answer Begin with SetDragItem; until there is an item, OnDrag neither moves anything nor reports
 * Hover. Drop comes from the target's own stream, so a listener must subscribe there as well as at
 * the source.
 */
#include "ui/widgets/drag.h"

#include "engine/render/canvas.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

constexpr float kDragItemAlpha = 0.8f;

void Follow(Node& node, const PointerEvent& event) { node.SetWorldPosition(node.WorldPosition() + event.delta); }

}  // namespace

KEST_REGISTER(KeUISDrag, Component) { KEST_OPTIONAL_FIELDS(DragObject); }
KEST_REGISTER(KeUISDragDropEvent, Component) {}

void KeUISDrag::OnDrag(const PointerEvent& event) { Follow(DragObject ? *DragObject : *GetNode(), event); }

void KeUISDragDropEvent::SetDragItem(Handle<Node> item) {
  _dragItem = item;
  // Follow only adds deltas, so the item has to start at the source to stay with the pointer.
  item->SetWorldPosition(GetNode()->WorldPosition());
  item->SetActive(true);
  const Handle<CanvasGroup> group = item->GetOrAdd<CanvasGroup>();
  // Otherwise the item under the pointer would catch the raycasts meant for the drop target.
  group->blocksRaycasts = false;
  group->alpha = kDragItemAlpha;
}

void KeUISDragDropEvent::OnBeginDrag(const PointerEvent& event) {
  _onDragState.OnNext({.state = KeDragState::Begin, .dragGO = GetNode(), .eventData = event});
}

void KeUISDragDropEvent::OnDrag(const PointerEvent& event) {
  if (!_dragItem) return;
  Follow(*_dragItem, event);
  // The first match wins, and it may be the source itself, which has this component too.
  const Handle<Node> hovered =
      event.hovered.Find([](Handle<Node> node) { return node && node->Get<KeUISDragDropEvent>(); });
  if (hovered)
    _onDragState.OnNext({.state = KeDragState::Hover, .dragGO = GetNode(), .hoveredGO = hovered, .eventData = event});
}

void KeUISDragDropEvent::OnEndDrag(const PointerEvent& event) {
  // The item is hidden and forgotten before subscribers hear of End.
  SetActiveIfAny(std::exchange(_dragItem, nullptr), false);
  _onDragState.OnNext({.state = KeDragState::End, .dragGO = GetNode(), .eventData = event});
}

void KeUISDragDropEvent::OnDrop(const PointerEvent& event) {
  _onDragState.OnNext({.state = KeDragState::Drop, .dragGO = event.dragged, .dropGO = GetNode(), .eventData = event});
}

}  // namespace kest
