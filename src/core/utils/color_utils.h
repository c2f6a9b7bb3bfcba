#pragma once

#include <string>
#include <string_view>

#include "engine/base/geometry.h"

namespace kest {

// The grey of the same brightness.
constexpr Color Luminance(Color color) {
  const float grey = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
  return {grey, grey, grey, color.a};
}

namespace KeUtils {

// "RRGGBB" or "RRGGBBAA", with or without "#" or "0x". White for anything else.
Color HexToColor(std::string_view hex);
// As in "FF8000".
std::string ColorToHex(Color color);
// "RGBA(1, 0.5, 0, 1)". From the first channel that does not parse they are 0, and an error is logged.
Color ColorFromString(std::string_view colorString);

}  // namespace KeUtils
}  // namespace kest
