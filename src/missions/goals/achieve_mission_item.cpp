/*
 * Fills one goal cell from either an achievement or a mission, and claims its reward. The two
 * setters each drop the former rows, keep one kind of data and null the other, then look up the
 * rows that the texts, icons and buttons use. A claim sends the goal's id, applies the gains to
 * the shared data and updates the goals there, which leads to the cells being filled again. The
 * cell therefore does not change its own look after a claim.
 */
#include "missions/goals/achieve_mission_item.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/missions/mission_data.h"
#include "data/new_mark_data.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/shop_event/mission.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/shortcuts.h"

namespace kest {

namespace {

constexpr int kTextCount = 2000406;
constexpr char kRewardSeparator[] = " / ";

// Both claims end alike: the gains as line messages, and the goals, whose event draws the whole window again.
void AfterClaim(const List<Ref<ItemChangeBaseProto>>& changes, const Ref<AchieveMissionProto>& info) {
  // Gains are applied before the goals are updated, so the redraw that follows already reads the
  // new holdings.
  KeUserDataChangeset::New(changes)->Apply()->DrawPlusDeltaMessages(true);
  KeDataManager::Instance().NewMark->IsDirty.Set(true);
  KeDataManager::Instance().UpdateGoals(info);
}

}  // namespace

KEST_REGISTER(KeUISAchieveMissionItem, KeAssetUI) {
  KEST_FIELDS(m_imgBorder, m_imgIcon, m_trIconBig, m_trIconSmall, m_txName, m_txDesc, m_txReward, m_txMissionPoint,
              m_txCount, m_goMissionPoint, m_goStatus);
  KEST_HANDLERS(OnBtnIcon, OnBtnGo, OnBtnReward);
}

void KeUISAchieveMissionItem::SetAchieveData(Ref<KeAchieveItemData> achieve, EAchieveMissionType type) {
  // The cell is filled more than once, and a lookup that stops early would otherwise leave the
  // rows of the former goal for the buttons to act on.
  Clear();
  m_Achieve = std::move(achieve);
  m_Mission = nullptr;
  m_EType = type;
  FillAchieve();
}

void KeUISAchieveMissionItem::SetMissionData(Ref<KeMissionItemData> mission, EAchieveMissionType type) {
  Clear();
  m_Mission = std::move(mission);
  m_Achieve = nullptr;
  m_EType = type;
  FillMission();
}

void KeUISAchieveMissionItem::Clear() {
  m_tableAchieve = nullptr;
  m_tableMission = nullptr;
  m_tableAchieveMissionType = nullptr;
  m_tableRewardFix = nullptr;
}

void KeUISAchieveMissionItem::FillAchieve() {
  m_tableAchieve = Tables().Achievement()[m_Achieve->Id];
  // With an unknown id the cell keeps its former look, but the reward and shortcut buttons do
  // nothing.
  if (!m_tableAchieve) return;
  const int step = m_Achieve->Step;
  // Step is an index into the goals, rewards, icons and borders of one achievement. With goals of
  // 10 and 50, step 1 asks for 50: a value of 20 is in play and 60 can be claimed. A step beyond
  // the list gives a goal of 0.
  const std::int64_t goal = m_tableAchieve->Condi.HasIndex(step) ? m_tableAchieve->Condi[step] : 0;
  m_tableRewardFix = Tables().RewardFix()[m_tableAchieve->RwdFix.HasIndex(step) ? m_tableAchieve->RwdFix[step] : 0];
  m_tableAchieveMissionType = Tables().AchieveMissionType()[m_tableAchieve->Type];

  // Completed achievements are not listed, so there is no done state.
  const EAchieveMissionStatus status = m_Achieve->Value == 0      ? EAchieveMissionStatus::Begin
                                       : m_Achieve->Value >= goal ? EAchieveMissionStatus::Reward
                                                                  : EAchieveMissionStatus::Play;
  ShowGoalStatus(m_goStatus, status);
  ShowTexts(m_Achieve->Value, goal);

  // An achievement with no icon for this step shows its first reward in the big anchor. Both
  // anchors are set in either branch, since the cell may have shown the other kind before.
  if (m_tableAchieve->Icon.HasIndex(step)) {
    m_trIconBig->SetActive(false);
    m_trIconSmall->SetActive(false);
    ShowTableIcon(m_tableAchieve->Icon[step], m_tableAchieve->Border.HasIndex(step) ? m_tableAchieve->Border[step] : 0);
  } else {
    m_trIconSmall->SetActive(false);
    ShowRewardIcon(m_trIconBig);
  }
  m_goMissionPoint->SetActive(false);
}

void KeUISAchieveMissionItem::FillMission() {
  m_tableMission = Tables().Mission()[m_Mission->Id];
  if (!m_tableMission) return;
  m_tableAchieveMissionType = Tables().AchieveMissionType()[m_tableMission->Type];
  m_tableRewardFix = Tables().RewardFix()[m_tableMission->RwdFix];

  const std::int64_t goal = m_tableMission->Condi;
  // Completion is tested first, because a claimed mission may still hold a value that meets its
  // goal. For a goal of 5, a value of 0 has not begun, 3 is in play and 5 can be claimed.
  const EAchieveMissionStatus status = m_Mission->IsComplete     ? EAchieveMissionStatus::Finish
                                       : m_Mission->Value == 0   ? EAchieveMissionStatus::Begin
                                       : m_Mission->Value < goal ? EAchieveMissionStatus::Play
                                                                 : EAchieveMissionStatus::Reward;
  ShowGoalStatus(m_goStatus, status);
  ShowTexts(m_Mission->Value, goal);

  // Icon ids below 1 mean none, and the first reward takes the small anchor here, not the big one
  // that achievements use.
  if (m_tableMission->Icon < 1) {
    m_trIconBig->SetActive(false);
    ShowRewardIcon(m_trIconSmall);
  } else {
    m_trIconBig->SetActive(false);
    m_trIconSmall->SetActive(false);
    ShowTableIcon(m_tableMission->Icon, m_tableMission->Border);
  }
  m_goMissionPoint->SetActive(true);
  m_txMissionPoint->SetText(ToNumberString(m_tableMission->Point));
}

void KeUISAchieveMissionItem::ShowTexts(std::int64_t value, std::int64_t goal) {
  m_txName->SetText(m_tableAchieveMissionType ? GetStringOrEmpty(m_tableAchieveMissionType->Title) : "");
  m_txDesc->SetText(m_tableAchieveMissionType ? GetStringOrEmpty(m_tableAchieveMissionType->Desc) : "");
  m_txReward->SetText(GoalRewardText(m_tableRewardFix, kRewardSeparator));
  // What is done past the goal counts for nothing more.
  const std::int64_t shown = goal > 0 ? std::min(value, goal) : value;
  // Progress of 7 towards 5 reads as 5 of 5. With a goal of 0 there is nothing to cap to, so the
  // value shows as it is.
  m_txCount->SetText(GetString(kTextCount, ToNumberString(shown), ToNumberString(goal)));
}

void KeUISAchieveMissionItem::ShowRewardIcon(Handle<Node> anchor) {
  m_imgBorder->SetActive(false);
  m_imgIcon->SetActive(false);
  // Icons from an earlier fill go back first, or they would pile up under the anchor. A goal
  // without a reward leaves the anchor shown but empty.
  KeAssetManager::Instance().PutAssetChild(anchor);
  anchor->SetActive(true);
  if (const auto element = FirstRewardElement(m_tableRewardFix)) {
    KeUIUtils::CreateItemIcon(element->Type, element->Par, -1, anchor, EItemIconOptions::HideSubInfo);
  }
}

void KeUISAchieveMissionItem::ShowTableIcon(int icon, int border) {
  m_imgBorder->SetActive(true);
  m_imgIcon->SetActive(true);
  KeUIUtils::SetTableIconImage(icon, m_imgIcon);
  KeUIUtils::SetTableIconImage(border, m_imgBorder);
}

void KeUISAchieveMissionItem::OnBtnGo() {
  if (m_tableAchieveMissionType) KeUIUtils::GoShortcut(m_tableAchieveMissionType->Shortcut);
}

void KeUISAchieveMissionItem::OnBtnReward() {
  // The kind and its row must both be there. Ids of missions and achievements come from separate
  // tables, so the kind also decides which request is sent.
  if (m_EType == EAchieveMissionType::Mission && m_tableMission) {
    MissionCompleteAsync(m_tableMission->Id);
  } else if (m_EType == EAchieveMissionType::Achieve && m_tableAchieve) {
    AchieveCompleteAsync(m_tableAchieve->Id);
  }
}

Task<> KeUISAchieveMissionItem::AchieveCompleteAsync(int id) {
  // Found before the wait, while the cell is still in its window. Nothing after the wait touches
  // the cell, which by then may be gone or show another goal.
  const auto window = KeUIWindowRef::Around(*GetNode());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, AchieveCompleteReq{.meta_id = id});
  if (result != KTResult::KTR_SUCCESS) co_return;
  AfterClaim(res->change_list, res->achieve_mission_info);
}

Task<> KeUISAchieveMissionItem::MissionCompleteAsync(int id) {
  const auto window = KeUIWindowRef::Around(*GetNode());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, MissionCompleteReq{.meta_id = id});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The points are set before AfterClaim, whose update of the goals draws the window again and
  // should find the new total.
  KeDataManager::Instance().Mission->Point.Set(res->mission_point);
  AfterClaim(res->change_list, res->achieve_mission_info);
}

}  // namespace kest
