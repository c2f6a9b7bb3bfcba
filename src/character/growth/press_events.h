#pragma once

#include "engine/input/pointer.h"
#include "engine/scene/component.h"
#include "engine/templates/event.h"

namespace kest {

// Tells of a press and of its release, for a control that acts while held: `with="KePressEvents" onDown="..."`.
class KePressEvents : public Component, public PressHandler {
  KEST_COMPONENT;

 public:
  void OnPointerDown(const PointerEvent& event) override { onDown.Invoke(); }
  void OnPointerUp(const PointerEvent& event) override { onUp.Invoke(); }

  Event<> onDown;
  Event<> onUp;
};

}  // namespace kest
