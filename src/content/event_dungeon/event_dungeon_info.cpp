/*
 * Shows event dungeon groups and the ladder of stages inside each, and leads from a stage to the
 * party window. A group cell opens the list window with its group id; the window picks a cell kind
 * by the group's view type and fills one pooled cell per stage. What is cleared and how many tries
 * are used come from the shared event dungeon data, which the cells read again when pressed.
 * Entering a stage writes the chosen group, stage and step into that same data before the party
 * window opens.
 */
#include "assets/asset_manager.h"
#include "content/event_dungeon/event_dungeon_party_setting.h"
#include "content/event_dungeon/event_dungeon_windows.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/content/event_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/rewards/reward_preview.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextTriesOnCell = 2000431;
constexpr int kTextTriesOnList = 2003567;
constexpr int kTextNextDayIn = 2001889;
constexpr int kTextNoTries = 2001433;
constexpr int kTextStageRewards = 2000582;
constexpr int kTextClearFirst = 2004535;
constexpr int kViewNormal = 1;
constexpr int kViewBoss = 2;
constexpr char kNormalCellPath[] = "EventDungeon/EventDungeonNormal_Cell";
constexpr char kBossCellPath[] = "EventDungeon/EventDungeonBoss_Cell";

KeEventDungeonData& Dungeon() { return *KeDataManager::Instance().EventDungeon; }

// The daily limit less the tries already used: a limit of 3 with 1 used gives 2.
int TriesLeft(const KeTableEventDungeonGrpData& group) {
  return group.DailyUseMax - Dungeon().GetCurrentTrialCount(group.Id);
}

// Adds a day and then cuts off the time, so 14:30 on the 5th gives 00:00 on the 6th. At exactly
// midnight it gives the following one, so the result lies ahead of the moment it was asked for.
// The day is that of the base time zone, not of the device.
DateTime NextMidnight() { return KeTime::NowOnBaseTimeZone().AddDays(1).Date(); }

}  // namespace

KEST_REGISTER(KeUIEventDungeonGrpCell, KeAssetUI) {
  KEST_FIELDS(m_imgBG, m_trTitleB, m_trTitleY, m_txCount);
  KEST_HANDLERS(OnBtnClick);
}

// The group row must not be null, as it is read at once.
void KeUIEventDungeonGrpCell::Init(Ref<KeTableEventDungeonGrpData> grpData) {
  m_tableGrpData = std::move(grpData);
  m_iDungeonGrpId = m_tableGrpData->Id;
  // Named by its group, so that a cell can be found among the pooled ones.
  GetNode()->SetName("Group" + std::to_string(m_iDungeonGrpId));
  const bool normal = m_tableGrpData->ViewType == kViewNormal;
  m_trTitleB->SetActive(normal);
  m_trTitleY->SetActive(m_tableGrpData->ViewType == kViewBoss);
  m_txCount->SetText(GetString(kTextTriesOnCell, TriesLeft(*m_tableGrpData), m_tableGrpData->DailyUseMax));
  KeUIUtils::SetImage(m_tableGrpData->ButtonBG, m_imgBG);
  // Inactive nodes are searched too: a group of neither view type has both titles hidden, and its
  // name then goes unseen into the Y title.
  m_txCurrent = (normal ? m_trTitleB : m_trTitleY)->GetInChildren<Text>(Include::Inactive);
  if (m_txCurrent) m_txCurrent->SetText(GetString(m_tableGrpData->Name));
}

void KeUIEventDungeonGrpCell::OnBtnClick() {
  const auto info = KeUIManager::Instance().OpenBody<KeUIEventDungeonInfo>(KeUIEventDungeonInfo::kPath);
  if (info) info->Init(m_iDungeonGrpId);
}

KEST_REGISTER(KeUIEventDungeonInfo, KeUIWindow) {
  KEST_FIELDS(m_txTitle, m_txCount, m_txTime, m_scrollWindow, m_trItemParentNormal, m_trItemParentBoss);
}

void KeUIEventDungeonInfo::OnStart() {
  Options = EUIWindowOption::ExclusiveInLayer;
  // Ties the window to the event dungeon data, so that the tries and clear marks can follow a
  // change while the list is open.
  RefreshOn(KeDataManager::Instance().Events->EventDungeonChanged);
}

// The parent and the cell path are settled before Refresh, which needs both. An id without a table
// row leaves the view at 0 and the parent null, so the list ends up empty.
void KeUIEventDungeonInfo::Init(int iGrpId) {
  m_iDungeonGrpId = iGrpId;
  m_tableData = KeTableManager::Instance().EventDungeonGrp()[iGrpId];
  const int view = m_tableData ? m_tableData->ViewType : 0;
  // A ladder of an unknown kind lists nothing.
  m_trCurItemParent = view == kViewNormal ? m_trItemParentNormal : view == kViewBoss ? m_trItemParentBoss : nullptr;
  m_cellPath = view == kViewNormal ? kNormalCellPath : view == kViewBoss ? kBossCellPath : "";
  Refresh();
}

void KeUIEventDungeonInfo::Refresh() {
  auto& assets = KeAssetManager::Instance();
  // Both parents are emptied, and before the check for a missing row, because the window may have
  // shown a group of the other kind before. Otherwise its cells would stay beside or instead of
  // the new ones.
  assets.PutAssetChild(m_trItemParentNormal);
  assets.PutAssetChild(m_trItemParentBoss);
  if (!m_tableData) return;
  m_txTitle->SetText(GetString(m_tableData->Name));
  m_txCount->SetText(GetString(kTextTriesOnList, TriesLeft(*m_tableData), m_tableData->DailyUseMax));
  m_trItemParentNormal->SetActive(m_tableData->ViewType == kViewNormal);
  m_trItemParentBoss->SetActive(m_tableData->ViewType == kViewBoss);
  if (!m_trCurItemParent) return;
  // The stage table holds the stages of every group, so the others are skipped; cells are made in
  // table order, not sorted by step.
  for (const auto& stage : KeTableManager::Instance().EventDungeonStage()) {
    if (stage->EventDungeonGrp != m_iDungeonGrpId) continue;
    if (const auto cell = assets.GetAsset<KeUIEventDungeonInfoCell>(EAssetType::UI, m_cellPath, m_trCurItemParent))
      cell->Init(stage);
  }
}

void KeUIEventDungeonInfo::OnEnable() {
  KeUIWindow::OnEnable();
  // Set before the routine starts, as the routine compares it with the present time on its first
  // pass.
  ticketTime = NextMidnight();
  StartRoutine(UpdateTicketTime());
}

Routine KeUIEventDungeonInfo::UpdateTicketTime() {
  while (true) {
    // The target stays fixed through the day and moves only once it has passed: with 00:00 on the
    // 6th as target, the first tick after that moment sets it to 00:00 on the 7th, and the
    // countdown does not go below zero.
    if (ticketTime < KeTime::NowOnBaseTimeZone()) ticketTime = NextMidnight();
    m_txTime->SetText(
        GetString(kTextNextDayIn, KeUIUtils::ConvertRemainDateTime(ticketTime - KeTime::NowOnBaseTimeZone())));
    co_await Delay(1);
  }
}

KEST_REGISTER(KeUIEventDungeonInfoCell, KeAssetUI) {
  KEST_FIELDS(m_goClear, m_goLock, m_goEnter, m_goEnterLocked, m_txName);
  KEST_HANDLERS(OnBtnEnterEventDungeon, OnBtnEventDungeonReward);
}

// Compares the stage's step with the group's highest cleared step. With 2 cleared, steps 1 and 2
// are marked clear, step 3 is open and step 4 onwards is locked; with 0 cleared, only step 1 is
// open. A cleared stage keeps its enter button, so it can be entered again.
void KeUIEventDungeonInfoCell::ShowStage(Ref<KeTableEventDungeonStageData> stage) {
  m_stageData = std::move(stage);
  // Named by its step, so that a cell can be found among the pooled ones.
  GetNode()->SetName("Step" + std::to_string(m_stageData->Step));
  m_txName->SetText(GetString(m_stageData->StageName));
  const int cleared = Dungeon().GetStateByGrpId(m_stageData->EventDungeonGrp);
  isClear = m_stageData->Step <= cleared;
  m_goClear->SetActive(isClear);
  const bool locked = m_stageData->Step > cleared + 1;
  m_goLock->SetActive(locked);
  m_goEnter->SetActive(!locked);
  m_goEnterLocked->SetActive(locked);
}

void KeUIEventDungeonInfoCell::OnBtnEventDungeonReward() {
  // A stage whose reward group is not in the table opens no preview.
  const auto rewards = KeTableManager::Instance().RewardGroup()[m_stageData->RwdGrp];
  if (!rewards) return;
  auto& ui = KeUIManager::Instance();
  const auto preview =
      ui.OpenPopup<KeUIRewardPreview>(KeDefine::UI_REWARD_PREVIEW, ui.WindowOf<KeUIEventDungeonInfo>());
  preview->InitRwd(rewards, false);
  preview->SetDescText(GetString(kTextStageRewards));
}

// The stage before a locked one is named, as that is what opens it; the server refuses a stage out of order too.
bool KeUIEventDungeonInfoCell::SaidLocked() const {
  // Read afresh instead of relying on the lock drawn by ShowStage, so the answer fits the data at
  // the moment of the press.
  const int cleared = Dungeon().GetStateByGrpId(m_stageData->EventDungeonGrp);
  if (m_stageData->Step <= cleared + 1) return false;
  const int group = m_stageData->EventDungeonGrp;
  // This is the step right below, not the next one the player can clear: with 1 cleared, pressing
  // step 4 names step 3. If that step has no row, its number stands in for the name.
  const int step = m_stageData->Step - 1;
  const auto before = KeTableManager::Instance().EventDungeonStage().Find(
      [&](const auto& row) { return row->EventDungeonGrp == group && row->Step == step; });
  KeUIUtils::DrawLineMsg(GetString(kTextClearFirst, before ? GetString(before->StageName) : std::to_string(step)));
  return true;
}

// The lock is checked before the tries, so a locked stage gives the line about the earlier stage
// even on a day with no tries left.
void KeUIEventDungeonInfoCell::Enter() {
  if (SaidLocked()) return;
  const auto group = KeTableManager::Instance().EventDungeonGrp()[m_stageData->EventDungeonGrp];
  // A missing group row is treated like a spent limit. The limit is reached when the used tries
  // equal it: with a maximum of 3, the third used try closes the stage.
  if (!group || Dungeon().GetCurrentTrialCount(group->Id) >= group->DailyUseMax) {
    return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextNoTries), EMessageBox::Ok);
  }
  // Written only after both checks have passed, so a refused press leaves the former choice in
  // place, and written before the party window opens, so that the choice is already there for it.
  Dungeon().SetCurrentGrpId(m_stageData->EventDungeonGrp);
  Dungeon().SetCurrenStagetId(m_stageData->Id);
  Dungeon().SetCurrentStep(m_stageData->Step);
  auto& ui = KeUIManager::Instance();
  const auto party = ui.OpenBody<KeUIEventDungeonPartySetting>(KeUIEventDungeonPartySetting::kPath,
                                                               ui.WindowOf<KeUIEventDungeonInfo>());
  if (party) party->Init(isBoss);
}

KEST_REGISTER(KeUIEventDungeonNormalCell, KeUIEventDungeonInfoCell) { KEST_FIELDS(m_imgBG); }

void KeUIEventDungeonNormalCell::Init(Ref<KeTableEventDungeonStageData> stage) {
  // Enter passes this flag on to the party window, which is how the two kinds of cell differ once
  // a stage is entered.
  isBoss = false;
  ShowStage(std::move(stage));
  // A stage without a background of its own leaves the cell's image untouched.
  if (!m_stageData->StageBg.empty()) KeUIUtils::SetImage(m_stageData->StageBg, m_imgBG);
}

KEST_REGISTER(KeUIEventDungeonBossCell, KeUIEventDungeonInfoCell) {
  KEST_FIELDS(m_txLevel, m_txBattlePoint, m_imgReward);
}

void KeUIEventDungeonBossCell::Init(Ref<KeTableEventDungeonStageData> stage) {
  isBoss = true;
  // Has to come before the lines below, as it stores the stage they read.
  ShowStage(std::move(stage));
  m_txBattlePoint->SetText(ToNumberString(m_stageData->NeedAtt));
  m_txLevel->SetText(KeTableManager::Instance().EventDungeonStage().GetStageLv(m_stageData->Step));
  KeUIUtils::SetTableItemImage(m_stageData->RwdType, m_stageData->RwdPar, m_imgReward);
}

}  // namespace kest
