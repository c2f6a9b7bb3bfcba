#pragma once

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeStarterMissionData;
class KeUIScView;
class Text;

// A day's button: open, chosen or still locked. A locked day can still be looked at.
class KeUIStarterDayCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(int index, int dayIndex, int today, bool isNew);
  int Index() const { return index; }

 private:
  void OnBtnDay();

  Handle<Node> trNormal;
  Handle<Node> trSelect;
  Handle<Node> trLock;
  List<Handle<Text>> txDayText;
  List<Handle<Node>> goNewMark;
  int index = 0;
};

// The missions of a new player's first days, a day at a time, and the special track that their claims open.
class KeUIStarterMissionMain : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUIStarterMissionCell;
  friend class KeUIStarterRwdSpecialCell;
  static LookupKey<KeUIStarterMissionMain> PartKey() { return {}; }

 public:
  void UpdateLayout();
  void SetSelectedDay(int day);
  void UpdateSpecialRwd();

 private:
  void OnSetupView() override;
  void OnDisable() override { StopAllRoutines(); }
  Task<> StarterMissionInfoAsync();
  void UpdateDays();
  void UpdateMissionList();
  Routine NextDayCountDown();

  Handle<Node> m_trDays;
  Handle<KeUIScView> m_ScMission;
  Handle<Node> m_trSpecial;
  Handle<Text> m_txRwdPoint;
  Handle<Text> m_txNextDay;

  int selectedDay = 1;
  List<Ref<KeTableStarterMissionData>> tableDataList;
  List<Handle<KeUIStarterDayCell>> dayCellList;
  Ref<KeStarterMissionData> starterData;
};

// Whether a starter row's reward is taken, or can be.
bool IsStarterRewarded(const KeStarterMissionData& data, const KeTableStarterMissionData& row);
bool IsStarterClaimable(const KeStarterMissionData& data, const KeTableStarterMissionData& row);

}  // namespace kest
