/*
 * Shows what a finished part-time job brought, the level-up that may follow, and a preview of the
 * rewards at the levels of a location. SetReward fills the reward window and keeps the old and new
 * level; closing that window gives the icons back and opens the level-up popup if the two differ.
 * The preview gets its job through Init, then builds one item per table row of that location. An
 * item follows its reward group ids down to single reward elements and draws an icon for them.
 */
#include "home/alba/alba_reward.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/content/alba_data.h"
#include "data/data_manager.h"
#include "engine/async/wait.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/alba/alba_main.h"
#include "home/alba/alba_work.h"
#include "protocol/character_item/alba.h"
#include "protocol/core/item.h"
#include "tables/catalogue/content_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/items.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextTitle = 2001371;
constexpr int kTextGreatTitle = 2001372;
constexpr int kTextDesc = 2001373;
constexpr int kTextGreatDesc = 2001374;
constexpr int kTextLevelUp = 2001376;
constexpr int kTextRewardLevel = 2000522;
// Longer than the gap between the two presses of a double tap.
constexpr double kDoubleTapSeconds = 0.35;

// Shared by the fixed and random paths of the preview. An id without a row in the element table
// draws nothing, and the amount shown is the element's ValMin.
void Icon(Handle<Node> root, int elementId) {
  const auto element = KeTableManager::Instance().RewardElement()[elementId];
  if (!element) return;
  KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMin, root, EItemIconOptions::StyleSubInfoRed);
}

}  // namespace

KEST_REGISTER(KeUIAlbaReward, KeUIWindow) {
  KEST_FIELDS(m_txRewardTitle, m_txRewardDesc, m_trItemRoot);
  KEST_HANDLERS(OnBtnClose);
}

void KeUIAlbaReward::OnStart() {
  KeUIWindow::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
  // OnBtnClose only calls Close(), so giving back the icons and opening the level-up both depend
  // on this subscription.
  OnCloseAsObservable().Subscribe(this, [this] { OnClosed(); });
}

void KeUIAlbaReward::OnSetupView() { StartRoutine(TakePressesAfterADoubleTap()); }

// The window is visible at once but takes no presses for the first 0.35 seconds. The canvas group
// is created if the node has none, and it must be switched on again here or the close button would
// stay dead.
Routine KeUIAlbaReward::TakePressesAfterADoubleTap() {
  const Handle<CanvasGroup> presses = GetNode()->GetOrAdd<CanvasGroup>();
  presses->interactable = false;
  co_await Delay(kDoubleTapSeconds);
  presses->interactable = true;
}

void KeUIAlbaReward::SetReward(List<Ref<RwdItemProto>> reward, bool bIsGreat, int oldLevel, int newLevel) {
  // Kept for OnClosed, which compares them: 3 and 4 lead to the level-up popup, 4 and 4 to none.
  oldLv = oldLevel;
  newLv = newLevel;
  m_txRewardTitle->SetText(GetString(bIsGreat ? kTextGreatTitle : kTextTitle));
  m_txRewardDesc->SetText(GetString(bIsGreat ? kTextGreatDesc : kTextDesc));
  for (const auto& item : reward) {
    if (!item) continue;
    const auto icon = KeUIUtils::CreateItemIcon(item->rwd_type, item->meta_id, item->count, m_trItemRoot,
                                                EItemIconOptions::StyleSubInfoRed);
    // Only icons that carry a KeAssetUI are remembered, because OnClosed returns them through
    // PutAsset.
    if (const Handle<KeAssetUI> asset = icon ? icon->Get<KeAssetUI>() : nullptr) rewardIcons.push_back(asset);
  }
}

void KeUIAlbaReward::OnClosed() {
  // Each icon goes back through its own asset, which clears what it showed.
  for (const auto& icon : rewardIcons) {
    if (icon) icon->PutAsset();
  }
  // The handles are dropped with the icons, so a later close can't put the same icon back twice.
  rewardIcons.clear();
  auto& ui = KeUIManager::Instance();
  if (oldLv != newLv) {
    if (const auto popup = ui.OpenPopup<KeUIAlbaLevelUp>(KeDefine::UI_ALBA_LEVELUP))
      popup->SetAlbaLevelUp(oldLv, newLv);
  }
}

KEST_REGISTER(KeUIAlbaLevelUp, KeUIWindow) {
  KEST_FIELDS(m_txLv);
  KEST_HANDLERS(OnBtnClose);
}

void KeUIAlbaLevelUp::OnStart() {
  KeUIWindow::OnStart();
  OnCloseAsObservable().Subscribe(this, [this] { OnClosed(); });
}

void KeUIAlbaLevelUp::SetAlbaLevelUp(int iOldLv, int iLv) {
  m_txLv->SetText(GetString(kTextLevelUp, ToNumberString(iOldLv), ToNumberString(iLv)));
}

// Paired with OnClosed: a playing tutorial is hidden while this popup is up and shown again
// afterwards.
void KeUIAlbaLevelUp::OnSetupView() {
  if (KeTutorialManager::Instance().IsPlaying()) KeTutorialManager::Instance().SetVisibility(false);
}

void KeUIAlbaLevelUp::OnClosed() {
  if (KeTutorialManager::Instance().IsPlaying()) KeTutorialManager::Instance().SetVisibility(true);
}

KEST_REGISTER(KeUIAlbaRewardPrev, KeUIWindow) {
  KEST_FIELDS(m_trRoot);
  KEST_HANDLERS(OnBtnClose);
}

// OnSetupView reads the record stored here and leaves the window empty without one, so Init has to
// come before it. Returning the window lets the call be chained.
Handle<KeUIAlbaRewardPrev> KeUIAlbaRewardPrev::Init(Ref<AlbaProto> albaData, Ref<KeTableAlbaData> tableAlba) {
  m_AlbaData = std::move(albaData);
  m_TableAlba = std::move(tableAlba);
  return this;
}

void KeUIAlbaRewardPrev::OnStart() {
  KeUIWindow::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
}

void KeUIAlbaRewardPrev::OnSetupView() {
  if (!m_AlbaData) return;
  const int location = m_AlbaData->location;
  m_ListTableAlba =
      KeTableManager::Instance().Alba().FindAll([&](const auto& row) { return row->Location == location; });
  // The old rows go back first; otherwise a second setup would list the levels twice.
  KeAssetManager::Instance().PutAssetChild(m_trRoot);
  for (const auto& row : m_ListTableAlba) {
    const auto item = KeAssetManager::Instance().GetAsset<KeUISAlbaRewardPrevItem>(
        EAssetType::UI, KeDefine::UI_ALBA_REWARD_PREV_ITEM, m_trRoot);
    if (item) item->SetRewardPrev(row, m_AlbaData->location_lv);
  }
}

KEST_REGISTER(KeUISAlbaRewardPrevItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_txLv, m_trRwdRoot, m_trGreatRwdRoot, m_goHighLight);
}

void KeUISAlbaRewardPrevItem::SetRewardPrev(Ref<KeTableAlbaData> tableAlba, int iLv) {
  if (!tableAlba) return;
  m_txName->SetText(GetString(tableAlba->Name));
  m_txLv->SetText(GetString(kTextRewardLevel, tableAlba->LocationLv));
  SetRwd(tableAlba->Rwd);
  SetGreatRwd(tableAlba->Great_Rwd);
  m_goHighLight->SetActive(iLv == tableAlba->LocationLv);
}

// Every item that the group can give, at its smallest count.
void KeUISAlbaRewardPrevItem::SetGroup(Handle<Node> root, int group) {
  // Emptied once here, because the two calls below both add to the same root and clear nothing
  // themselves.
  KeAssetManager::Instance().PutAssetChild(root);
  SetRwdFix(root, group);
  SetRwdRnd(root, group);
}

// Goes from the group to its fixed rewards and from those to their elements. A missing row at
// either step is passed over, so the rest still shows.
void KeUISAlbaRewardPrevItem::SetRwdFix(Handle<Node> root, int group) {
  const auto& tables = KeTableManager::Instance();
  const auto row = tables.RewardGroup()[group];
  if (!row) return;
  for (const int fixId : row->RwdFix) {
    if (const auto fix = tables.RewardFix()[fixId]) {
      for (const int element : fix->Rwd) Icon(root, element);
    }
  }
}

// Nothing is drawn by lot here: the whole content of a random pool is listed, as a preview of what
// could come.
void KeUISAlbaRewardPrevItem::SetRwdRnd(Handle<Node> root, int group) {
  const auto& tables = KeTableManager::Instance();
  const auto row = tables.RewardGroup()[group];
  if (!row) return;
  for (const int rndId : row->Rwd) {
    if (const auto pool = tables.RewardRnd()[rndId]) {
      for (const int element : pool->Rwd) Icon(root, element);
    }
  }
}

}  // namespace kest
