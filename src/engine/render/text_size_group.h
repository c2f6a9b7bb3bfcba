#pragma once

#include "engine/scene/component.h"

namespace kest {

// Texts below it that are made at one size are shown at one size: the smallest that any of them shrinks to, so that a
// row of tabs or buttons whose longest label had to shrink does not end with that one smaller than its neighbours.
class TextSizeGroup : public Component {
  KEST_COMPONENT;

 private:
  void LateUpdate() override;
};

}  // namespace kest
