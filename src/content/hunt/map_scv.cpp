/*
 * Glides a picture towards a target that a drag or a chosen anchor sets. The target may lie beyond
 * the edges, as Update clamps it each time it is read.
 */
#include "content/hunt/map_scv.h"

#include "engine/async/clock.h"
#include "engine/render/display.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

// In canvas units a second. Between the limits, the speed is kGlide at a distance of the canvas's diagonal.
constexpr float kGlide = 12'000;
constexpr float kTopSpeed = 20'000;
constexpr float kLeastSpeedHeld = 800;
constexpr float kLeastSpeedReleased = 0.4f;

}  // namespace

KEST_REGISTER(KeUIMapScv, Component) { KEST_FIELDS(mapBg, mapView, mapMoveTarget); }
KEST_REGISTER(KeUIWorldMapScv, KeUIMapScv) { KEST_FIELDS(m_trCategory); }
KEST_REGISTER(KeUIStageScv, KeUIMapScv) { KEST_FIELDS(stageRoot); }

void KeUIMapScv::MoveCategory(int index) {
  if (const Handle<Node> anchor = Anchor(index)) targetPos = CentreOn(anchor->LocalPosition());
}

void KeUIMapScv::OnBeginDrag(const PointerEvent& event) {
  isTouching = true;
  dragBeginPos = currentPos;
}

void KeUIMapScv::OnDrag(const PointerEvent& event) { targetPos = dragBeginPos + event.position - event.pressPosition; }

Vec2 KeUIMapScv::ClampPosition(Vec2 position) const {
  // Half of what overhangs is the furthest shift from the centre: 3000 units in a view of 1000 may
  // move 1000 either way.
  const Vec2 slack = (mapBg->Size() * mapBg->Scale() - mapView->Size()) / 2;
  for (const int axis : {0, 1}) {
    const float limit = std::max(slack[axis], 0.0f);
    position[axis] = std::clamp(position[axis], -limit, limit);
  }
  return position;
}

void KeUIMapScv::Update() {
  const Vec2 way = ClampPosition(targetPos) - currentPos;
  const float distance = way.Length();
  if (distance == 0) return;

  // The glide slows as the rest of the way shrinks, and the lower limit keeps it from creeping
  // without end. A step that would reach or pass the target lands exactly on it, so the next frame
  // finds a distance of 0 and stops.
  const float speed = std::clamp(kGlide * distance / kCanvasSize.Length(),
                                 isTouching ? kLeastSpeedHeld : kLeastSpeedReleased, kTopSpeed);
  const float step = speed * Clock::DeltaTime();
  currentPos = step < distance ? currentPos + way * (step / distance) : ClampPosition(targetPos);
  mapMoveTarget->SetLocalPosition(currentPos);
}

}  // namespace kest
