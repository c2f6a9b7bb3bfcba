#pragma once

#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUISCost;
class Skeleton;
class Text;
class Button;

// The event's prize wheel (KeDefine::UI_ROULETTE_MAIN). The server picks the prize; the wheel turns at full speed,
// slows by the prize's own braking and eases onto its slot.
class KeUIRouletteMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(Ref<EventMainDataProto> data, bool bHideBanner);

  // Degrees a second, degrees a second per second, and seconds.
  float m_fBaseSpeed = 720;
  float m_fBreakSpeed = 240;
  float m_fBaseRollingTime = 2;

 protected:
  void OnStart() override;
  void OnSetupView() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  bool ProcessSelfBackNavigation() override;

 private:
  void OnBtnWheel();
  void OnBtnClose();
  void OnBtnReward();
  Task<> PickAsync();
  void Spin();
  void ShowPrize();
  void ResetStatus();
  void SetStartPrice();
  void SetFigureAnimation(bool spinning);
  void LoadWheel();
  Routine RemainTimer();
  bool MayClose() const;

  Handle<Node> m_trRouletteRoot;
  Handle<Button> m_btStart;
  List<Handle<Node>> m_SlotList;
  Handle<KeUISCost> m_TopCostInfo;
  Handle<KeUISCost> m_CenterCostInfo;
  Handle<Node> m_trSDCharRoot;
  Handle<Text> m_TxRemainTime;
  Handle<Text> m_TxTitle;
  Handle<Text> m_TxDesc;
  Handle<Text> m_TxDeco;
  Handle<Image> m_imgTopBanner;
  Handle<Image> m_imgBG;
  Handle<Node> m_goWheel;
  Handle<Node> m_rtWheel;
  float m_fCurrentTime = 0;
  float m_fCurrentSpeed = 0;
  bool m_bRolling = false;
  bool m_bUseDia = false;
  bool m_bExpired = false;
  Handle<Node> m_uiCharSD;
  Handle<Skeleton> m_uiCharAnim;
  int m_iSelectIndex = -1;
  RoutineHandle coRemainTimer;
  bool m_bHideBanner = false;
  Ref<EventMainDataProto> m_EventMainData;
  Ref<KeTableEventRouletteData> m_RouletteData;
  List<Ref<KeTableRwdRouletteData>> rouletteRewardList;
  // The wheel's angle at rest on the prize, in degrees.
  float finalRotate = 0;
};

}  // namespace kest
