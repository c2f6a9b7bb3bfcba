/*
 * Runs the lobby of the guild's explorations, which switches between two views. The main view
 * always comes from a server answer: the screen is cleared, the request is sent, the shared data
 * is updated, and the guides and the cells for the running and the ended exploration are drawn
 * from that data. The list view is drawn from the table and the data already held, without a
 * request. Leaving the list asks the server again, so the main view does not return with old data.
 */
#include "guild/explore/explore_main.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/guild/explore_data.h"
#include "data/guild/guild_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "guild/explore/explore_info.h"
#include "home/rewards/get_reward.h"
#include "net/api_server.h"
#include "protocol/battle_guild/explore.h"
#include "tables/catalogue/guild_rows.h"
#include "ui/window/ui_manager.h"

namespace kest {

KEST_REGISTER(KeUIExploreMain, KeUIWindow) {
  KEST_FIELDS(trExploreRoot, trIngRoot, trEndRoot, m_txGuildPoint, m_btnClose, m_btnListClose, m_goFooter,
              goGuideCreateFull, goGuideCreate, goGuideEnd, m_goEnable, m_goDisableFull, m_goDisable);
  KEST_HANDLERS(OnBtnOpenPicnic, OnBtnOpenBack);
}

void KeUIExploreMain::OnStart() { Options = EUIWindowOption::ExclusiveInLayer; }

void KeUIExploreMain::OnSetupView() {
  // The previous subscription is dropped first, or a second setup would leave two of them writing
  // the same text.
  m_pointSubscription.Dispose();
  m_pointSubscription = Data().Guild->Point.Subscribe(this, [this](int point) {
    if (m_txGuildPoint) m_txGuildPoint->SetText(ToNumberString(point));
  });
  ExploreInfoAsync();
}

void KeUIExploreMain::Refresh() { ExploreInfoAsync(); }

// With the list open, going back returns to the main view and leaves the window open. The result
// is true even when OnBtnOpenBack does nothing because a request is under way.
bool KeUIExploreMain::ProcessSelfBackNavigation() {
  if (!m_bListShown) return false;
  OnBtnOpenBack();
  return true;
}

void KeUIExploreMain::OnBtnOpenPicnic() { UpdateOpenView(); }

void KeUIExploreMain::OnBtnOpenBack() {
  if (KTApiServer::Instance().IsBusy()) return;
  ExploreInfoAsync();
}

Task<> KeUIExploreMain::ExploreInfoAsync() {
  // Cleared before the request, so old cells cannot be pressed while the answer is awaited. If the
  // request fails, the window stays in this empty state, with its close button still showing.
  ClearScreen();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, ExploreInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // What the answer brings is kept even when the lobby has closed meanwhile; only drawing waits for it.
  const auto explore = Data().Explore;
  explore->CompleteId.Set(res->complete_explore_id);
  explore->Ing = res->explore_ing ? MakeRef<KeExploreData>(res->explore_ing) : nullptr;
  explore->End = res->explore_end ? MakeRef<KeExploreData>(res->explore_end) : nullptr;
  // Setting the point also redraws m_txGuildPoint through the subscription made in OnSetupView.
  Data().Guild->Point.Set(res->guild_point);
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  if (changes->HasPlusDelta) KeUIGetReward::ShowGains(changes, context);
  if (!context.IsValid()) co_return;
  UpdateView();
}

void KeUIExploreMain::ClearScreen() {
  m_bListShown = false;
  SetActiveIfAny(m_btnClose, true);
  SetActiveIfAny(m_btnListClose, false);
  SetActiveIfAny(m_goFooter, true);
  for (const auto& node : {goGuideCreateFull, goGuideCreate, goGuideEnd, m_goEnable, m_goDisableFull, m_goDisable}) {
    SetActiveIfAny(node, false);
  }
  for (const auto& root : {trExploreRoot, trIngRoot, trEndRoot}) {
    if (root) KeAssetManager::Instance().PutAssetChild(root);
  }
  // The running cell has just been put away with trIngRoot's children, so the handle to it must
  // not outlive this.
  m_uiIng = nullptr;
}

void KeUIExploreMain::UpdateView() {
  UpdateButtons();
  UpdateIngCell();
  UpdateEndCell();
}

// The guides depend on role and on what exists. With nothing running, staff see a create guide and
// others a disabled one, each in its full form when there is no ended exploration either. With one
// running, m_goEnable shows unless an ended one is there too. goGuideEnd follows the ended one
// alone, so staff with only an ended exploration see goGuideCreate and goGuideEnd together.
void KeUIExploreMain::UpdateButtons() {
  const auto explore = Data().Explore;
  const bool running = explore->Ing != nullptr;
  const bool ended = explore->End != nullptr;
  const bool staff = Data().User->IsGuildStaff();
  SetActiveIfAny(m_goFooter, false);
  SetActiveIfAny(m_btnClose, true);
  SetActiveIfAny(m_btnListClose, false);
  SetActiveIfAny(goGuideCreateFull, !running && staff && !ended);
  SetActiveIfAny(goGuideCreate, !running && staff && ended);
  SetActiveIfAny(m_goDisableFull, !running && !staff && !ended);
  SetActiveIfAny(m_goDisable, !running && !staff && ended);
  SetActiveIfAny(m_goEnable, running && !ended);
  SetActiveIfAny(goGuideEnd, ended);
}

void KeUIExploreMain::UpdateIngCell() {
  if (!trIngRoot) return;
  // Emptied before the null check, so that a cell disappears once its exploration does.
  KeAssetManager::Instance().PutAssetChild(trIngRoot);
  m_uiIng = nullptr;
  const auto ing = Data().Explore->Ing;
  if (!ing) return;
  m_uiIng = KeAssetManager::Instance().GetAsset<KeUISExploreInfo>(EAssetType::UI, KeDefine::UI_EXPLORE_CELL, trIngRoot);
  if (m_uiIng) m_uiIng->Init(ing, RefreshAction());
}

void KeUIExploreMain::UpdateEndCell() {
  if (!trEndRoot) return;
  KeAssetManager::Instance().PutAssetChild(trEndRoot);
  const auto end = Data().Explore->End;
  if (!end) return;
  const auto cell =
      KeAssetManager::Instance().GetAsset<KeUISExploreInfo>(EAssetType::UI, KeDefine::UI_EXPLORE_CELL, trEndRoot);
  if (cell) cell->Init(end, RefreshAction());
}

void KeUIExploreMain::UpdateOpenView() {
  // Puts the main view's cells and guides away as well; m_bListShown has to be set after it,
  // because ClearScreen resets the flag.
  ClearScreen();
  m_bListShown = true;
  SetActiveIfAny(m_goFooter, true);
  SetActiveIfAny(m_btnClose, false);
  SetActiveIfAny(m_btnListClose, true);
  if (!trExploreRoot) return;
  // One step beyond the last completed id is open. With CompleteId at 3, ids up to 4 can be opened
  // and 5 is locked; with 0, only the first is. Locked rows are still drawn, just without a
  // button.
  const int reachable = Data().Explore->CompleteId.Value() + 1;
  for (const auto& row : Tables().Explore()) {
    const auto cell =
        KeAssetManager::Instance().GetAsset<KeUISExploreInfo>(EAssetType::UI, KeDefine::UI_EXPLORE_CELL, trExploreRoot);
    if (cell) cell->Init(row, reachable < row->Id, RefreshAction());
  }
}

}  // namespace kest
