#pragma once

#include "engine/templates/event.h"
#include "engine/widgets/selectable.h"

namespace kest {

class Image;

// A value in a range, shown from left to right. One that is not interactable is a progress bar.
class Slider : public Selectable, public DragHandler {
  KEST_COMPONENT;

 public:
  float Value() const { return value_; }
  // Clamped to the range; what is not a number counts as the minimum.
  void SetValue(float value) { Set(value, true); }
  void SetValueSilently(float value) { Set(value, false); }
  float NormalizedValue() const;
  float MinValue() const { return min_; }
  void SetMinValue(float min);
  float MaxValue() const { return max_; }
  void SetMaxValue(float max);
  Handle<Image> Fill() const { return fill_; }

  void OnPointerDown(const PointerEvent& event) override;
  bool WantsDrag(Vec2 direction) const override { return IsInteractable(); }
  void OnDrag(const PointerEvent& event) override;

  bool wholeNumbers = false;
  // On every change, whether the player or code made it.
  Event<float> onValueChanged;

 protected:
  void OnCreate() override { Set(value_, false); }

 private:
  void Set(float value, bool notify);

  float value_ = 0;
  float min_ = 0;
  float max_ = 1;
  Handle<Image> fill_;
  // Moves along its parent.
  Handle<Node> knob_;
};

}  // namespace kest
