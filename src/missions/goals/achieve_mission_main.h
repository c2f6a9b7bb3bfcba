#pragma once

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "missions/goals/goal_row.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUIScView;
class Slider;
class Text;
struct KeAchieveItemData;
struct KeMissionItemData;

// A step of the mission gauge: its threshold, and a chest that is closed, ready or opened.
class KeUISMissionGaugeSpot : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetGaugeSpot(int index, Ref<KeTableMissionGrpData> group);

 private:
  void OnBtnSpot();

  Handle<Text> m_txGauge;
  // "RwdIcon/Grades", with a child "1", "2"... for each grade.
  Handle<Node> m_trGrades;
  int m_iIndex = 0;
  Ref<KeTableMissionGrpData> m_tableMissionGroup;
};

// Achievements, and the day's missions whose points fill a gauge of rewards.
class KeUIAchieveMissionMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Refresh() override { InitAchieveMission(); }
  // Claims the gauge's next step; `iIndex` is the spot tapped, for the battle points it shows.
  Task<> MissionGaugeCompleteAsync(int iIndex);

 private:
  void OnStart() override;
  void OnEnable() override;
  void OnSetupView() override;
  Task<> AchieveMissionInfoAsync();
  void InitAchieveMission();
  void SetWindow();
  void SetAchieveList();
  void SetMissionList();
  void SetGauge();
  Routine RefreshCountDown();

  void OnBtnTabAchieve() { SelectTab(EAchieveMissionType::Achieve); }
  void OnBtnTabMission() { SelectTab(EAchieveMissionType::Mission); }
  void OnBtnClose() { Close(); }
  void SelectTab(EAchieveMissionType type);

  Handle<KeUIScView> m_ScAchieve;
  Handle<KeUIScView> m_ScMission;
  Handle<Node> m_goAchievePage;
  Handle<Node> m_goMissionPage;
  Handle<Node> m_imgAchieveTab;
  Handle<Node> m_imgMissionTab;
  Handle<Node> m_goAchieveNew;
  Handle<Node> m_goMissionNew;
  Handle<Node> m_goMissionHelp;
  Handle<Text> m_txRefreshTime;
  Handle<Slider> m_slGauge;
  Handle<Node> m_trGaugeSpots;
  Handle<Text> m_txMissionPoint;

  EAchieveMissionType m_EType = EAchieveMissionType::Achieve;
  Ref<KeTableMissionGrpData> m_tableMissionGroup;
  List<Handle<KeUISMissionGaugeSpot>> m_MissionGaugeSpot;
  DateTime refreshTime;
  List<Ref<KeAchieveItemData>> sortedAchieves;
  List<Ref<KeMissionItemData>> sortedMissions;
};

}  // namespace kest
