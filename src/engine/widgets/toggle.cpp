/*
 * Holds an on/off value, shows it by activating nodes, and keeps the toggles of a group exclusive.
 * Clicks and code both arrive at Set, which stores the value before it switches the others off and
 * reports its own change last. Handlers may call back in at any of these points, so the value is
 * checked again after them.
 */
#include "engine/widgets/toggle.h"

#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(Toggle, Clickable) {
  KEST_FIELD_AS("on", isOn_);
  KEST_FIELD_AS("group", group_);
  KEST_FIELD_AS("whenOn", whenOn_);
  KEST_FIELD_AS("whenOff", whenOff_);
  KEST_FIELD_AS("onChange", onValueChanged);
}

KEST_REGISTER(ToggleGroup, Component) { KEST_OPTIONAL_FIELDS(allowSwitchOff); }

void Toggle::OnCreate() {
  const Handle<ToggleGroup> group = group_ ? group_ : GetNode()->GetInParents<ToggleGroup>();
  // A copy of the toggle that is on starts off.
  if (group && group->ActiveToggle() && group->ActiveToggle() != this) isOn_ = false;
  SetGroup(group);
  ShowValue();
}

void Toggle::SetGroup(Handle<ToggleGroup> group) {
  if (group_) group_->toggles_.Remove(this);
  group_ = group;
  if (!group) return;
  // Drops toggles destroyed since the last one joined.
  std::erase_if(group->toggles_, [](Handle<Toggle> toggle) { return !toggle; });
  group->toggles_.push_back(this);
  // A toggle that joins while on wins over the one already on.
  if (isOn_) SwitchOthersOff(true);
}

void Toggle::OnClicked() {
  // In a group without allowSwitchOff, a click on the toggle that is on does nothing; code can
  // still switch it off.
  if (!isOn_ || !group_ || group_->allowSwitchOff) SetIsOn(!isOn_);
}

void Toggle::Set(bool isOn, bool notify) {
  // Storing first ends recursion: a nested call with the same value returns here.
  if (std::exchange(isOn_, isOn) == isOn) return;
  ShowValue();
  if (isOn) SwitchOthersOff(notify);
  // Unless a handler of the others has already switched this one back.
  if (notify && isOn_ == isOn) onValueChanged.Invoke(isOn);
}

void Toggle::SwitchOthersOff(bool notify) {
  if (!group_) return;
  for (const Handle<Toggle> other : group_->Toggles()) {
    // Toggles() returns a filtered list, so handlers may change the membership during the loop.
    // Checking isOn_ each time stops it once a handler has switched this one off.
    if (other && other != this && isOn_) other->Set(false, notify);
  }
}

void Toggle::ShowValue() {
  for (const Handle<Node> node : whenOn_) SetActiveIfAny(node, isOn_);
  for (const Handle<Node> node : whenOff_) SetActiveIfAny(node, !isOn_);
}

List<Handle<Toggle>> ToggleGroup::Toggles() const {
  return toggles_.Where([](Handle<Toggle> toggle) { return static_cast<bool>(toggle); });
}

Handle<Toggle> ToggleGroup::ActiveToggle() const {
  return toggles_.Find([](Handle<Toggle> toggle) { return toggle && toggle->IsOn(); });
}

void ToggleGroup::SetAllOff() {
  // Switching off one is enough, as the group holds at most one that is on.
  if (const Handle<Toggle> active = ActiveToggle()) active->SetIsOn(false);
}

}  // namespace kest
