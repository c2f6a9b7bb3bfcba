#pragma once

#include "assets/asset.h"

namespace kest {

class RawImage;

// A strip whose texture slides sideways behind a walking figure. It follows the game's clock, so a strip that was
// stopped is where the others are when it moves again.
class KeUISExploreBgScroll : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(bool bPlay);
  void SetScrollMove(bool bPlay) { m_bPlay = bPlay; }

 private:
  void Update() override;

  // Textures a second; below 0 the land comes from the right.
  float m_fScrollSpeed = -0.3f;
  bool m_bPlay = false;
  Handle<RawImage> m_renderer;
};

}  // namespace kest
