#pragma once

#include <limits>

#include "engine/base/geometry.h"

namespace kest {

inline constexpr float kUnbounded = std::numeric_limits<float>::infinity();

// A component whose content has a size of its own. It calls MarkLayoutDirty when that changes.
class Measurable {
 public:
  // The size it would like when it may be `maxWidth` wide at most.
  virtual Vec2 Measure(float maxWidth) = 0;
  // Width over height for a picture, which keeps its shape when given only one of them; otherwise 0.
  virtual float AspectRatio() const { return 0; }

 protected:
  ~Measurable() = default;
};

}  // namespace kest
