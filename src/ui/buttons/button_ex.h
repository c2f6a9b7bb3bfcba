#pragma once

#include "engine/animation/tween.h"
#include "engine/widgets/button.h"

namespace kest {

// The game's button, which the theme puts wherever a template asks for one. It tells others how it looks.
class ButtonEx : public Button {
 public:
  using ButtonState = SelectionState;

  // At every transition; it does not replay the present state.
  Observable<ButtonState> OnSelectionStateAsObservable() const { return onSelectionState.AsObservable(); }

  ButtonState buttonState = ButtonState::Normal;

 protected:
  void DoStateTransition(SelectionState state, bool instant) override;

 private:
  Subject<ButtonState> onSelectionState;
};

// Swells a node while it is pressed.
class ButtonScale : public Component, public PressHandler {
 public:
  static constexpr float ScaleTime = 0.15f;
  static constexpr float ScaleRatio = 1.1f;
  static constexpr float ScaleLimiterInPixels = 15;

  float GetScaleUpValue() const;
  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;

  // Its own node when empty.
  Handle<Node> target;

 protected:
  void OnCreate() override;
  void OnDisable() override;

 private:
  // From 0 at rest to 1 when fully pressed.
  float Swelling() const;
  void TweenForUp();

  Tween tweenForDown;
  Tween tweenForUp;
  bool hasPendingUp = false;
  bool isDown = false;
};

// Says why, when a button that is not interactable is pressed.
class ButtonDisabledMsg : public Component, public PressHandler {
 public:
  void OnPointerDown(const PointerEvent& event) override;

  // The one on its own node when empty.
  Handle<Button> _targetButton;
  int _message = 0;
};

}  // namespace kest
