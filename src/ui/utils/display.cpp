/*
 * Plays animation clips as coroutines and applies small display settings to nodes, such as raycast
 * targets, sorting orders, own-row frames and map path lines. Playing by index finds the clip's
 * name and then goes through the overload by name, which does the waiting. Apart from the two
 * coroutines, a call does its work at once, and no state is kept here.
 */
#include "ui/utils/display.h"

#include <cmath>

#include "core/debug.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/scene/component.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "ui/widgets/char_sorting_order.h"

namespace kest {

Routine KeUIUtils::CoPlayAnimation(Handle<Animator> animator, std::string clipName, std::function<void()> onComplete) {
  if (!animator) co_return KeDebug::LogWarning("Animation is not found. ClipName=" + clipName);
  if (const ClipState* state = animator->State(clipName)) {
    const float length = state->Length();
    animator->Play(clipName);
    co_await Delay(length);
  }
  if (onComplete) onComplete();
}

Routine KeUIUtils::CoPlayAnimation(Handle<Animator> animator, int index, std::function<void()> onComplete) {
  if (!animator) co_return KeDebug::LogWarning(Format("Animation is not found. Index={0}", index));
  if (const ClipState* state = animator->StateAt(index)) {
    animator->SetDefaultClip(state->Name());
    // The callback is not passed on, so that it runs once, after this wait.
    co_await CoPlayAnimation(animator, state->Name());
  }
  if (onComplete) onComplete();
}

ClipState* KeUIUtils::GetAnimationState(Handle<Animator> animator, int index) {
  return animator ? animator->StateAt(index) : nullptr;
}

void KeUIUtils::SetRaycast(Handle<Node> node, bool enable) {
  for (const Handle<Graphic> graphic : node->GetAllInChildren<Graphic>()) graphic->raycastTarget = enable;
}

void KeUIUtils::SetCanvasSortOrder(Handle<Node> node, int order) {
  if (node) node->GetOrAdd<Canvas>()->SetSortingOrder(order);
}

void KeUIUtils::CharSortingOrder(Handle<Node> character) {
  if (const auto sorting = character ? character->Get<KeCharSortingOrder>() : nullptr) sorting->SetSortingOrder();
}

void KeUIUtils::ShowOwnFrame(Handle<Node> frame, std::int64_t rowId, std::int64_t ownId) {
  // Two ids of 0 would compare equal, so a player without a guild needs the first test.
  SetActiveIfAny(frame, ownId != 0 && rowId == ownId);
}

std::string KeUIUtils::GetPrefabNameOfClone(Handle<Node> clone) { return Replace(clone->Name(), "(Clone)", ""); }

void KeUIUtils::PlaceStageLine(Handle<Node> line, Vec2 start, Vec2 end, bool isClear) {
  constexpr float kLineWidth = 21;
  line->Find("Clear")->SetActive(isClear);
  line->Find("Ready")->SetActive(!isClear);
  const Vec2 way = end - start;
  line->SetAnchoredPosition((start + end) * 0.5f);
  line->SetSize({way.Length(), kLineWidth});
  // From (0, 0) to (30, 40) the line sits at (15, 20), measures 50 by 21 and turns by about 53.1
  // degrees; atan2 gives radians, hence the division.
  line->SetRotation(std::atan2(way.y, way.x) / kRadiansPerDegree);
}

}  // namespace kest
