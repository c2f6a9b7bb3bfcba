/*
 * Gives the active children of a layout start delays by their order and hands each delay to a
 * LayoutGroupChildEffect on the child, added when missing. In a grid the delay has two parts, one
 * for the row or column and one for the place within it. The child effect then fades the child in
 * and, a frame later, starts a slower tween for each shadow below it. Ending a play early puts the
 * end values back.
 */
#include "ui/effects/layout_group_effect.h"

#include "engine/async/wait.h"
#include "engine/layout/layout.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

constexpr float kShadowSlowness = 2.5f;

void SetShadowAlpha(Handle<Shadow> shadow, float alpha) {
  if (shadow) shadow->SetEffectColor(shadow->EffectColor().WithAlpha(alpha));
}

// As they were laid out, which also holds for a grid that takes as many columns as fit.
int CellsInFirstRow(const List<Handle<Node>>& cells) {
  // The positions compared below are only right once the layout has run.
  UpdateLayouts();
  // Counts while x grows, so cells at x 0, 110, 220 and 0 give 3. It starts at 1 even for an empty
  // list, which keeps the divisor in Play above zero.
  int count = 1;
  while (count < cells.Count() && cells[count]->LocalPosition().x > cells[count - 1]->LocalPosition().x) ++count;
  return count;
}

}  // namespace

KEST_REGISTER(LayoutGroupEffect, Component) {
  KEST_OPTIONAL_FIELDS(groupInterval, cellInterval, effectDuration, groupAxis, playAutomatically);
}

void LayoutGroupChildEffect::Play(float startDelay, float effectDuration) {
  // Puts back the shadow alphas of a play still running, since FadeShadows reads the current
  // alphas as its targets.
  Finish();
  fade = Tweens::Alpha(GetNode(), 1, effectDuration).SetFrom(0).SetDelay(startDelay);
  StartRoutine(FadeShadows(startDelay, effectDuration * kShadowSlowness));
}

Routine LayoutGroupChildEffect::FadeShadows(float startDelay, float seconds) {
  // The cell may still be setting its colours.
  co_await NextFrame();
  for (const Handle<Shadow> shadow : GetNode()->GetAllInChildren<Shadow>(Include::Inactive)) {
    const float alpha = shadow->EffectColor().a;
    const Tween tween = Tweens::Value(shadow, 0, alpha, seconds, std::bind_front(&SetShadowAlpha, shadow));
    savedShadowAlphas.push_back({shadow, alpha, tween.SetFrom(0).SetDelay(startDelay)});
  }
}

void LayoutGroupChildEffect::Finish() {
  StopAllRoutines();
  if (const Handle<CanvasGroup> group = Get<CanvasGroup>(); group && fade.IsRunning()) group->alpha = 1;
  fade.Cancel();
  // The list is emptied as it is read, so a second Finish finds nothing to restore.
  for (const auto& [shadow, alpha, tween] : std::exchange(savedShadowAlphas, {})) {
    if (tween.IsRunning()) SetShadowAlpha(shadow, alpha);
    tween.Cancel();
  }
}

void LayoutGroupEffect::Start() {
  started = true;
  OnEnable();
}

void LayoutGroupEffect::OnEnable() {
  // Skips an enable that comes before Start; Start calls this again itself.
  if (started && playAutomatically) Play();
}

void LayoutGroupEffect::Play() {
  const Handle<Layout> layout = Get<Layout>();
  if (!layout) return;
  const List<Handle<Node>> cells = GetNode()->Children().Where([](Handle<Node> cell) { return cell->IsActive(); });
  const LayoutSettings& settings = layout->Settings();
  if (settings.kind != LayoutKind::Grid) {
    for (int i = 0; i < cells.Count(); ++i) Play(i, cells[i]);
    return;
  }
  const bool fillsByColumn = settings.columns <= 0 && settings.rows > 0;
  const int line = fillsByColumn ? settings.rows : settings.columns > 0 ? settings.columns : CellsInFirstRow(cells);
  // With 3 columns filled row by row, cell 5 is in row 1, column 2. Horizontal takes the column as
  // the group, so the call is Play(2, 1) and the default delay 0.12 * 2 + 0.05 * 1 = 0.29 seconds.
  const bool linesAreGroups = fillsByColumn == (groupAxis == GroupAxis::Horizontal);
  for (int i = 0; i < cells.Count(); ++i) {
    linesAreGroups ? Play(i / line, i % line, cells[i]) : Play(i % line, i / line, cells[i]);
  }
}

void LayoutGroupEffect::Play(int groupIndex, int index, Handle<Node> cell) {
  cell->GetOrAdd<LayoutGroupChildEffect>()->Play(groupInterval * groupIndex + cellInterval * index, effectDuration);
}

}  // namespace kest
