#pragma once

#include "engine/scene/component.h"

namespace kest {

// On the button that covers a whole illustration: a tap is a greeting.
class KeCharTouch : public Component {
 protected:
  void Start() override;

 private:
  static void OnBtnTouch();
};

}  // namespace kest
