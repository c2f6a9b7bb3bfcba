#pragma once

#include "engine/base/geometry.h"
#include "engine/render/display.h"

namespace kest {

// The part of the world that the masks above a graphic leave.
struct Clip {
  Rect rect = kCanvasRect;
  // The innermost mask that has round corners, when `radius` is above 0.
  Rect roundRect;
  float radius = 0;

  bool operator==(const Clip&) const = default;
};

}  // namespace kest
