#include "ui/parts/screen_helpers.h"

#include "engine/async/clock.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"

namespace kest {
namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};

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

void KeFullscreen::Start() {
  FitToScreen();
  IsInit = true;
}

void KeFullscreen::OnEnable() {
  if (IsInit) FitToScreen();
}

void KeFullscreen::FitToScreen() {
  const Handle<Node> node = GetNode();
  if (!node->GetInParents<Canvas>()) return;

  const Placement placement = node->GetPlacement();
  const bool stretches = placement.anchorMin == Vec2{0, 0} || placement.anchorMax == Vec2{1, 1};
  if (stretches) node->SetAnchors(kCentre, kCentre);

  // A node without a size is a unit square that its scale sizes.
  const bool scales = !stretches && placement.sizeDelta == Vec2{};
  const Vec2 before = scales ? node->Scale() : placement.sizeDelta;
  const Vec2 after = Covering(before);
  scales ? node->SetScale(after) : node->SetSizeDelta(after);

  const Vec2 ratio = RatioOf(after, before);
  for (const Handle<Node> follower : matchingTransforms) {
    if (!follower) continue;
    follower->SetSizeDelta(follower->SizeDelta() * ratio);
    follower->SetLocalPosition(follower->LocalPosition() * ratio);
  }
}

Vec2 KeFullscreen::Covering(Vec2 size) const {
  if (preserveAspect && size.x > 0 && size.y > 0)
    return size * std::max(kCanvasSize.x / size.x, kCanvasSize.y / size.y);
  return {std::ceil(std::max(kCanvasSize.x, size.x)), std::ceil(std::max(kCanvasSize.y, size.y))};
}

void KeHUDFPS::Start() {
  text = Get<Text>();
  timeleft = updateInterval;
  if (!text) SetEnabled(false);
}

void KeHUDFPS::Update() {
  if (Clock::DeltaTime() <= 0) return;
  timeleft -= Clock::DeltaTime();
  accum += Clock::TimeScale() / Clock::DeltaTime();
  ++frames;
  if (timeleft > 0) return;

  const float rate = std::exchange(accum, 0) / std::exchange(frames, 0);
  text->SetText(Format("{0:F2} FPS", rate));
  text->SetColor(ColorOfRate(rate));
  timeleft = updateInterval;
}

}  // namespace kest
