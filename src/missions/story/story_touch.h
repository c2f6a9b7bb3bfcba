#pragma once

#include <cstdint>

#include "engine/input/pointer.h"
#include "engine/scene/component.h"

namespace kest {

// The story's touch area. It keeps the frame in which the last press on it began: the click comes at the release,
// which may be several frames later where frames come seldom.
class KeStoryTouch : public Component, public PressHandler {
 public:
  std::int64_t PressedInFrame() const { return pressedInFrame; }

 private:
  void OnPointerDown(const PointerEvent& event) override;

  std::int64_t pressedInFrame = -1;
};

}  // namespace kest
