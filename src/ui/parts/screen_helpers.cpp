/*
 * Holds three independent screen components. One enlarges a background until it covers its canvas
 * and carries the nodes in matchingTransforms along, one sets its camera's viewport to the full
 * screen, and one displays an averaged frame rate.
 */
#include "ui/parts/screen_helpers.h"

#include "engine/async/clock.h"
#include "engine/input/input.h"
#include "engine/layout/safe_area.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"

namespace kest {
namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};

// A node does not count as below itself.
bool IsBelow(const Node& node, const Node& ancestor) {
  for (const Node* each = node.RawParent(); each; each = each->RawParent()) {
    if (each == &ancestor) return true;
  }
  return false;
}

// An axis that had no size yields 1, which avoids a division by zero and leaves followers unscaled
// on it.
Vec2 RatioOf(Vec2 now, Vec2 before) {
  return {before.x > 0 ? now.x / before.x : 1, before.y > 0 ? now.y / before.y : 1};
}

Color ColorOfRate(float rate) {
  if (rate < 10) return {1, 0, 0, 1};
  return rate < 30 ? Color{1, 1, 0, 1} : Color{0, 1, 0, 1};
}

}  // namespace

KEST_REGISTER(KeFullscreen, Component) { KEST_OPTIONAL_FIELDS(matchingTransforms, preserveAspect); }
KEST_REGISTER(KeHUDFPS, Component) { KEST_OPTIONAL_FIELDS(updateInterval); }
KEST_REGISTER(KeResolutionSetting, Component) {}

void KeFullscreen::Start() {
  FitToScreen();
  IsInit = true;
}

void KeFullscreen::OnEnable() {
  // An enable that comes before Start is left to Start, which does the first fit.
  if (IsInit) FitToScreen();
}

void KeFullscreen::FitToScreen() {
  const Handle<Node> node = GetNode();
  const Handle<Canvas> canvas = node->GetInParents<Canvas>();
  if (!canvas) return;

  const Placement placement = node->GetPlacement();
  const bool stretches = placement.anchorMin == Vec2{0, 0} || placement.anchorMax == Vec2{1, 1};
  if (stretches) node->SetAnchors(kCentre, kCentre);

  // A node without a size is a unit square that its scale sizes.
  const bool scales = !stretches && placement.sizeDelta == Vec2{};
  // The placement was read before the anchors moved. A stretched node with a zero sizeDelta
  // therefore has no old size: it takes the canvas size, and its followers get a ratio of 1.
  const Vec2 before = scales ? node->Scale() : placement.sizeDelta;
  const Vec2 after = Covering(before, canvas->GetNode()->Size());
  scales ? node->SetScale(after) : node->SetSizeDelta(after);
  const Vec2 newOldRatio = RatioOf(after, before);
  const Vec2 offset = CentreOnScreen();

  for (const Handle<Node> follower : matchingTransforms) {
    if (!follower) continue;
    // Its own children moved with it already.
    const Vec2 moved = IsBelow(*follower, *node) ? Vec2{} : offset;
    follower->SetSizeDelta(follower->SizeDelta() * newOldRatio);
    // The shift is added before scaling: a follower at x = 10 with a shift of 5 and a ratio of 2
    // lands at 30.
    follower->SetLocalPosition((moved + follower->LocalPosition()) * newOldRatio);
  }
}

Vec2 KeFullscreen::CentreOnScreen() {
  const Handle<Node> node = GetNode();
  const Handle<SafeArea> safeArea = node->GetInParents<SafeArea>();
  if (!safeArea) return {};
  if (!safeArea->conformY) {
    node->SetLocalPosition({});
    return {};
  }
  // The safe area is off the screen's centre by half its insets; the background covers the whole screen anyway.
  const Vec2 before = node->LocalPosition();
  // Anchors and pivot are centred first, so that the world position places the node's middle. The
  // returned difference is what followers outside the node must move by.
  node->SetAnchors(kCentre, kCentre);
  node->SetPivot(kCentre);
  node->SetWorldPosition({});
  return node->LocalPosition() - before;
}

Vec2 KeFullscreen::Covering(Vec2 size, Vec2 canvas) const {
  // The larger factor covers both axes: 1000x500 on a 1920x1080 canvas scales by 2.16 to 2160x1080
  // and overhangs at the sides. Without the aspect, each axis grows separately and never shrinks.
  if (preserveAspect && size.x > 0 && size.y > 0) return size * std::max(canvas.x / size.x, canvas.y / size.y);
  return {std::ceil(std::max(canvas.x, size.x)), std::ceil(std::max(canvas.y, size.y))};
}

void KeResolutionSetting::Start() {
  m_Camera = Get<Camera>();
  ResetViewport();
}

void KeResolutionSetting::Update() {
  if (Input::WasKeyPressed(Key::Space)) ResetViewport();
}

void KeResolutionSetting::ResetViewport() {
  if (m_Camera) m_Camera->SetViewport({{0, 0}, {1, 1}});
}

void KeHUDFPS::Start() {
  text = Get<Text>();
  timeleft = updateInterval;
  // Update uses the text unchecked, so the component turns itself off without one.
  if (!text) SetEnabled(false);
}

void KeHUDFPS::Update() {
  // A frame without elapsed time would divide by zero below.
  if (Clock::DeltaTime() <= 0) return;
  timeleft -= Clock::DeltaTime();
  // Sums the rate of each frame: at normal time scale, a delta of 0.02 adds 50.
  accum += Clock::TimeScale() / Clock::DeltaTime();
  ++frames;
  if (timeleft > 0) return;

  // Both sums restart as they are read, and `frames` is at least 1 here. Two frames at 50 and 100
  // show 75, the mean of their rates.
  const float rate = std::exchange(accum, 0) / std::exchange(frames, 0);
  text->SetText(Format("{0:F2} FPS", rate));
  text->SetColor(ColorOfRate(rate));
  timeleft = updateInterval;
}

}  // namespace kest
