#pragma once

#include "missions/memorial/memorial_gift.h"
#include "ui/window/window.h"

namespace kest {

class Animator;
class SpritePack;

// The daughter hands over the memorial gift. The window closes once the box has been opened and its contents seen.
class KeUIMemorialRewardBase : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUIMemorialRewardBase> Init(MemorialGift gift);
  // The gift is the player's already: the back key opens the box as a tap does, and then closes what it showed.
  bool ProcessSelfBackNavigation() override;

 private:
  void OnSetupView() override;
  void LoadChar();
  void ShowMessage();
  Routine IdleOnceIn();
  void OnBtnReward();
  Routine OpenBox();

  Handle<SpritePack> m_imgBg;
  Handle<Node> m_trChar;
  Handle<Animator> m_trGiftBox;
  Handle<Node> m_goChar;
  MemorialGift m_gift;
  // The player has tapped the box.
  bool isOpenAsked = false;
  // Ends when the window is hidden, so that a tap after it shows again opens the box anew.
  RoutineHandle opening;
};

}  // namespace kest
