#pragma once

#include <vector>

#include "engine/input/pointer.h"
#include "engine/scene/component.h"

namespace kest {

class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

// A control that the pointer can press. Unless `transition` is off, its graphics darken while it is pressed and turn
// grey while it is disabled.
class Selectable : public Component, public PressHandler, public HoverHandler {
  KEST_COMPONENT;

 public:
  // False also while a canvas group above it is locked.
  bool IsInteractable() const;
  void SetInteractable(bool interactable);
  SelectionState State() const { return state_; }

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void OnPointerEnter(const PointerEvent& event) override;
  void OnPointerExit(const PointerEvent& event) override;

  bool transition = true;

 protected:
  // On every change of state, and at once (`instant`) when the control is enabled.
  virtual void DoStateTransition(SelectionState state, bool instant);

  void OnEnable() override;
  void OnDisable() override;

 private:
  SelectionState WantedState() const;
  void RefreshState();
  void MoveFace(float distance);
  void ClearLook();
  void ApplyLook(const Node& node, SelectionState state);

  bool interactable_ = true;
  // Sinks onto the lip below it while pressed.
  Handle<Node> face_;
  float pressDepth_ = 4;

  SelectionState state_ = SelectionState::Normal;
  bool pointerDown_ = false;
  bool pointerInside_ = false;
  bool sunk_ = false;
  std::vector<Handle<Graphic>> tinted_;
  std::vector<Handle<Graphic>> greyed_;
};

}  // namespace kest
