#pragma once

#include "shop/vip/vip_info.h"
#include "ui/window/window.h"

namespace kest {

class Slider;
class Text;

// Shows the player's VIP level, how far it is to the next, and what each level gives.
class KeUIVip : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // From the paid shop, which hands down how to turn itself to its diamonds; for this opening alone.
  void Init(std::function<void()> showDiamonds);
  void Refresh() override;

 protected:
  void OnSetupView() override;

 private:
  void DrawLevel();
  void OnBtnVipBouns();
  void OnBtnDiaShop();
  void OnBtnNextLv() { m_VipInfo.SetNextLv(); }
  void OnBtnPrevLv() { m_VipInfo.SetPrevLv(); }

  KeUISVipInfo m_VipInfo;
  Handle<Text> m_txExpRemaining;
  Handle<KeUIVipName> m_goStartVip;
  Handle<KeUIVipName> m_goNextVip;
  Handle<Slider> m_SliderExp;
  int m_iMaxVipLv = 0;
  std::function<void()> showDiamonds;
};

// The level part shared with the paid shop: what is left to the next level, the bar and both names.
void DrawVipLevel(Handle<Text> remaining, Handle<Slider> slider, Handle<KeUIVipName> current, Handle<KeUIVipName> next,
                  int maxVipLv);

}  // namespace kest
