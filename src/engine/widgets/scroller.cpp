/*
 * Turns pointer input into content moves, and keeps the content moving after release. OnDrag moves
 * it at once and adds up the frame's movement; LateUpdate makes a velocity of that sum while the
 * drag lasts, and hands over to Coast afterwards. Moves pass through Scroll, which drops the axes
 * that are switched off and can pull the content back to its edges using the subclass's Overshoot.
 */
#include "engine/widgets/scroller.h"

#include "engine/async/clock.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

constexpr float kWheelStep = 90;
// Past an edge the content follows the finger by this share, and less and less up to the longest stretch.
constexpr float kStretchShare = 0.55f;
constexpr float kLongestStretch = 320;
// These three are rates: a second leaves e^-rate of the difference.
constexpr float kSpringRate = 14;
constexpr float kEdgeBrakeRate = 30;
constexpr float kVelocityTrackingRate = 20;
constexpr float kRestingSpeed = 5;
constexpr float kRestingDistance = 0.5f;
// Smaller overshoots are rounding.
constexpr float kSettledTolerance = 0.01f;
// A list finds its far edge only once the near one is mended.
constexpr int kClampPasses = 3;

// The exponential makes the result independent of the frame rate: at rate 14, a frame of 1/60 s
// closes about 21% of the gap, and two half frames close the same.
float ShareAfter(float seconds, float rate) { return 1 - std::exp(-rate * seconds); }

}  // namespace

KEST_REGISTER(Scroller, Component) { KEST_OPTIONAL_FIELDS(horizontal, vertical, movement, inertia, decelerationRate); }

Vec2 Scroller::Allowed(Vec2 delta) const { return {horizontal ? delta.x : 0, vertical ? delta.y : 0}; }

// The sign points back towards the content, and zero means that the axis is within its edges or
// has none.
Vec2 Scroller::EdgeCorrection() {
  const Vec2 correction = movement == ScrollMovement::Unrestricted ? Vec2{} : Allowed(Overshoot());
  return {std::abs(correction.x) > kSettledTolerance ? correction.x : 0,
          std::abs(correction.y) > kSettledTolerance ? correction.y : 0};
}

void Scroller::Scroll(Vec2 delta, bool stopAtEdges) {
  if (Allowed(delta) != Vec2{}) MoveContent(Allowed(delta));
  // The correction is measured anew in each pass, because a move may change what the subclass
  // reports.
  for (int pass = 0; stopAtEdges && pass < kClampPasses && EdgeCorrection() != Vec2{}; ++pass) {
    MoveContent(EdgeCorrection());
  }
}

bool Scroller::WantsDrag(Vec2 direction) const {
  // A perfect diagonal counts as vertical.
  return std::abs(direction.x) > std::abs(direction.y) ? horizontal : vertical;
}

void Scroller::OnBeginDrag(const PointerEvent& event) {
  dragging_ = true;
  draggedThisFrame_ = {};
}

void Scroller::OnDrag(const PointerEvent& event) {
  // OnDisable may have ended the drag while the finger is still down.
  if (!dragging_) return;
  Vec2 delta = Allowed(event.DeltaIn(*GetNode()));
  const Vec2 correction = EdgeCorrection();
  for (const int axis : {0, 1}) {
    // Opposite signs mean pulling further out; the way back is not damped. At 160 past the edge a
    // pull of 10 moves the content 10 * 0.55 * 0.5 = 2.75, and from 320 on it moves nothing.
    if (delta[axis] * correction[axis] >= 0) continue;
    delta[axis] *= kStretchShare * Clamp01(1 - std::abs(correction[axis]) / kLongestStretch);
  }
  draggedThisFrame_ += delta;
  Scroll(delta, movement == ScrollMovement::Clamped);
}

void Scroller::OnWheel(const PointerEvent& event) {
  StopMovement();
  const float step = (event.wheel.y - event.wheel.x) * kWheelStep;
  // Both axes get a step and Scroll drops the one that is off. A wheel.y of 1 moves a vertical
  // list by -90.
  Scroll({step, -step}, true);
}

void Scroller::LateUpdate() {
  const float seconds = Clock::UnscaledDeltaTime();
  // Guards the division below; what was dragged so far stays for the next frame.
  if (seconds <= 0) return;
  if (!dragging_) return Coast(seconds);
  const Vec2 fingerVelocity = std::exchange(draggedThisFrame_, {}) / seconds;
  // Blending evens out jerky input, and a finger that rests before lifting lets the velocity die
  // away, as its frames add zero.
  velocity = inertia ? Lerp(velocity, fingerVelocity, ShareAfter(seconds, kVelocityTrackingRate)) : Vec2{};
}

void Scroller::Coast(float seconds) {
  const Vec2 correction = EdgeCorrection();
  if (correction == Vec2{} && velocity == Vec2{}) return;
  const bool clamped = movement == ScrollMovement::Clamped;
  Vec2 delta;
  for (const int axis : {0, 1}) {
    float& speed = velocity[axis];
    const float over = correction[axis];
    // Within the edges the speed decays by decelerationRate; beyond them the much stronger brake
    // takes over while the spring pulls back.
    speed *= over == 0 ? std::pow(decelerationRate, seconds) : 1 - ShareAfter(seconds, kEdgeBrakeRate);
    if (std::abs(speed) < kRestingSpeed) speed = 0;
    // The last half unit is closed in one step, since an exponential approach would not quite
    // arrive.
    const float spring = std::abs(over) < kRestingDistance ? over : over * ShareAfter(seconds, kSpringRate);
    delta[axis] = speed * seconds + spring;
  }
  Scroll(delta, false);
  if (!clamped) return;
  // Read before the final clamp, which would wipe out the evidence of which axis hit an edge.
  const Vec2 hitEdge = EdgeCorrection();
  velocity = {hitEdge.x == 0 ? velocity.x : 0, hitEdge.y == 0 ? velocity.y : 0};
  Scroll({}, true);
}

void Scroller::OnDisable() {
  // Left set, it would keep LateUpdate from coasting once the component is enabled again.
  dragging_ = false;
  StopMovement();
}

}  // namespace kest
