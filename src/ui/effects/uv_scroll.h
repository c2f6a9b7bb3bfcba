#pragma once

#include "engine/scene/component.h"

namespace kest {

// Slides the texture of the RawImage on its node, for ever.
class UVScroll : public Component {
 public:
  // Textures a second.
  float speedX = 0;
  float speedY = 0.5f;

 protected:
  void Update() override;
};

}  // namespace kest
