#pragma once

#include "engine/base/enum.h"
#include "engine/input/pointer.h"
#include "engine/scene/component.h"

namespace kest {

// What happens at the content's edge.
enum class ScrollMovement { Unrestricted, Elastic, Clamped };
KEST_ENUM(ScrollMovement, Unrestricted, Elastic, Clamped);

// How scrolling feels: dragging, the wheel, coasting and springing back. Subclasses say what moves.
class Scroller : public Component, public DragHandler, public WheelHandler {
 public:
  bool IsDragging() const { return dragging_; }
  void StopMovement() { velocity = {}; }

  void OnPotentialDrag(const PointerEvent& event) override { StopMovement(); }
  bool WantsDrag(Vec2 direction) const override;
  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override { dragging_ = false; }
  // A view that moves both ways is a map, where the wheel zooms.
  bool WantsWheel() const override { return horizontal != vertical; }
  void OnWheel(const PointerEvent& event) override;

  bool horizontal = false;
  bool vertical = true;
  ScrollMovement movement = ScrollMovement::Elastic;
  bool inertia = true;
  // The share of the velocity that is left after a second.
  float decelerationRate = 0.135f;
  // Of the content, in units a second.
  Vec2 velocity;

 protected:
  virtual void MoveContent(Vec2 delta) = 0;
  // The move that would bring the content back within its edges.
  virtual Vec2 Overshoot() = 0;
  // Moves along the allowed axes, and stops at the edges if asked to.
  void Scroll(Vec2 delta, bool stopAtEdges);

  void LateUpdate() override;
  void OnDisable() override;

 private:
  Vec2 Allowed(Vec2 delta) const;
  Vec2 EdgeCorrection();
  void Coast(float seconds);

  bool dragging_ = false;
  Vec2 draggedThisFrame_;
};

}  // namespace kest
