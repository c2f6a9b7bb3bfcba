/*
 * Keeps a number within a range and mirrors it in a fill image and a knob. Presses and drags are
 * turned into a value along the track, and they, the setters and the range changes all end in Set,
 * which clamps, redraws and then notifies.
 */
#include "engine/widgets/slider.h"

#include "engine/render/image.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(Slider, Selectable) {
  KEST_OPTIONAL_FIELDS(wholeNumbers);
  KEST_FIELD_AS("value", value_);
  KEST_FIELD_AS("min", min_);
  KEST_FIELD_AS("max", max_);
  KEST_FIELD_AS("fillImage", fill_);
  KEST_FIELD_AS("knob", knob_);
  KEST_FIELD_AS("onChange", onValueChanged);
}

float Slider::NormalizedValue() const { return max_ > min_ ? Clamp01((value_ - min_) / (max_ - min_)) : 0; }

void Slider::SetMinValue(float min) {
  min_ = min;
  // Runs the old value through the new range, so a value that has to move is reported as a change.
  SetValue(value_);
}

void Slider::SetMaxValue(float max) {
  max_ = max;
  SetValue(value_);
}

void Slider::Set(float value, bool notify) {
  if (wholeNumbers) value = std::round(value);
  // Failing the comparison sends NaN to the minimum, and a max below min acts as equal to min.
  // Clamping follows rounding, so a fractional bound can still be the result.
  value = value > min_ ? std::min(value, std::max(max_, min_)) : min_;
  const bool changed = std::exchange(value_, value) != value;
  // Redrawn even for an unchanged value, because a new range moves its share.
  if (fill_) fill_->SetFillAmount(NormalizedValue());
  if (knob_) {
    const Placement& now = knob_->GetPlacement();
    knob_->SetAnchors({NormalizedValue(), now.anchorMin.y}, {NormalizedValue(), now.anchorMax.y});
  }
  if (changed && notify) onValueChanged.Invoke(value);
}

void Slider::OnPointerDown(const PointerEvent& event) {
  Selectable::OnPointerDown(event);
  OnDrag(event);
}

void Slider::OnDrag(const PointerEvent& event) {
  const Handle<Node> track = knob_ ? knob_->Parent() : GetNode();
  const Rect rect = track->LocalRect();
  if (!IsInteractable() || rect.Width() <= 0) return;
  // On a track 200 wide, a touch 50 from the left in a range of 0 to 10 asks for 2.5, or 3 with
  // whole numbers.
  SetValue(Lerp(min_, max_, (event.PositionIn(*track).x - rect.min.x) / rect.Width()));
}

}  // namespace kest
