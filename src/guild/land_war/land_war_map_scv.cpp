#include "guild/land_war/land_war_map_scv.h"

#include <algorithm>

#include "engine/async/clock.h"
#include "engine/render/display.h"
#include "engine/scene/bindings.h"
#include "engine/scene/node.h"

namespace kest {
namespace {

// The glide slows as it nears its end, but a finger down never drags it slower than this.
constexpr float kMinTouchSpeed = 20;
constexpr float kMinGlideSpeed = 0.01F;
constexpr float kMaxSpeed = 500;
constexpr float kSpeedDivisor = 300;
constexpr float kStepsPerSecond = 40;

}  // namespace

KEST_REGISTER(KeUILandWarMapScv, Component) { KEST_FIELDS(mapBg, mapView, mapMoveTarget); }

void KeUILandWarMapScv::Start() {
  mapSize = mapBg->Size() * mapBg->Scale();
  viewSize = mapView->Size();
  currentPos = targetPos = mapMoveTarget->LocalPosition();
  canvasSize = kCanvasSize;
}

void KeUILandWarMapScv::OnBeginDrag(const PointerEvent& event) {
  isTouching = true;
  dragBeginPos = currentPos;
}

// The map follows the finger's whole way since the press.
void KeUILandWarMapScv::OnDrag(const PointerEvent& event) {
  targetPos = dragBeginPos + (event.position - event.pressPosition) * inputToScreenRatio;
}

void KeUILandWarMapScv::Update() {
  if (targetPos == currentPos || !mapMoveTarget) return;
  const Vec2 way = targetPos - currentPos;
  const float distance = way.Length();
  const float scale = canvasSize.Length() / kSpeedDivisor;
  const float speed = std::clamp(distance / scale, isTouching ? kMinTouchSpeed : kMinGlideSpeed, kMaxSpeed);
  const float step = std::min(distance, speed * Clock::DeltaTime() * kStepsPerSecond);
  const Vec2 next = currentPos + way / distance * step;
  SetPosition(next.x, next.y);
}

void KeUILandWarMapScv::SetPosition(float x, float y) {
  currentPos = ClampPosition(x, y);
  mapMoveTarget->SetLocalPosition(currentPos);
}

Vec2 KeUILandWarMapScv::ClampPosition(float x, float y) const {
  const Vec2 half{std::max((mapSize.x - viewSize.x) / 2, 0.0F), std::max((mapSize.y - viewSize.y) / 2, 0.0F)};
  return {std::clamp(x, -half.x, half.x), std::clamp(y, -half.y, half.y)};
}

}  // namespace kest
