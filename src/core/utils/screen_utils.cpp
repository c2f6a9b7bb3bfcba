#include "core/utils/screen_utils.h"

#include "engine/render/display.h"

namespace kest::KeScreenUtils {
namespace {

// Half the height the camera shows.
float OrthographicSize() { return kCanvasSize.y / 2 / kPixelsPerUnit; }

// Where on the camera's view the position lies, scaled from 0 to 1 to the screen's size.
Vec2 OnScreen(Vec2 worldPos, Vec2 screenSize) {
  const Vec2 screen = WorldToScreen(worldPos);
  return {screen.x / kCanvasSize.x * screenSize.x, screen.y / kCanvasSize.y * screenSize.y};
}

}  // namespace

Vec2 GetToPixelPerfectScreenSize() {
  const float size = OrthographicSize();
  return {2 * size * kCanvasSize.x / kCanvasSize.y, 2 * size};
}

bool IsOutOfCamera(Vec2 worldPos) { return IsOutOfCamera(worldPos, GetToPixelPerfectScreenSize()); }

bool IsOutOfCamera(Vec2 worldPos, Vec2 screenSize) {
  const Vec2 point = OnScreen(worldPos, screenSize);
  return point.x < 0 || point.x > screenSize.x || point.y < 0 || point.y > screenSize.y;
}

}  // namespace kest::KeScreenUtils
