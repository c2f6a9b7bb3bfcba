/*
 * Publishes button states, swells a pressed node and explains a disabled button. ButtonScale uses
 * one tween for the press and one for the release; a release that comes while the first still runs
 * is kept in hasPendingUp and played when that tween completes, so a quick tap still shows the
 * full swell.
 */
#include "ui/buttons/button_ex.h"

#include "engine/scene/bindings.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"

namespace kest {
namespace {

constexpr float kShortestScaleTime = 0.01f;

// A share of 0.5 takes 0.08 seconds, so a tween that starts partway is shorter.
float ScaleTimeFor(float share) { return Lerp(kShortestScaleTime, ButtonScale::ScaleTime, share); }

}  // namespace

KEST_REGISTER(ButtonEx, Button) {}
KEST_REGISTER(ButtonScale, Component) { KEST_OPTIONAL_FIELDS(target); }
KEST_REGISTER(ButtonDisabledMsg, Component) { KEST_OPTIONAL_FIELDS(_targetButton, _message); }

void ButtonEx::DoStateTransition(SelectionState state, bool instant) {
  Button::DoStateTransition(state, instant);
  // Stored before it is published, so a listener that reads buttonState finds the new one.
  buttonState = state;
  onSelectionState.OnNext(state);
}

void ButtonScale::OnCreate() {
  if (!target) target = GetNode();
}

// A button that is hidden under the finger never hears of the release.
void ButtonScale::OnDisable() {
  if (isDown) OnPointerUp({});
}

// A side of 100 may grow by a tenth, to 1.1, while one of 300 gets 315 / 300 = 1.05. The floor of
// 1 keeps an empty node from dividing by zero.
float ButtonScale::GetScaleUpValue() const {
  const float side = std::max({target->Size().x, target->Size().y, 1.0f});
  return std::min(ScaleRatio, (side + ScaleLimiterInPixels) / side);
}

float ButtonScale::Swelling() const { return Clamp01((target->Scale().x - 1) / (GetScaleUpValue() - 1)); }

void ButtonScale::OnPointerDown(const PointerEvent& event) {
  // Returns before isDown is set, so hiding a disabled button later starts no release.
  if (const Handle<Selectable> control = Get<Selectable>(); control && !control->IsInteractable()) return;
  tweenForDown.Cancel();
  tweenForUp.Cancel();
  hasPendingUp = false;
  isDown = true;
  if (!target) return;
  const float scale = GetScaleUpValue();
  tweenForDown = Tweens::Scale(target, {scale, scale}, ScaleTimeFor(1 - Swelling())).SetEase(Ease::InOutCubic);
  tweenForDown.OnComplete(Guarded([this] {
    if (hasPendingUp) TweenForUp();
  }));
}

void ButtonScale::OnPointerUp(const PointerEvent& event) {
  isDown = false;
  tweenForUp.Cancel();
  hasPendingUp = tweenForDown.IsRunning();
  if (!hasPendingUp) TweenForUp();
}

void ButtonScale::TweenForUp() {
  hasPendingUp = false;
  if (target) tweenForUp = Tweens::Scale(target, {1, 1}, ScaleTimeFor(Swelling()));
}

void ButtonDisabledMsg::OnPointerDown(const PointerEvent& event) {
  const Handle<Button> button = _targetButton ? _targetButton : Get<Button>();
  if (button && !button->IsInteractable() && _message > 0) KeUIUtils::DrawLineMsg(GetString(_message));
}

}  // namespace kest
