/*
 * Pointer positions, presses and wheel turns become calls on the handler components of nodes. Each
 * entry point except Cancel hit-tests again through RefreshHover, then looks from the hit node up
 * through its parents for the nearest node with a suitable handler. One PointerEvent is shared by
 * all calls and carries the state of the press, which runs from Press through any Moves to Release
 * or Cancel, both ending in EndPress.
 */
#include "engine/input/dispatcher.h"

#include "engine/render/display.h"
#include "engine/render/draw_list.h"
#include "engine/render/graphic.h"
#include "engine/scene/engine_walk.h"

namespace kest {
namespace {

// The node itself is tried first, then its parents. A disabled component is passed over before it
// is asked whether it wants the event.
template <class Handler, class Wants>
Handle<Node> Nearest(Handle<Node> node, Wants wants) {
  for (; node; node = node->Parent()) {
    for (const auto& component : node->RawComponents(EngineWalk())) {
      const auto* handler = dynamic_cast<const Handler*>(component.get());
      if (handler && component->IsActiveAndEnabled() && wants(*handler)) return node;
    }
  }
  return nullptr;
}

template <class Handler>
Handle<Node> Nearest(Handle<Node> node) {
  return Nearest<Handler>(node, [](const Handler&) { return true; });
}

// Reaches every enabled handler of the kind on this one node, not on its parents. Enabled is
// checked just before each call, so a handler switched off by an earlier one is skipped. A null
// node is ignored, which lets callers pass a target without checking it.
template <class Handler>
void Send(Handle<Node> node, void (Handler::*method)(const PointerEvent&), const PointerEvent& event) {
  if (!node) return;
  for (const Handle<Component> component : node->AllComponents(EngineWalk())) {
    auto* handler = dynamic_cast<Handler*>(component.Get());
    if (!handler || !component->IsActiveAndEnabled()) continue;
    RunGuarded(TypeName(typeid(*handler)), [&] { (handler->*method)(event); });
  }
}

}  // namespace

Vec2 PointerEvent::WorldPosition() const { return ScreenToWorld(position); }
Vec2 PointerEvent::PositionIn(const Node& node) const { return node.ToLocal(WorldPosition()); }
Vec2 PointerEvent::DeltaIn(const Node& node) const { return node.LocalToWorld().Inverse().Direction(delta); }

void PointerDispatcher::RefreshHover() {
  const Graphic* graphic = HitTest(event_.WorldPosition());
  event_.hit = graphic ? graphic->GetNode() : nullptr;
  const List<Handle<Node>> before = std::exchange(event_.hovered, {});
  // The list holds the hit node and all its parents, so going from one child to its sibling sends
  // an exit to the first and an enter to the second, and nothing to the parent they share.
  for (Handle<Node> node = event_.hit; node; node = node->Parent()) event_.hovered.push_back(node);

  for (const Handle<Node> node : before) {
    if (!event_.hovered.Contains(node)) Send(node, &HoverHandler::OnPointerExit, event_);
  }
  for (const Handle<Node> node : event_.hovered) {
    if (!before.Contains(node)) Send(node, &HoverHandler::OnPointerEnter, event_);
  }
}

void PointerDispatcher::Move(Vec2 position) {
  if (position == event_.position) return;
  event_.delta = position - std::exchange(event_.position, position);
  RefreshHover();
  if (!down_) return;
  // Measured from the press, not from the last move, so slow small steps add up. With a threshold
  // of 10, a press at 0 moved to 6 and then 12 begins dragging at 12, with a delta of 12 in
  // OnBeginDrag and in the OnDrag that follows at once.
  if (!event_.isDragging && (position - event_.pressPosition).Length() >= dragThreshold) BeginDrag();
  if (event_.isDragging) Send(event_.dragged, &DragHandler::OnDrag, event_);
}

void PointerDispatcher::BeginDrag() {
  const Vec2 way = event_.position - event_.pressPosition;
  Handle<Node> target = Nearest<DragHandler>(pressHit_, [&](const DragHandler& each) { return each.WantsDrag(way); });
  // When no handler wants this direction, the nearest one takes the drag anyway.
  if (!target) target = Nearest<DragHandler>(pressHit_);
  if (!target) return;

  event_.dragged = target;
  event_.isDragging = true;
  event_.delta = way;
  Send(target, &DragHandler::OnBeginDrag, event_);
  // A click can still follow if the dragged node is the clickable one. Otherwise the press is
  // taken from its node, which hears its up now; clearing it keeps Release from sending a second.
  if (clickable_ != target) clickable_ = nullptr;
  if (event_.pressed == target) return;
  Send(event_.pressed, &PressHandler::OnPointerUp, event_);
  event_.pressed = nullptr;
}

void PointerDispatcher::Press() {
  RefreshHover();
  down_ = true;
  event_.delta = {};
  event_.pressPosition = event_.position;
  pressHit_ = event_.hit;
  clickable_ = Nearest<ClickHandler>(pressHit_);
  event_.pressed = Nearest<PressHandler>(pressHit_);
  Send(event_.pressed, &PressHandler::OnPointerDown, event_);
  Send(Nearest<DragHandler>(pressHit_), &DragHandler::OnPotentialDrag, event_);
}

void PointerDispatcher::Release() {
  RefreshHover();
  // Compares the nodes that handle the click, not the ones hit, so releasing over another child of
  // the same button still counts. Both targets are settled before OnPointerUp, whose handler may
  // change the scene.
  const bool isClick = clickable_ && Nearest<ClickHandler>(event_.hit) == clickable_;
  const Handle<Node> dropTarget = event_.isDragging ? Nearest<DropHandler>(event_.hit) : nullptr;
  Send(event_.pressed, &PressHandler::OnPointerUp, event_);
  if (isClick) {
    Send(clickable_, &ClickHandler::OnPointerClick, event_);
  } else {
    Send(dropTarget, &DropHandler::OnDrop, event_);
  }
  EndPress();
}

void PointerDispatcher::Cancel() {
  Send(event_.pressed, &PressHandler::OnPointerUp, event_);
  EndPress();
}

void PointerDispatcher::EndPress() {
  // Sent before the state is cleared, so that the handler can still read what was dragged; on
  // release it comes after OnDrop.
  if (event_.isDragging) Send(event_.dragged, &DragHandler::OnEndDrag, event_);
  down_ = event_.isDragging = false;
  event_.pressed = event_.dragged = pressHit_ = clickable_ = nullptr;
}

bool PointerDispatcher::Wheel(Vec2 notches) {
  RefreshHover();
  const Handle<Node> target = Nearest<WheelHandler>(event_.hit, std::mem_fn(&WheelHandler::WantsWheel));
  if (!target) return false;
  event_.wheel = notches;
  Send(target, &WheelHandler::OnWheel, event_);
  // The event is reused, so the notches must not linger into the next call.
  event_.wheel = {};
  return true;
}

}  // namespace kest
