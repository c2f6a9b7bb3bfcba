#pragma once

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "missions/goals/goal_row.h"
#include "tables/fwd.h"

namespace kest {

class Image;
class Text;
struct KeAchieveItemData;
struct KeMissionItemData;

// One row of either list of the achievements window. Cells are recycled, so a fill sets everything.
class KeUISAchieveMissionItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetAchieveData(Ref<KeAchieveItemData> achieve, EAchieveMissionType type);
  void SetMissionData(Ref<KeMissionItemData> mission, EAchieveMissionType type);
  void Clear();

 private:
  void FillAchieve();
  void FillMission();
  void ShowTexts(std::int64_t value, std::int64_t goal);
  void ShowRewardIcon(Handle<Node> anchor);
  void ShowTableIcon(int icon, int border);

  void OnBtnIcon() {}
  void OnBtnGo();
  void OnBtnReward();
  Task<> AchieveCompleteAsync(int id);
  Task<> MissionCompleteAsync(int id);

  Handle<Image> m_imgBorder;
  Handle<Image> m_imgIcon;
  Handle<Node> m_trIconBig;
  Handle<Node> m_trIconSmall;
  Handle<Text> m_txName;
  Handle<Text> m_txDesc;
  Handle<Text> m_txReward;
  Handle<Text> m_txMissionPoint;
  Handle<Text> m_txCount;
  Handle<Node> m_goMissionPoint;
  // Go, in progress, claim and done, in the order of EAchieveMissionStatus.
  List<Handle<Node>> m_goStatus;

  EAchieveMissionType m_EType = EAchieveMissionType::Achieve;
  Ref<KeAchieveItemData> m_Achieve;
  Ref<KeMissionItemData> m_Mission;
  Ref<KeTableAchievementData> m_tableAchieve;
  Ref<KeTableMissionData> m_tableMission;
  Ref<KeTableAchieveMissionTypeData> m_tableAchieveMissionType;
  Ref<KeTableRwdFixData> m_tableRewardFix;
};

}  // namespace kest
