#pragma once

#include "engine/scene/component.h"

namespace kest {

// Shades the first figure on or below its node. Of several tints the last one switched on wins, and switching any off
// restores the normal look.
class KeSpineTint : public Component {
  KEST_COMPONENT;

 protected:
  KeSpineTint(float grayPhase, Color mulColor) : grayPhase(grayPhase), mulColor(mulColor) {}

  void Switch(bool on);
  // Leaves the wish as it is.
  void Apply(bool on) const;
  void Start() override;

  bool isOn = false;

 private:
  float grayPhase;
  Color mulColor;
};

// It ends when the component is disabled.
class KeSpineDim : public KeSpineTint {
 public:
  KeSpineDim() : KeSpineTint(0.25f, {1, 1, 1, 0.5f}) {}

  void EnableDim() { Switch(true); }
  void DisableDim() { Switch(false); }
  void MakeDim(bool on) const { Apply(on); }
  bool DimOn() const { return isOn; }

 protected:
  void OnDisable() override { DisableDim(); }
};

// For characters that the player does not own yet.
class KeSpineGrayscale : public KeSpineTint {
 public:
  KeSpineGrayscale() : KeSpineTint(1, {1, 1, 1, 0.95f}) {}

  void EnableGrayscale() { Switch(true); }
  void DisableGrayscale() { Switch(false); }
  void MakeGrayscale(bool on) const { Apply(on); }
  bool grayscaleOn() const { return isOn; }
};

// A silhouette, for the display mode that hides illustrations.
class KeSpineSubway : public KeSpineTint {
 public:
  KeSpineSubway() : KeSpineTint(0.25f, kBlack) {}

  void EnableSubway() { Switch(true); }
  void DisableSubway() { Switch(false); }
  void MakeSubway(bool on) const { Apply(on); }
  bool SubwayOn() const { return isOn; }
};

}  // namespace kest
