#pragma once

#include "engine/widgets/button.h"

namespace kest {

class ToggleGroup;

// A switch. It starts in the nearest group above it, if there is one.
class Toggle : public Clickable {
  KEST_COMPONENT;

 public:
  bool IsOn() const { return isOn_; }
  // In a group, the toggle that was on is switched off first.
  void SetIsOn(bool isOn) { Set(isOn, true); }
  void SetIsOnSilently(bool isOn) { Set(isOn, false); }
  Handle<ToggleGroup> Group() const { return group_; }
  void SetGroup(Handle<ToggleGroup> group);

  // On every change, whether the player or code made it.
  Event<bool> onValueChanged;

 protected:
  void OnCreate() override;
  void OnClicked() override;

 private:
  void Set(bool isOn, bool notify);
  void SwitchOthersOff(bool notify);
  void ShowValue();

  bool isOn_ = false;
  Handle<ToggleGroup> group_;
  List<Handle<Node>> whenOn_;
  List<Handle<Node>> whenOff_;
};

// Keeps at most one of its toggles on.
class ToggleGroup : public Component {
 public:
  // In the order they joined.
  List<Handle<Toggle>> Toggles() const;
  // Null when all are off.
  Handle<Toggle> ActiveToggle() const;
  void SetAllOff();

  // Whether a click on the toggle that is on switches it off.
  bool allowSwitchOff = false;

 private:
  friend class Toggle;
  List<Handle<Toggle>> toggles_;
};

}  // namespace kest
