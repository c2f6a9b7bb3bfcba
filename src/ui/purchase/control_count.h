#pragma once

#include <functional>

#include "engine/input/pointer.h"
#include "engine/scene/component.h"

namespace kest {

// Turns presses of plus and minus into steps: one at once, then more while the button is held. It knows no limits.
// The theme's element is Stepper.
class KeControlCount : public Component {
 public:
  // An action that captures `this` needs Guarded, unless the stepper sits inside its owner.
  Handle<KeControlCount> SetAction(std::function<void(int step)> action);
  void OnBtnDown(int count);
  void OnBtnUp();

 protected:
  void OnDisable() override { Rest(); }
  void OnPause(bool paused) override { Rest(); }

 private:
  Routine Repeat(int count);
  void Rest();

  std::function<void(int)> CheckForCount;
  RoutineHandle CoButton;
  // A second finger pressed while the first was held.
  bool isDuplicateClick = false;
};

// A button of the nearest stepper above it.
class KeControlCountButton : public Component, public PressHandler {
 public:
  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;

  int step = 1;
};

}  // namespace kest
