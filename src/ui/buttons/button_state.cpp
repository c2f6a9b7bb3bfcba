/*
 * Applies stored looks to other nodes when a button changes state. Start finds the button, may
 * record the present look as the normal one, and then subscribes. The template chooses the list
 * and skips empty targets, while each value type knows how to write its look with Apply and read
 * it with Capture.
 */
#include "ui/buttons/button_state.h"

#include "engine/render/graphic.h"
#include "engine/scene/bindings.h"

namespace kest {

template <class Value>
void ButtonStateEffect<Value>::Start() {
  if (!button) button = GetNode()->template GetInParents<ButtonEx>();
  if (!button) return;
  // Has to come before the subscription, which begins with the button's present state and could
  // change the very looks to be captured.
  if (autoFillNormal) RefreshNormalState();
  button->OnSelectionStateAsObservable().StartWith(button->buttonState).Subscribe(this, [this](SelectionState state) {
    Show(state);
  });
}

// Collects each target once, from all three lists, and overwrites the copied value with its
// present look. If A is in the normal list and A and B are in the pressed one, the normal list
// becomes A and B, so B also gets its look back on release. The result is built apart because
// normalValues is itself being read.
template <class Value>
void ButtonStateEffect<Value>::RefreshNormalState() {
  List<Value> present;
  for (const List<Value>* values : {&normalValues, &pressedValues, &disableValues}) {
    for (const Value& value : *values) {
      const auto isSame = [&](const Value& other) { return other.target == value.target; };
      if (value.target && present.IndexWhere(isSame) < 0) present.emplace_back(value).Capture();
    }
  }
  normalValues = std::move(present);
}

template <class Value>
void ButtonStateEffect<Value>::Show(SelectionState state) const {
  using enum SelectionState;
  if (state == Highlighted) return;
  // A state other than Normal, Pressed or Highlighted takes the disabled list.
  for (const Value& value : state == Normal ? normalValues : state == Pressed ? pressedValues : disableValues) {
    if (value.target) value.Apply();
  }
}

// The template's bodies are in this source file, so a new value type needs its own instantiation
// here.
template class ButtonStateEffect<ButtonActiveValue>;
template class ButtonStateEffect<ButtonAlphaValue>;
template class ButtonStateEffect<ButtonColorValue>;
template class ButtonStateEffect<ButtonShadowValue>;

// These functions use target unchecked, and the template tests it before calling them.
void ButtonActiveValue::Apply() const { target->SetActive(active); }
void ButtonActiveValue::Capture() { active = target->IsActive(); }
void ButtonAlphaValue::Apply() const { target->SetAlpha(alpha); }
void ButtonAlphaValue::Capture() { alpha = target->GetColor().a; }
void ButtonColorValue::Apply() const { target->SetColor(color); }
void ButtonColorValue::Capture() { color = target->GetColor(); }
void ButtonShadowValue::Apply() const { target->SetEffectColor(effectColor); }
void ButtonShadowValue::Capture() { effectColor = target->EffectColor(); }

KEST_REGISTER_RECORD(ButtonActiveValue) { KEST_FIELDS(target, active); }
KEST_REGISTER_RECORD(ButtonAlphaValue) { KEST_FIELDS(target, alpha); }
KEST_REGISTER_RECORD(ButtonColorValue) { KEST_FIELDS(target, color); }
KEST_REGISTER_RECORD(ButtonShadowValue) { KEST_FIELDS(target, effectColor); }

#define STATE_FIELDS KEST_OPTIONAL_FIELDS(button, normalValues, pressedValues, disableValues, autoFillNormal)
KEST_REGISTER(ButtonStateActive, Component) { STATE_FIELDS; }
KEST_REGISTER(ButtonStateAlpha, Component) { STATE_FIELDS; }
KEST_REGISTER(ButtonStateColor, Component) { STATE_FIELDS; }
KEST_REGISTER(ButtonStateShadow, Component) { STATE_FIELDS; }
#undef STATE_FIELDS

}  // namespace kest
