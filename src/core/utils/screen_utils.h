#pragma once

#include "engine/base/geometry.h"

namespace kest {

// Geometry of the camera that shows the canvas, in world units of a hundred canvas units, for the layout of
// 720 by 1280. Positions are in the canvas's world space.
namespace KeScreenUtils {

inline constexpr float kPixelsPerUnit = 100;

// The camera size at which a sprite shows a pixel to a pixel, times `relative`.
float CalculatePixelPerfectOrthoSize(float relative);
// What of the world the camera shows.
Vec2 GetToPixelPerfectScreenSize();

bool IsOutOfCamera(Vec2 worldPos);
bool IsOutOfCamera(Vec2 worldPos, Vec2 screenSize);
bool IsOutOfCameraHorizontaly(Vec2 worldPos);
bool IsOutOfCameraVerticaly(Vec2 worldPos);
// On the right side beyond the screen by more than `offset`; on the left, so that even `offset` further right it
// would still be beyond.
bool IsOutOfCameraHorizontaly(Vec2 worldPos, bool isRightPosition, Vec2 screenSize, float offset);

}  // namespace KeScreenUtils
}  // namespace kest
