#pragma once

#include <array>
#include <map>

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class Text;

// One of the five slots: the boss of the raid it shows now.
class KeUISBtnPartyRaid : public Component {
  KEST_COMPONENT;

 public:
  void SetBtnPartyRaid(int iId);
  void ActiveSelect(bool isShow);
  void ActiveNotiStateId(bool active);

  Ref<KeTablePartyRaidData> m_TablePartyRaid;

 private:
  void LoadSD();

  Handle<Node> m_trBossSD;
  Handle<Node> m_goLoadBossSD;
  Handle<Node> m_trNotiSign;
  Handle<Node> m_goHighLight;
  Handle<Node> m_goRaidIcon;
  Handle<Text> m_txName;
};

// The raid of the chosen slot, in detail.
class KeUISPartyRaidCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetPartyRaidCell(int iPartyRaidId);

 private:
  void OnBtnPartyRaidReward();
  void OnBtnPieceInfo();

  Ref<KeTablePartyRaidData> m_TablePartyRaid;
  Handle<Node> m_trBg;
  Handle<Image> m_imgBoss;
  Handle<Image> m_imgPiece;
  Handle<Text> m_txName;
  Handle<Text> m_txBattlePoint;
  List<Handle<Node>> m_goDiff;
  Handle<Node> m_goLock;
};

// The party raid: five slots whose raids turn over with the server's clock, counted from the base time of the login.
class KeUIPartyRaidMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr int kSlots = 5;

  // The slot that holds this raid is chosen at the next calculation.
  void SetRaidID(int raidID) { m_iForceSelectRaidID = raidID; }
  void Refresh() override;
  int GetCurrentRaidID() const;

 private:
  void OnStart() override;
  void OnEnable() override;
  void OnSetupView() override;
  void CalculateRaidID();
  Routine CheckRemainTime();
  void UpdateFirstSlot(double elapsed);
  void UpdateOtherSlot(double elapsed);
  void ShowSlot(int index, int order);
  void InitBtn();

  void OnBtnPartyRaidIcon(int index);
  void OnBtnStartPartyRaid();
  void OnClickAddRaidTicket();
  void OnBtnShowTimeBuffToolTip();

  List<Handle<KeUISBtnPartyRaid>> m_ListBtnPartyRaid;
  Handle<Node> m_goCellRoot;
  Handle<Text> m_txRemainTimeSlot1;
  Handle<Text> m_txRemainTimeOther;
  Handle<Text> m_txRefreshTimer;
  Handle<Text> m_txChallengeCount;
  Handle<Node> m_trBuffIcon;
  float m_buffRatio = 1;

  Handle<KeUISPartyRaidCell> m_uiPartyRaidCell;
  std::map<int, List<Ref<KeTablePartyRaidData>>> m_SlotMap;
  std::array<int, kSlots> m_iSlotOrder{};
  int m_iSelectIndex = 0;
  int m_tFirstSlotTime = 0;
  int m_tOtherSlotTime = 0;
  int m_iForceSelectRaidID = 0;
  RoutineHandle slotTimer;
};

}  // namespace kest
