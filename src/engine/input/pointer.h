#pragma once

#include "engine/base/geometry.h"
#include "engine/base/list.h"
#include "engine/scene/object.h"

namespace kest {

class Node;

// Positions are in screen space: canvas units from the bottom left corner (see ScreenToWorld).
struct PointerEvent {
  Vec2 position;
  Vec2 pressPosition;
  // Since the last event. The first step of a drag covers the whole way from the press.
  Vec2 delta;
  // In notches; y is positive away from the player.
  Vec2 wheel;
  // The topmost node under the pointer, and that node with its ancestors, innermost first.
  Handle<Node> hit;
  List<Handle<Node>> hovered;
  // The nodes that took the press and the drag.
  Handle<Node> pressed;
  Handle<Node> dragged;
  bool isDragging = false;

  Vec2 WorldPosition() const;
  Vec2 PositionIn(const Node& node) const;
  Vec2 DeltaIn(const Node& node) const;
};

// A component hears the pointer by deriving from these. An event goes to the nearest node, from the one that was hit
// upwards, that has an enabled component of that kind, and there to all of them.

class PressHandler {
 public:
  virtual void OnPointerDown(const PointerEvent& event) {}
  // Wherever the pointer is by then. Also comes when another node starts to be dragged.
  virtual void OnPointerUp(const PointerEvent& event) {}
};

class ClickHandler {
 public:
  // After a press and a release on the same node.
  virtual void OnPointerClick(const PointerEvent& event) = 0;
};

// Unlike the others, these reach every ancestor of the node that was hit.
class HoverHandler {
 public:
  virtual void OnPointerEnter(const PointerEvent& event) {}
  virtual void OnPointerExit(const PointerEvent& event) {}
};

class DragHandler {
 public:
  // On the press, which may or may not become a drag.
  virtual void OnPotentialDrag(const PointerEvent& event) {}
  // A drag that this handler does not want goes to one further up, if any wants it.
  virtual bool WantsDrag(Vec2 direction) const { return true; }
  virtual void OnBeginDrag(const PointerEvent& event) {}
  virtual void OnDrag(const PointerEvent& event) {}
  virtual void OnEndDrag(const PointerEvent& event) {}
};

class DropHandler {
 public:
  // Before the dragged node's OnEndDrag.
  virtual void OnDrop(const PointerEvent& event) = 0;
};

class WheelHandler {
 public:
  // A turn of the wheel that nothing wants is a pinch of two fingers.
  virtual bool WantsWheel() const { return true; }
  virtual void OnWheel(const PointerEvent& event) = 0;
};

}  // namespace kest
