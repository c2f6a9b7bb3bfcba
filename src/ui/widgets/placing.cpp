/*
 * Places nodes by measurements taken from others or from the acceleration. KeUISticky checks its
 * target every frame but moves only when the target's position or size has changed. The grid
 * aligner runs once, at start, so a later change of size does not centre the grid again.
 */
#include "ui/widgets/placing.h"

#include "engine/async/clock.h"
#include "engine/layout/layout.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeUISticky, Component) { KEST_FIELDS(_target); }
KEST_REGISTER(FlexibleGridLayoutCenterAligner, Component) { KEST_FIELDS(viewport, paddingLeft, paddingRight); }
KEST_REGISTER_RECORD(KeAccelerationController::KeAccelerationTarget) {
  KEST_FIELDS(m_goTarget, m_fSensitivityX, m_fSensitivityZ, m_fSpeed);
}
KEST_REGISTER(KeAccelerationController, Component) { KEST_FIELDS(m_Acceleration, m_Targets); }

void KeUISticky::Update() {
  if (!_target || (_target->AnchoredPosition() == _targetPos && _target->Size() == _targetSize)) return;
  _targetPos = _target->AnchoredPosition();
  _targetSize = _target->Size();
  GetNode()->SetAnchors(_target->GetPlacement().anchorMin, _target->GetPlacement().anchorMax);
  // With the same anchors both positions share an origin. A target at x 100 whose rect starts at
  // -50 puts this node at 50.
  GetNode()->SetAnchoredPosition(_targetPos + Vec2{_target->LocalRect().min.x, 0});
}

void FlexibleGridLayoutCenterAligner::Start() {
  // The viewport's size is read below, so the layouts must be up to date first.
  UpdateLayouts();
  LayoutSettings& grid = Get<Layout>()->Edit();
  if (grid.columns > 0 || grid.rows > 0 || grid.cellSize.x <= 0) return;
  // One extra gap makes each column take a cell plus a gap. For a width of 1000, cells of 200,
  // gaps of 20 and no padding, 1020 leaves 140 after four columns, so each side gets 70.
  const float room = viewport->Size().x - paddingLeft - paddingRight + grid.gap.x;
  const float half = std::trunc(std::fmod(room, grid.cellSize.x + grid.gap.x) / 2);
  grid.padding.left = paddingLeft + half;
  grid.padding.right = paddingRight + half;
}

void KeAccelerationController::Update() {
  for (const auto& [node, sensitivityX, sensitivityZ, speed] : m_Targets) {
    if (!node) continue;
    const Vec2 destination = m_Acceleration * Vec2{sensitivityX, sensitivityZ};
    // At speed 2, a frame of 0.02 seconds covers 4% of the way left. The clamp keeps a long frame
    // from overshooting.
    node->SetWorldPosition(Lerp(node->WorldPosition(), destination, Clamp01(Clock::DeltaTime() * speed)));
  }
}

}  // namespace kest
