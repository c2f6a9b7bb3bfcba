#pragma once

#include "engine/scene/component.h"

namespace kest {

class Slider;
class Text;

// The player's VIP experience against what the level needs, kept up to date.
class KeUIVipExpGauge : public Component {
  KEST_COMPONENT;

 protected:
  void Start() override;

 private:
  void Draw();

  Handle<Text> txExp;
  Handle<Slider> sliderExp;
};

// How far the player is into a VIP level. At the top level, or at one without a row, the bar is full.
struct KeVipProgress {
  static KeVipProgress Of(int level, int exp);

  bool isTop = true;
  int exp = 0;
  int needed = 0;
  float fraction = 1;
};

}  // namespace kest
