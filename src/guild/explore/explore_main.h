#pragma once

#include "engine/async/disposable.h"
#include "ui/window/window.h"

namespace kest {

class KeUISExploreInfo;
class Text;

// The guild's explorations: the running one and the last ended one, and for staff the list to open one from.
class KeUIExploreMain : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISExploreInfo;
  static LookupKey<KeUIExploreMain> PartKey() { return {}; }

 public:
  void Refresh() override;
  void OnBtnOpenPicnic();
  void OnBtnOpenBack();

 private:
  void OnStart() override;
  void OnSetupView() override;
  bool ProcessSelfBackNavigation() override;
  Task<> ExploreInfoAsync();
  void ClearScreen();
  void UpdateView();
  void UpdateButtons();
  void UpdateIngCell();
  void UpdateEndCell();
  void UpdateOpenView();

  Handle<Node> trExploreRoot;
  Handle<Node> trIngRoot;
  Handle<Node> trEndRoot;
  Handle<Text> m_txGuildPoint;
  Handle<Node> m_btnClose;
  Handle<Node> m_btnListClose;
  Handle<Node> m_goFooter;
  Handle<Node> goGuideCreateFull;
  Handle<Node> goGuideCreate;
  Handle<Node> goGuideEnd;
  Handle<Node> m_goEnable;
  Handle<Node> m_goDisableFull;
  Handle<Node> m_goDisable;
  Handle<KeUISExploreInfo> m_uiIng;
  Disposable m_pointSubscription;
  bool m_bListShown = false;
};

}  // namespace kest
