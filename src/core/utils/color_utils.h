#pragma once

#include <string_view>

#include "engine/base/geometry.h"

namespace kest::KeUtils {

// "RRGGBB" or "RRGGBBAA", with or without "#" or "0x". White for anything else.
Color HexToColor(std::string_view hex);

}  // namespace kest::KeUtils
