#pragma once

#include <cstdint>

#include "battle/window/battle_window.h"

namespace kest {

class Button;
class Image;
class KeTweenScale;
class KeUIAutoBattleRewardEffect;

// The screen of the idle hunt. There is one for as long as the main scene lasts, and it plays on while it is hidden.
class KeUIMainBattle : public KeUIBattle {
  KEST_COMPONENT;

 public:
  void SetVisibility(bool bVisible) override;
  void UpdateNotifyMark() override;
  bool IsAllowedBackNavigation() const override { return false; }

  void LoadBackground() override;
  void LoadAllyActor() override { LoadSide(EBattleTeam::Ally); }
  void UpdateStageInfo() override;
  void SetBtnBattleSkip(bool) override {}

  // The drops of a won battle fly to the chest.
  void EffectBattleReward();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override { Options = EUIWindowOption::NoPoolOnClose; }
  void OnSetupView() override;
  void OnPause(bool paused) override;
  void CreateBattleManager() override;

 private:
  void UpdateGold(bool playFx);
  void UpdateStatistics();
  void UpdateAutoTimer();
  Routine RunAutoTimer();
  void UpdateRewardIcon();
  void UpdateBossButton();
  void EndEffectBattleReward();

  // Collected rewards fly from the chest to the gold counter and the inventory.
  void AutoBattleReward();
  void HideAutoRewardEffect();

  // The boss of that stage; with 0, of the stage being hunted.
  void OnBtnTryBoss(int iHuntId);
  void OnBtnAutoReward();
  Task<> HuntRewardAsync();
  void ButtonEnable(bool enable);
  void OnBtnDetail();
  void OnBtnFastHunt();
  void OnBtnDiaShop();
  // A screen that returns to this one.
  void OpenScreen(std::string path);

  Handle<Text> m_txUserGold;
  Handle<Node> m_goGoldIcon;
  Handle<Node> m_goGoldFx;
  Handle<Text> m_txUserDiamond;
  Handle<Text> m_txExpPerHour;
  Handle<Text> m_txGoldPerHour;

  // The chest: empty, and then ever fuller. The glows behind it go with the last three.
  List<Handle<Node>> m_goRewardIcons;
  List<Handle<Node>> m_goRewardBGs;
  Handle<Button> m_btnReward;
  Handle<KeTweenScale> m_tweenRewardIcon;
  Handle<Text> m_txAutoTime;
  Handle<Text> m_txAutoTimeLimit;
  Handle<Node> m_goEffectEndFx;
  Handle<Node> m_trEffectPos;
  Handle<Node> m_trEffectStart;

  Handle<Button> m_btnBoss;
  Handle<Image> m_imgBossBtn;
  Handle<Node> m_goFxBossBtn;
  Handle<Text> m_txBossBtnName;
  Handle<Node> m_goNotiMark;

  Handle<KeUIAutoBattleRewardEffect> GoAutoReward;
  RoutineHandle coAutoTimer;
  Disposable hideGoldFx;
  // As last shown.
  std::int64_t m_lGold = 0;
};

}  // namespace kest
