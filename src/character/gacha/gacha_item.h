#pragma once

#include "assets/asset.h"
#include "engine/async/routine.h"

namespace kest {

class CanvasGroup;
class Image;
enum class ESwipeDirection;

// The banner of a gacha, behind its cell. On a swipe the new one shrinks into place from the side it comes from while
// the old one grows away towards the other. A banner that welcomes her shows her own daughter, as her job and age have
// made her.
class KeUISGachaItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void OnEnable() override;
  void SetBackgroundImage(const std::string& sprite);
  void SetBannerImage(const std::string& sprite);
  Routine PlayFadeInEffect(ESwipeDirection direction, float duration);
  Routine PlayFadeOutEffect(ESwipeDirection direction, float duration);

 private:
  void SetAlpha(float alpha);
  void SetPivot(float x);

  Handle<CanvasGroup> canvasGroup;
  Handle<Image> imgBG;
  Handle<Image> imgInfo;
  bool showsHerDaughter = false;
  float scaleFrom = 1.1F;
  float scaleTo = 1;
  float alphaFrom = 0;
  float alphaTo = 1;
};

}  // namespace kest
