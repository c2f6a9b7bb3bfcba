/*
 * Derives one of four states from the interactable flag and two pointer flags, and shows it on the
 * node's graphics. Pointer events and SetInteractable change a flag and then call RefreshState,
 * which starts a transition when the resulting state differs. A transition first undoes the
 * previous look and then applies the new one, so the lists of touched graphics and the sunk flag
 * must match what is on screen.
 */
#include "engine/widgets/selectable.h"

#include "engine/layout/layout.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

constexpr Color kPressedTint{0.93f, 0.88f, 0.86f, 1};
constexpr Color kDisabledTint{0.84f, 0.83f, 0.92f, 1};

}  // namespace

KEST_REGISTER(Selectable, Component) {
  KEST_OPTIONAL_FIELDS(transition);
  KEST_FIELD_AS("interactable", interactable_);
  KEST_FIELD_AS("face", face_);
  KEST_FIELD_AS("pressDepth", pressDepth_);
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::IsInteractable(*GetNode()); }

void Selectable::SetInteractable(bool interactable) {
  interactable_ = interactable;
  RefreshState();
}

void Selectable::OnPointerDown(const PointerEvent& event) {
  // Fixed at the moment of the press: a press that begins under a locked canvas group does not
  // turn into Pressed if the group unlocks later.
  pointerDown_ = IsInteractable();
  pointerInside_ = true;
  RefreshState();
}

void Selectable::OnPointerUp(const PointerEvent& event) {
  // A finger that lifts is no longer there.
  pointerDown_ = pointerInside_ = false;
  RefreshState();
}

void Selectable::OnPointerEnter(const PointerEvent& event) {
  pointerInside_ = true;
  RefreshState();
}

void Selectable::OnPointerExit(const PointerEvent& event) {
  pointerInside_ = false;
  RefreshState();
}

void Selectable::OnEnable() {
  // Calls the transition directly, because RefreshState would skip a state that had not changed
  // while the look was cleared.
  state_ = WantedState();
  DoStateTransition(state_, true);
}

void Selectable::OnDisable() {
  pointerDown_ = pointerInside_ = false;
  state_ = WantedState();
  ClearLook();
}

// Disabled outranks the pointer. A finger that slides off gives Normal, but pointerDown_ stays
// set, so sliding back gives Pressed again. This reads the control's own flag, not the canvas
// group's.
SelectionState Selectable::WantedState() const {
  if (!interactable_) return SelectionState::Disabled;
  if (!pointerInside_) return SelectionState::Normal;
  return pointerDown_ ? SelectionState::Pressed : SelectionState::Highlighted;
}

void Selectable::RefreshState() {
  const SelectionState before = std::exchange(state_, WantedState());
  // The state is kept up to date even while inactive; OnEnable then draws it.
  if (state_ != before && IsActiveAndEnabled()) DoStateTransition(state_, false);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  // Must come first: sinking a face that is already sunk would move it by two depths, and only one
  // would be undone.
  ClearLook();
  if (!transition || state == SelectionState::Normal || state == SelectionState::Highlighted) return;
  ApplyLook(*GetNode(), state);
  sunk_ = face_ && state == SelectionState::Pressed;
  if (sunk_) MoveFace(-pressDepth_);
}

// Shifts relative to the present placement, so sinking by -4 and raising by 4 cancel out wherever
// the face stands.
void Selectable::MoveFace(float distance) {
  Placement placement = face_->GetPlacement();
  placement.anchoredPosition.y += distance;
  face_->Arrange(placement);
}

void Selectable::ClearLook() {
  // Each list is emptied as it is taken, and a graphic destroyed since then is skipped.
  for (const Handle<Graphic> graphic : std::exchange(tinted_, {})) {
    if (graphic) graphic->tint = kWhite;
  }
  for (const Handle<Graphic> graphic : std::exchange(greyed_, {})) {
    if (graphic) graphic->effect.tone = Tone::None;
  }
  if (!std::exchange(sunk_, false) || !face_) return;
  MoveFace(pressDepth_);
  // A layout may have put it back already.
  MarkLayoutDirty(*face_);
}

void Selectable::ApplyLook(const Node& node, SelectionState state) {
  const bool disabled = state == SelectionState::Disabled;
  for (const Handle<Graphic> graphic : node.GetAll<Graphic>()) {
    graphic->tint = disabled ? kDisabledTint : kPressedTint;
    tinted_.push_back(graphic);
    // A graphic with a tone of its own keeps it, and stays out of greyed_ so that ClearLook does
    // not reset it.
    if (!disabled || graphic->effect.tone != Tone::None) continue;
    graphic->effect.tone = Tone::Grayscale;
    greyed_.push_back(graphic);
  }
  for (const auto& child : node.RawChildren()) {
    // A nested Selectable manages its own look, so its whole branch is left out.
    if (!child->Get<Selectable>()) ApplyLook(*child, state);
  }
}

}  // namespace kest
