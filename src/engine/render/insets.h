#pragma once

#include <string_view>

#include "engine/base/geometry.h"

namespace kest {

// Distances inwards from the four sides of a rectangle.
struct Insets {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  bool operator==(const Insets&) const = default;
  constexpr Vec2 Total() const { return {left + right, top + bottom}; }
  constexpr Rect Shrink(const Rect& rect) const { return {rect.min + Vec2{left, bottom}, rect.max - Vec2{right, top}}; }
};

// "all", "horizontal vertical" or "left top right bottom".
void ParseField(std::string_view text, Insets& value);

}  // namespace kest
