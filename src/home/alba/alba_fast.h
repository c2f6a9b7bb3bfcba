#pragma once

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KeUISIconItemMat;
class KeUserDataChangeset;
class Text;
struct KeTableAlbaData;
struct KeTableItemMatData;

// One way to speed a job up: a kind of ticket, or an advertisement.
class KeUISAlbaFastTicketItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void InitAlbaFast(Ref<AlbaProto> alabData, Ref<KeTableItemMatData> tableItem, bool isAD);
  void UpdateRemains();
  void SetAdBtnEnable(bool enable, std::string remainTime = {});
  static void GetReward(Ref<KeUserDataChangeset> changeset, bool bIsGreat, int oldLv, int newLv);

 private:
  void OnClickUsedItem();
  void OnClickShowAD();
  void SetMatIcon();
  Routine CoAdTimer();
  static Task<> ReduceByTicketAsync(Handle<KeUISAlbaFastTicketItem> cell, int location, Ref<KeTableItemMatData> ticket);
  static Task<> ReduceByAdAsync(Handle<KeUISAlbaFastTicketItem> cell, int location);

  Handle<Text> m_txName;
  Handle<Node> m_trIconRoot;
  Handle<Button> m_btnUse;
  Handle<Button> m_btnAD;
  Handle<Text> m_txADRefresh;
  Handle<Node> m_goAdIcon;
  Handle<Node> m_goADType;

  bool m_isAD = false;
  Ref<KeTableItemMatData> m_tableItemMat;
  Ref<AlbaProto> m_AlbaData;
  int m_iMatCount = 0;
  Handle<KeUISIconItemMat> m_uiItemIcon;
  RoutineHandle m_adTimer;
};

// Shortens or ends one running job by a ticket or an advertisement.
class KeUIAlbaFast : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUIAlbaFast> Init(Ref<AlbaProto> albaData, Ref<KeTableAlbaData> tableAlba);
  // From the work window, at opening: it takes the job again after each speed-up.
  void SetOnSpedUp(std::function<void(Ref<AlbaProto>)> spedUp) { onSpedUp = std::move(spedUp); }
  const std::function<void(Ref<AlbaProto>)>& OnSpedUp() const { return onSpedUp; }
  // The job as it stands after the speed-ups so far.
  const Ref<AlbaProto>& Job() const { return m_AlbaData; }
  void Refresh() override { SetItemAlbaFast(); }
  Task<> OnAlbaEnd();

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnBtnPvpPointShop();
  void OnBtnClose() { Close(); }
  void SetItemAlbaFast();
  Routine CoCountDown();

  Handle<Text> m_txTimer;
  Handle<Node> m_trItemRoot;

  Ref<AlbaProto> m_AlbaData;
  Ref<KeTableAlbaData> m_TableAlba;
  List<Ref<KeTableItemMatData>> tableFastAlbaItems;
  Handle<KeUISAlbaFastTicketItem> uiFastAlbaAdItem;
  List<Handle<KeUISAlbaFastTicketItem>> uiFastAlbaItems;
  RoutineHandle m_countDown;
  std::function<void(Ref<AlbaProto>)> onSpedUp;
};

}  // namespace kest
