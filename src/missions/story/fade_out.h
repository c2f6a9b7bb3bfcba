#pragma once

#include "engine/async/routine.h"
#include "ui/window/window.h"

namespace kest {

class Image;

// Darkens the screen to black over about a hundred frames, and then goes back to its pool.
class KeFadeOut : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "StoryMode/FadeOut_Black";

  float AlphaRatio() const { return alphaRatio; }

 private:
  void OnSetupView() override;
  Routine Fade();

  Handle<Image> FadeOutImg;
  float alphaRatio = 0;
};

}  // namespace kest
