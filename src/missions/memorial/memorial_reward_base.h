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
  bool IsAllowedBackNavigation() const override { return false; }

 private:
  void OnSetupView() override;
  void LoadChar();
  void ShowMessage();
  Routine WaitForBaseAni();
  void OnBtnReward();
  Routine OpenBox();

  Handle<SpritePack> m_imgBg;
  Handle<Node> m_trChar;
  Handle<Animator> m_trGiftBox;
  Handle<Node> m_goChar;
  MemorialGift m_gift;
  bool isFinishBaseAni = false;
  // Until the box opens: the player has tapped it.
  bool isOpenAsked = false;
};

}  // namespace kest
