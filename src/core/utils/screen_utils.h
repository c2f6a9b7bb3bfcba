#pragma once

#include "engine/base/geometry.h"

namespace kest {

// Geometry of the camera that shows the canvas, in world units of a hundred canvas units, for the layout of
// 720 by 1280. Positions are in the canvas's world space.
namespace KeScreenUtils {

inline constexpr float kPixelsPerUnit = 100;

// What of the world the camera shows.
Vec2 GetToPixelPerfectScreenSize();

bool IsOutOfCamera(Vec2 worldPos);
bool IsOutOfCamera(Vec2 worldPos, Vec2 screenSize);

}  // namespace KeScreenUtils
}  // namespace kest
