/*
 * Turns one table row of stage directions into a start position, a fade routine and tweens on the
 * target node. SetFxData ends the previous row, applies what begins at once and prepares the
 * tweens, which StartFx then plays. StopFx jumps to the row's end values, and ClearFx also forgets
 * the tweens. ResetProperty goes back to the pose that InitProperty saved, so InitProperty has to
 * run first.
 */
#include "ui/effects/story_char_fx_controller.h"

#include "assets/asset_manager.h"
#include "engine/animation/skeleton.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/story_rows.h"
#include "ui/animation/tweens.h"

namespace kest {
namespace {

// x and y of a position; the start and the end of anything else.
std::optional<Vec2> PairOf(const List<float>& values) {
  if (values.Count() < 2) return std::nullopt;
  return Vec2{values[0], values[1]};
}

}  // namespace

KEST_REGISTER(KeUIStoryCharFxController, Component) { KEST_OPTIONAL_FIELDS(m_trTarget, m_trEmotionParent); }

void KeUIStoryCharFxController::InitTransform() {
  if (!m_trTarget) m_trTarget = GetNode();
  if (!m_trEmotionParent) m_trEmotionParent = GetNode()->Find("Emotion");
}

Handle<Skeleton> KeUIStoryCharFxController::Figure() const { return m_trTarget->GetInChildren<Skeleton>(); }

void KeUIStoryCharFxController::ShowAlpha(float alpha) const {
  if (const Handle<Skeleton> figure = Figure()) figure->SetAlpha(alpha);
}

void KeUIStoryCharFxController::SetSpineColor(Color color) {
  if (const Handle<Skeleton> figure = Figure()) figure->SetColor(color);
}

void KeUIStoryCharFxController::InitProperty() {
  InitTransform();
  // May still move the target to the end of a row, so the pose is saved after it.
  ClearFx();
  ShowAlpha(0);
  m_vOri_Position = m_trTarget->LocalPosition();
  m_trOri_Rotation = m_trTarget->Rotation();
  m_vOri_Scale = m_trTarget->Scale();
}

void KeUIStoryCharFxController::ResetProperty() {
  // Comes before the pose is restored, as it would otherwise write a row's end values over it.
  ClearFx();
  ShowAlpha(1);
  m_trTarget->SetLocalPosition(m_vOri_Position);
  m_trTarget->SetRotation(m_trOri_Rotation);
  m_trTarget->SetScale(m_vOri_Scale);
}

bool KeUIStoryCharFxController::Directs(EStoryFxType type) const {
  return (m_fxData->FxType & static_cast<int>(type)) != 0;
}

void KeUIStoryCharFxController::SetFxData(Ref<KeTableStoryCharacterFxData> fxData) {
  // Has to run while m_fxData is still the old row, because StopFx reads the end values from
  // there.
  ClearFx();
  m_fxData = fxData;
  // A row whose type is exactly All counts as having no directions, just like a null row. It is
  // still kept, so GetAniPresetDuration returns its time.
  isDirected = fxData && fxData->FxType != static_cast<int>(EStoryFxType::All);
  if (!isDirected) return;

  if (const auto start = PairOf(fxData->StartPos); start && Directs(EStoryFxType::Set))
    m_trTarget->SetLocalPosition(*start);
  // InitProperty leaves the character hidden, so a row without a fade has to show it at once. A
  // fade with fewer than two values leaves the alpha as it is.
  if (!Directs(EStoryFxType::Alpha)) {
    ShowAlpha(1);
  } else if (const auto alpha = PairOf(fxData->AlphaVal)) {
    StartRoutine(SetAlpha(alpha->x, alpha->y, fxData->Time));
  }
  if (Directs(EStoryFxType::Move)) PrepareMove();
  if (Directs(EStoryFxType::Scale)) PrepareScale();
  if (Directs(EStoryFxType::Rotate)) {
    m_TweenRotate = m_trTarget->GetOrAdd<KeTweenRotate>();
    m_TweenRotate->duration = fxData->Time;
  }
}

void KeUIStoryCharFxController::PrepareMove() {
  // The rows give local positions, and the tween moves the anchored one.
  const Vec2 anchor = m_trTarget->LocalPosition() - m_trTarget->AnchoredPosition();
  m_TweenMove = m_trTarget->GetOrAdd<KeTweenMove>();
  // A node at local x 100 and anchored x 20 has an anchor of 80, so a row's start of 130 becomes
  // 50 for the tween. Without a start in the row the move begins where the node stands.
  m_TweenMove->from = PairOf(m_fxData->StartPos).value_or(m_trTarget->LocalPosition()) - anchor;
  if (const auto end = PairOf(m_fxData->EndPos)) {
    m_TweenMove->to = *end - anchor;
    m_TweenMove->duration = m_fxData->Time;
  }
}

void KeUIStoryCharFxController::PrepareScale() {
  const auto scale = PairOf(m_fxData->ScaleVal);
  // m_TweenScale stays null here, so StartFx and StopFx pass over the scaling.
  if (!scale) return;
  m_TweenScale = m_trTarget->GetOrAdd<KeTweenScale>();
  // The pair is the start and the end, each used for both axes: 0.5 and 1 grow the character
  // evenly from half to full size.
  m_TweenScale->from = {scale->x, scale->x};
  m_TweenScale->to = {scale->y, scale->y};
  m_TweenScale->duration = m_fxData->Time;
}

void KeUIStoryCharFxController::StartFx() {
  if (m_TweenMove) m_TweenMove->TweenPlay();
  if (m_TweenRotate) m_TweenRotate->TweenPlay();
  if (m_TweenScale) m_TweenScale->TweenPlay();
}

// Tweens that ran on would pull the character back from its end state, or out of the next row's.
void KeUIStoryCharFxController::StopFx() {
  // Stands before the check, so that fades started by a caller on this component end even without
  // a directed row.
  StopAllRoutines();
  if (!isDirected) return;
  // Here and below, the tween is cleared before the end value is written, so that the written
  // value is the one that stays.
  if (const auto end = PairOf(m_fxData->EndPos); m_TweenMove && end) {
    m_TweenMove->ClearFX();
    m_trTarget->SetLocalPosition(*end);
  }
  if (m_TweenScale) {
    m_TweenScale->ClearFX();
    m_trTarget->SetScale(m_TweenScale->to);
  }
  if (m_TweenRotate) {
    m_TweenRotate->ClearFX();
    // The row gives a turn nothing but its duration, so it ends at the rotation saved by
    // InitProperty.
    m_trTarget->SetRotation(m_trOri_Rotation);
  }
  if (const auto alpha = PairOf(m_fxData->AlphaVal)) ShowAlpha(alpha->y);
}

void KeUIStoryCharFxController::ClearFx() {
  // Needs isDirected and the tween handles, so they are reset only afterwards.
  StopFx();
  isDirected = false;
  m_TweenMove = nullptr;
  m_TweenScale = nullptr;
  m_TweenRotate = nullptr;
}

float KeUIStoryCharFxController::GetAniPresetDuration() const { return m_fxData ? m_fxData->Time : 0; }

Routine KeUIStoryCharFxController::SetAlpha(float start, float end, float duration, std::function<void()> onComplete) {
  // Time is added before the alpha is set, and the last pass goes beyond the duration, where the
  // clamp gives exactly the end value. A duration of 0 still enters the loop and shows the end at
  // once.
  for (float elapsed = 0; elapsed <= duration && IsAlive();) {
    elapsed += Clock::DeltaTime();
    ShowAlpha(Lerp(start, end, duration > 0 ? Clamp01(elapsed / duration) : 1));
    co_await NextFrame();
  }
  if (onComplete) onComplete();
}

void KeUIStoryCharFxController::SetEmotion(std::string_view path) {
  KeAssetManager& assets = KeAssetManager::Instance();
  // The old icon goes back before the path is looked at, so an empty path or "0" simply removes
  // it.
  if (const Handle<Node> shown = std::exchange(m_goEmotion, nullptr)) assets.PutBack(EAssetType::UI, shown);
  if (m_trEmotionParent && !path.empty() && path != "0") {
    m_goEmotion = assets.GetAssetKeepScale(EAssetType::UI, path, m_trEmotionParent);
  }
}

}  // namespace kest
