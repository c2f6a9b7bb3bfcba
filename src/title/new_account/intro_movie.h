#pragma once

#include "ui/window/window.h"

namespace kest {

class VideoPlayer;

enum class EIntroOrientation { Portrait, Landscape };

// Streams the trailer for a fixed time, with the game's own sounds muted.
class KeUIIntroMovie : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // For this opening only. Without it the movie starts in portrait, and the player may switch.
  void Init(EIntroOrientation startMode, bool modeControlable);

 private:
  void OnSetupView() override;
  void OnStart() override;
  Routine Play();
  void ShowFrame(Handle<Node> shown, Handle<Node> hidden) const;
  void OnBtnFullScreen() { ShowFrame(TrVideoLandscape, TrVideoPortrait); }
  void OnBtnMiniScreen() { ShowFrame(TrVideoPortrait, TrVideoLandscape); }
  void OnBtnSkip() { bSkip = true; }
  void OnEventCharMoveEnd() { TrTalkBubble->SetActive(true); }

  Handle<VideoPlayer> VideoPlayerObj;
  Handle<Node> TrVideoPortrait;
  Handle<Node> TrVideoLandscape;
  Handle<Node> TrCharImg;
  Handle<Node> TrTalkBubble;
  Handle<Node> btnFull;
  Handle<Node> btnMini;
  EIntroOrientation eStartMode = EIntroOrientation::Portrait;
  bool bModeControlable = true;
  bool bSkip = false;
};

}  // namespace kest
