/*
 * Draws a gacha's banner and cross-fades it with its neighbour. The window runs the fade-in on the
 * new banner and the fade-out on the old one with the same direction, which selects opposite
 * pivots for the two. Alpha drives each fade, and the scale follows from it.
 */
#include "character/gacha/gacha_item.h"

#include <algorithm>

#include "character/gacha/gacha_main.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/scene/bindings.h"
#include "home/lobby/home.h"
#include "tables/catalogue/character_rows.h"
#include "ui/utils/images.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

Vec2 Uniform(float scale) { return {scale, scale}; }

}  // namespace

KEST_REGISTER(KeUISGachaItem, KeAssetUI) {
  KEST_FIELDS(canvasGroup, imgBG, imgInfo, scaleFrom, scaleTo, alphaFrom, alphaTo, showsHerDaughter);
}

void KeUISGachaItem::OnEnable() {
  const KeDataManager& data = KeDataManager::Instance();
  if (!showsHerDaughter || !data.MainChar || !data.User) return;
  const auto show = KeDataManager::GetCharShow(data.MainChar->CharId, data.MainChar->Job, data.User->AvatarId.Value());
  // Without a show for her job and age the banner keeps the picture it has.
  if (show) SetBannerImage(show->IllustPartyRaid);
}

void KeUISGachaItem::SetBackgroundImage(const std::string& sprite) {
  if (!sprite.empty()) KeUIUtils::SetImage(sprite, imgBG);
}

void KeUISGachaItem::SetBannerImage(const std::string& sprite) {
  if (!sprite.empty()) KeUIUtils::SetImage(sprite, imgInfo);
}

void KeUISGachaItem::SetAlpha(float alpha) { canvasGroup->alpha = std::clamp(alpha, 0.0F, 1.0F); }

// The scaling holds this edge still: 0 is the left one, 1 the right one, 0.5 the centre.
void KeUISGachaItem::SetPivot(float x) {
  auto placement = GetNode()->GetPlacement();
  placement.pivot = {x, 0.5F};
  GetNode()->SetPlacement(placement);
}

Routine KeUISGachaItem::PlayFadeInEffect(ESwipeDirection direction, float duration) {
  float alpha = alphaFrom;
  SetAlpha(alpha);
  if (direction == ESwipeDirection::Right) SetPivot(1);
  if (direction == ESwipeDirection::Left) SetPivot(0);
  const bool scales = direction != ESwipeDirection::None;
  // Alpha per second, for a full run from 0 to 1: a duration of 0.2 s gives 5, so a frame of 0.02
  // s adds 0.1. Without a duration, 1000 ends the fade within a frame or so.
  const float step = duration > 0 ? 1 / duration : 1000;
  while (alpha < alphaTo) {
    co_await NextFrame();
    alpha = std::min(alphaTo, alpha + Clock::DeltaTime() * step);
    SetAlpha(alpha);
    // With alpha from 0 to 1 and scale from 1.1 to 1, an alpha of 0.5 gives a scale of 1.05.
    const float done = (alpha - alphaFrom) / std::max(0.001F, alphaTo - alphaFrom);
    if (scales) GetNode()->SetScale(Uniform(scaleFrom + (scaleTo - scaleFrom) * done));
  }
  // Needed without a direction too, where the loop leaves the scale alone and a past fade-out may
  // have left it at scaleFrom.
  GetNode()->SetScale({scaleTo, scaleTo});
  if (const auto gacha = GetNode()->GetInParents<KeUIGachaMain>(KeUIGachaMain::PartKey())) gacha->loadComplete = true;
  SetPivot(0.5F);
}

Routine KeUISGachaItem::PlayFadeOutEffect(ESwipeDirection direction, float duration) {
  float alpha = alphaTo;
  SetAlpha(alpha);
  // The mirror of the fade-in: on a swipe to the right the new banner is held at its right edge,
  // the old one at its left.
  if (direction == ESwipeDirection::Right) SetPivot(0);
  if (direction == ESwipeDirection::Left) SetPivot(1);
  const bool scales = direction != ESwipeDirection::None;
  const float step = duration > 0 ? 1 / duration : 1000;
  while (alpha > alphaFrom) {
    co_await NextFrame();
    alpha = std::max(alphaFrom, alpha - Clock::DeltaTime() * step);
    SetAlpha(alpha);
    const float done = (alphaTo - alpha) / std::max(0.001F, alphaTo - alphaFrom);
    if (scales) GetNode()->SetScale(Uniform(scaleTo + (scaleFrom - scaleTo) * done));
  }
  SetPivot(0.5F);
}

}  // namespace kest
