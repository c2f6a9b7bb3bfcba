#include "core/utils/screen_utils.h"

#include "engine/render/display.h"

namespace kest::KeScreenUtils {
namespace {

constexpr Vec2 kReferenceResolution{720, 1280};
// The share of the reference height that a sprite a pixel to a pixel fills.
constexpr float kPixelPerfectShare = 0.7f;

// Half the height the camera shows.
float OrthographicSize() { return kCanvasSize.y / 2 / kPixelsPerUnit; }

// Where on the camera's view the position lies, scaled from 0 to 1 to the screen's size.
Vec2 OnScreen(Vec2 worldPos, Vec2 screenSize) {
  const Vec2 screen = WorldToScreen(worldPos);
  return {screen.x / kCanvasSize.x * screenSize.x, screen.y / kCanvasSize.y * screenSize.y};
}

}  // namespace

float CalculatePixelPerfectOrthoSize(float relative) {
  return kReferenceResolution.x / (kReferenceResolution.x * kPixelsPerUnit / kReferenceResolution.y) *
         kPixelPerfectShare * relative;
}

Vec2 GetToPixelPerfectScreenSize() {
  const float size = OrthographicSize();
  return {2 * size * kCanvasSize.x / kCanvasSize.y, 2 * size};
}

bool IsOutOfCamera(Vec2 worldPos) { return IsOutOfCamera(worldPos, GetToPixelPerfectScreenSize()); }

bool IsOutOfCamera(Vec2 worldPos, Vec2 screenSize) {
  const Vec2 point = OnScreen(worldPos, screenSize);
  return point.x < 0 || point.x > screenSize.x || point.y < 0 || point.y > screenSize.y;
}

bool IsOutOfCameraHorizontaly(Vec2 worldPos) {
  const Vec2 screenSize = GetToPixelPerfectScreenSize();
  const float x = OnScreen(worldPos, screenSize).x;
  return x < 0 || x > screenSize.x;
}

bool IsOutOfCameraVerticaly(Vec2 worldPos) {
  const Vec2 screenSize = GetToPixelPerfectScreenSize();
  const float y = OnScreen(worldPos, screenSize).y;
  return y < 0 || y > screenSize.y;
}

bool IsOutOfCameraHorizontaly(Vec2 worldPos, bool isRightPosition, Vec2 screenSize, float offset) {
  const float x = OnScreen(worldPos, screenSize).x;
  return isRightPosition ? x > screenSize.x + offset : x + offset < 0;
}

}  // namespace kest::KeScreenUtils
