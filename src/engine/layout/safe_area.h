#pragma once

#include <optional>

#include "engine/render/insets.h"
#include "engine/scene/component.h"

namespace kest {

// Keeps its node, a child of the canvas, off what of the canvas the player cannot see or reach whole: on a desktop,
// the part of the window that lies beyond what the display reports as usable. It follows the screen as it changes.
class SafeArea : public Component {
  KEST_COMPONENT;

 public:
  // In canvas units, inwards from the canvas's sides. None without a display.
  static Insets ScreenInsets();
  // Stands in for what the display reports, as a notch would; nothing gives the display's back.
  static void SetScreenInsets(std::optional<Insets> insets);

  // On an axis it does not conform to, it spans the whole canvas.
  bool conformX = true;
  bool conformY = true;

 protected:
  void OnEnable() override;

 private:
  void Update() override;
  void Fit(const Insets& insets);

  std::optional<Insets> fitted_;
};

}  // namespace kest
