/*
 * Declares the header strip, which redraws itself from the user's data and keeps just the last
 * gold total and two effect timers of its own.
 */
#pragma once

#include <cstdint>

#include "ui/window/window.h"

namespace kest {

class Image;
class Text;

// The strip above every main screen: who the player is, and what they own.
class KeUIHeaderMenu : public KeUIMain {
  KEST_COMPONENT;

 protected:
  void OnSetupView() override;
  void OnEnable() override;

 private:
  void UpdateBattlePoint();
  void UpdateLv(bool playFx);
  void UpdateExp();
  void UpdateGold(bool playFx);
  void PlayEffect(Handle<Node> effect, RoutineHandle& timer);
  void OnBtnUserInfo();
  void OnBtnDiaShop();

  Handle<Text> m_txUserLv;
  Handle<Text> m_txNickName;
  Handle<Text> m_txBattlePoint;
  Handle<Text> m_txUserGold;
  Handle<Node> m_goGoldFx;
  Handle<Text> m_txUserDiamond;
  Handle<Image> m_imgMainCharIcon;
  Handle<Image> m_imgExp;
  Handle<Node> m_goExpFx;

  // The total last shown, kept to tell a gain from spending.
  std::int64_t m_lGold = 0;
  // Separate timers let the level and gold effects overlap without cutting each other short.
  RoutineHandle m_levelTimer;
  RoutineHandle m_goldTimer;
};

}  // namespace kest
