#pragma once

#include "engine/input/pointer.h"

namespace kest {

// Turns the pointer's movements into events for the nodes under it.
class PointerDispatcher {
 public:
  void Move(Vec2 position);
  void Press();
  void Release();
  // Ends a press without a click or a drop.
  void Cancel();
  // False when nothing wants it.
  bool Wheel(Vec2 notches);
  // Sends enter and exit events for whatever is under the pointer now.
  void RefreshHover();

  const PointerEvent& Current() const { return event_; }
  bool IsDown() const { return down_; }

  float dragThreshold = 10;

 private:
  void BeginDrag();
  void EndPress();

  PointerEvent event_;
  Handle<Node> pressHit_;
  Handle<Node> clickable_;
  bool down_ = false;
};

}  // namespace kest
