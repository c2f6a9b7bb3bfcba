/*
 * Draws the achievements window from data held by the data manager, so a redraw sends no request.
 * Setup asks the server for the lists, and storing the answer raises the change event that leads
 * through Refresh to InitAchieveMission. Switching tabs and claiming a gauge step end in that same
 * redraw. Gauge spots know their index and group row; a tap on one looks the window up by class
 * and hands it the claim. Claims update the shared data first and the window last, since the
 * window may have closed while the answer was on its way.
 */
#include "missions/goals/achieve_mission_main.h"

#include "assets/asset_manager.h"
#include "character/interaction/char_interact_manager.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/missions/mission_data.h"
#include "data/new_mark_data.h"
#include "data/shop/shop_data.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "home/rewards/get_reward.h"
#include "missions/goals/achieve_mission_item.h"
#include "net/api_server.h"
#include "protocol/shop_event/mission.h"
#include "protocol/shop_event/pass.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextRefresh = 2001891;
constexpr char kRewardPreview[] = "AchieveMission/RwdPreview";

KeMissionData& Missions() { return *KeDataManager::Instance().Mission; }

// A step is claimed once the gauge has passed it, and every step is once the last one is.
bool IsClaimed(int index) { return index + 1 < Missions().GaugeStep || Missions().AllComplete; }

// Adding a day and then dropping the time gives the coming midnight: 23:50 on the 4th becomes
// 00:00 on the 5th.
DateTime NextMidnight() { return KeTime::NowOnBaseTimeZone().AddDays(1).Date(); }

// These are the numbers SortGoals expects. Completion is tested first, because a finished goal
// also meets its target. With a goal of 5, a value of 5 gives 0 (claimable) and 4 gives 1.
int GoalState(bool isComplete, std::int64_t value, std::int64_t goal) {
  if (isComplete) return 2;
  return value >= goal ? 0 : 1;
}

}  // namespace

KEST_REGISTER(KeUISMissionGaugeSpot, KeAssetUI) {
  KEST_FIELDS(m_txGauge, m_trGrades);
  KEST_HANDLERS(OnBtnSpot);
}

void KeUISMissionGaugeSpot::SetGaugeSpot(int index, Ref<KeTableMissionGrpData> group) {
  m_iIndex = index;
  m_tableMissionGroup = std::move(group);
  // Index and group are stored before this test, so a spot beyond the group's steps still knows
  // its place, and OnBtnSpot turns it away by the same test.
  if (!m_tableMissionGroup || !m_tableMissionGroup->MissionPoint.HasIndex(index)) return;

  const int threshold = m_tableMissionGroup->MissionPoint[index];
  const int grade = m_tableMissionGroup->RwdGrade.HasIndex(index) ? m_tableMissionGroup->RwdGrade[index] : 0;
  // GaugeStep counts from 1 while index counts from 0. With GaugeStep at 3, spots 0 and 1 are
  // claimed and spot 2 is the next one due.
  const bool claimed = IsClaimed(index);
  const bool reached = Missions().Point.Value() >= threshold;
  m_txGauge->SetText(ToNumberString(threshold));
  // The pictures are named from "1", so a grade of 0, used when the row has none for this step,
  // hides them all.
  for (int n = 1; n <= m_trGrades->ChildCount(); ++n) {
    const Handle<Node> picture = m_trGrades->Find(std::to_string(n));
    if (!picture) continue;
    picture->SetActive(n == grade);
    if (n != grade) continue;
    picture->Find("Rwded")->SetActive(claimed);
    // The inactive button covers both ends, already claimed and not yet reached; the active one
    // needs the points and no claim.
    picture->Find("Btn_InActive")->SetActive(claimed || !reached);
    picture->Find("Btn_Active")->SetActive(reached && !claimed);
  }
}

void KeUISMissionGaugeSpot::OnBtnSpot() {
  if (!m_tableMissionGroup || !m_tableMissionGroup->MissionPoint.HasIndex(m_iIndex) || IsClaimed(m_iIndex)) return;
  const auto window = KeUIManager::Instance().FindByClass<KeUIAchieveMissionMain>();
  if (!window) return;
  // A reached spot claims, and one still short of its threshold previews its reward. The claim
  // request carries no index, so the one passed here serves the battle points display.
  if (Missions().Point.Value() >= m_tableMissionGroup->MissionPoint[m_iIndex]) {
    window->MissionGaugeCompleteAsync(m_iIndex);
    return;
  }
  const auto& fixes = m_tableMissionGroup->PointRwdFix;
  const auto& passPoints = m_tableMissionGroup->BattlePassPoint;
  KeUIManager::Instance()
      .OpenPopup<KeUIGetReward>(kRewardPreview, window)
      ->InitPreviewReward(fixes.HasIndex(m_iIndex) ? fixes[m_iIndex] : 0,
                          passPoints.HasIndex(m_iIndex) ? passPoints[m_iIndex] : 0);
}

KEST_REGISTER(KeUIAchieveMissionMain, KeUIWindow) {
  KEST_FIELDS(m_ScAchieve, m_ScMission, m_goAchievePage, m_goMissionPage, m_imgAchieveTab, m_imgMissionTab,
              m_goAchieveNew, m_goMissionNew, m_goMissionHelp, m_txRefreshTime, m_slGauge, m_trGaugeSpots,
              m_txMissionPoint);
  KEST_HANDLERS(OnBtnTabAchieve, OnBtnTabMission, OnBtnClose);
}

void KeUIAchieveMissionMain::OnStart() {
  Options = EUIWindowOption::ExclusiveInLayer;
  RefreshOn(KeDataManager::Instance().Events->MissionsChanged);
}

void KeUIAchieveMissionMain::OnEnable() {
  KeUIWindow::OnEnable();
  // The countdown reads refreshTime on its first pass, so it has to be set before the routine
  // starts.
  refreshTime = NextMidnight();
  StartRoutine(RefreshCountDown());
}

void KeUIAchieveMissionMain::OnSetupView() {
  m_ScAchieve->ClearCells();
  m_ScMission->ClearCells();
  KeCharInteractManager::Instance().StopInteraction();
  AchieveMissionInfoAsync();
}

Task<> KeUIAchieveMissionMain::AchieveMissionInfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, AchieveMissionInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The answer always opens on the missions; the data's event draws them.
  if (context.IsValid()) m_EType = EAchieveMissionType::Mission;
  // The tab is chosen before this call because the redraw it triggers reads m_EType. The answer is
  // stored even when the window has gone.
  KeDataManager::Instance().OnAchieveMissionInfo(res);
}

Task<> KeUIAchieveMissionMain::MissionGaugeCompleteAsync(int iIndex) {
  // The spot's row, in case the group changes before the answer.
  const auto group = m_tableMissionGroup;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, MissionGaugeCompleteReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;

  // The reward popup lists what this applied changeset produces, so the changes are applied before
  // it opens. Data updates and popup do not depend on the window; the redraw below does.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  Missions().UpdateGaugeStep(res->mission_gauge_step);
  Missions().UpdateAllStepComplete(res->mission_gauge_complete);
  KeDataManager::Instance().ShopPass->Update(res->pass_info);
  KeDataManager::Instance().NewMark->IsDirty.Set(true);
  const int passPoints = group && group->BattlePassPoint.HasIndex(iIndex) ? group->BattlePassPoint[iIndex] : 0;
  KeUIManager::Instance()
      .OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST)
      ->Init(changes->GenerateRwdItems(true), passPoints, EIconActiveOptions::None);
  if (context.IsValid()) InitAchieveMission();
}

// SetWindow picks the page for the current tab, then that page's list alone is filled. The other
// list waits until its tab is chosen.
void KeUIAchieveMissionMain::InitAchieveMission() {
  SetWindow();
  if (m_EType == EAchieveMissionType::Achieve) {
    SetAchieveList();
  } else {
    SetMissionList();
  }
}

void KeUIAchieveMissionMain::SelectTab(EAchieveMissionType type) {
  if (m_EType == type) return;
  m_EType = type;
  InitAchieveMission();
}

void KeUIAchieveMissionMain::SetWindow() {
  const bool isAchieve = m_EType == EAchieveMissionType::Achieve;
  m_goAchievePage->SetActive(isAchieve);
  m_imgAchieveTab->SetActive(isAchieve);
  m_goMissionPage->SetActive(!isAchieve);
  m_imgMissionTab->SetActive(!isAchieve);
  m_goMissionHelp->SetActive(!isAchieve);
  m_txRefreshTime->SetActive(!isAchieve);
  m_goAchieveNew->SetActive(KeUIUtils::IsNewAchieve());
  m_goMissionNew->SetActive(KeUIUtils::IsNewMission());
  // The gauge belongs to the mission page, so the achievement tab leaves it as it was.
  if (!isAchieve) SetGauge();
}

void KeUIAchieveMissionMain::SetAchieveList() {
  sortedAchieves = KeDataManager::Instance().Achieve->Items;
  if (sortedAchieves.empty()) return m_ScAchieve->ClearCells();
  SortGoals(sortedAchieves, [](const Ref<KeAchieveItemData>& item) {
    const auto row = KeTableManager::Instance().Achievement()[item->Id];
    // Condi holds one target for each step: with targets 10, 50 and 100, Step 1 aims at 50. A
    // missing row or step gives a target out of reach, so the goal sorts as in progress instead of
    // claimable.
    const std::int64_t goal = row && row->Condi.HasIndex(item->Step) ? row->Condi[item->Step] : INT64_MAX;
    return GoalState(item->IsComplete, item->Value, goal);
  });
  // The callback reads the member list whenever a cell is filled, which is why the sorted list is
  // kept on the window and the index is tested again.
  m_ScAchieve->SetItems(sortedAchieves.Count(), [this](int index, Handle<Node> cell) {
    if (const auto row = cell->Get<KeUISAchieveMissionItem>(); row && sortedAchieves.HasIndex(index)) {
      row->SetAchieveData(sortedAchieves[index], EAchieveMissionType::Achieve);
    }
  });
}

void KeUIAchieveMissionMain::SetMissionList() {
  sortedMissions = Missions().Items;
  if (sortedMissions.empty()) return m_ScMission->ClearCells();
  SortGoals(sortedMissions, [](const Ref<KeMissionItemData>& item) {
    const auto row = KeTableManager::Instance().Mission()[item->Id];
    // A mission has a single target, unlike an achievement, and a missing row again counts as out
    // of reach.
    return GoalState(item->IsComplete, item->Value, row ? row->Condi : INT64_MAX);
  });
  m_ScMission->SetItems(sortedMissions.Count(), [this](int index, Handle<Node> cell) {
    if (const auto row = cell->Get<KeUISAchieveMissionItem>(); row && sortedMissions.HasIndex(index)) {
      row->SetMissionData(sortedMissions[index], EAchieveMissionType::Mission);
    }
  });
}

void KeUIAchieveMissionMain::SetGauge() {
  m_tableMissionGroup = KeTableManager::Instance().MissionGrp()[Missions().Group.Value()];
  const int point = Missions().Point.Value();
  m_txMissionPoint->SetText(ToNumberString(point));
  // Without a group row the point total is still shown, while the slider and spots keep their last
  // state.
  if (!m_tableMissionGroup) return;
  // The floor of 1 keeps the slider's range from being empty when the row's maximum is 0.
  m_slGauge->SetMaxValue(static_cast<float>(std::max(m_tableMissionGroup->MaxPoint, 1)));
  m_slGauge->SetValueSilently(static_cast<float>(point));

  const int steps = m_tableMissionGroup->MissionPoint.Count();
  while (m_MissionGaugeSpot.Count() < steps) {
    const Handle<Node> spot =
        KeAssetManager::Instance().GetAsset(EAssetType::UI, KeDefine::UI_ACHIEVEMISSION_GAGUESPOT, m_trGaugeSpots);
    // Leaving the loop on a failed spot matters: the count would not grow, and the loop would
    // never end.
    if (!spot || !spot->Get<KeUISMissionGaugeSpot>()) break;
    m_MissionGaugeSpot.push_back(spot->Get<KeUISMissionGaugeSpot>());
  }
  // A smaller group later leaves spots over; they are hidden rather than dropped.
  for (int i = 0; i < m_MissionGaugeSpot.Count(); ++i) {
    m_MissionGaugeSpot[i]->SetActive(i < steps);
    // Hidden spots are given the new group too, so none keeps thresholds from the previous one.
    m_MissionGaugeSpot[i]->SetGaugeSpot(i, m_tableMissionGroup);
  }
}

Routine KeUIAchieveMissionMain::RefreshCountDown() {
  while (true) {
    const TimeSpan remaining = refreshTime - KeTime::NowOnBaseTimeZone();
    // Once midnight has passed, the target moves to the next one and the count goes on. The
    // routine itself requests no new missions.
    if (remaining < TimeSpan()) refreshTime = NextMidnight();
    m_txRefreshTime->SetText(
        GetString(kTextRefresh, KeUIUtils::ConvertRemainDateTime(refreshTime - KeTime::NowOnBaseTimeZone())));
    co_await Delay(1);
  }
}

}  // namespace kest
