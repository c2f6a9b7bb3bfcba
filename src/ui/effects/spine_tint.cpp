#include "ui/effects/spine_tint.h"

#include "engine/animation/skeleton.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeSpineTint, Component) { KEST_FIELD_AS("on", isOn); }
KEST_REGISTER(KeSpineDim, KeSpineTint) { KEST_HANDLERS(EnableDim, DisableDim); }
KEST_REGISTER(KeSpineGrayscale, KeSpineTint) {}
KEST_REGISTER(KeSpineSubway, KeSpineTint) {}

// A tint that is off says nothing, so as not to undo another that started before it.
void KeSpineTint::Start() {
  if (isOn) Apply(true);
}

void KeSpineTint::Switch(bool on) {
  if (std::exchange(isOn, on) != on) Apply(on);
}

void KeSpineTint::Apply(bool on) const {
  const Handle<Skeleton> figure = GetNode()->GetInChildren<Skeleton>(Include::Inactive);
  if (figure) on ? figure->SetShade(grayPhase, mulColor) : figure->ClearShade();
}

}  // namespace kest
