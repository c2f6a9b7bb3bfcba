#include "items/tooltips/tooltip_base.h"

#include "engine/animation/tween.h"
#include "engine/input/input.h"
#include "engine/layout/layout.h"
#include "engine/render/canvas.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

constexpr float kTooltipFadeSeconds = 0.12f;
constexpr float kGapToTarget = 10;
constexpr float kScreenInset = 5;

// The nearest centre at which a view of that size lies inside the area, if there is one.
std::optional<Vec2> FitInScreen(Vec2 wanted, Vec2 size, const Rect& area) {
  for (const int axis : {0, 1}) {
    const float low = area.min[axis] + kScreenInset + size[axis] / 2;
    const float high = area.max[axis] - kScreenInset - size[axis] / 2;
    if (low > high) return std::nullopt;
    wanted[axis] = std::clamp(wanted[axis], low, high);
  }
  return wanted;
}

// The release of the tap that opened the tooltip does not count.
bool IsTouching() {
  return std::ranges::any_of(Input::Touches(), [](const Touch& touch) { return touch.phase != TouchPhase::Ended; });
}

}  // namespace

KEST_REGISTER(KeUITooltipBase, KeUIWindow) { KEST_FIELDS(trTooltipView); }

void KeUITooltipBase::Init(Handle<Node> anchor, Direction side) {
  target = anchor;
  direction = side;
  // Unlike other notices it must not hide the one below it, which may hold its target.
  Options = EUIWindowOption::None;
  Tweens::Cancel(GetNode());
  GetNode()->GetOrAdd<CanvasGroup>()->alpha = 0;
}

void KeUITooltipBase::Show() {
  UpdateLayouts();
  if (target) Place();
  Tweens::Alpha(Get<CanvasGroup>(), 1, kTooltipFadeSeconds);
}

void KeUITooltipBase::Update() {
  if (!IsOpened()) return;
  if (!target || !target->IsActiveInHierarchy() || IsTouching()) return Close();
  Place();
}

void KeUITooltipBase::Place() {
  const Rect bounds = target->WorldRect();
  const Vec2 size = trTooltipView->Size();
  const bool isAbove = direction == Direction::Up;
  Vec2 wanted = GetNode()->ToLocal({(bounds.min.x + bounds.max.x) / 2, isAbove ? bounds.max.y : bounds.min.y});
  wanted.y += (size.y / 2 + kGapToTarget) * (isAbove ? 1 : -1);
  if (const auto position = FitInScreen(wanted, size, GetNode()->LocalRect()))
    trTooltipView->SetLocalPosition(*position);
}

}  // namespace kest
