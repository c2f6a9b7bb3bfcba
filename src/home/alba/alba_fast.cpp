/*
 * Offers the ways to speed up one running job, sends the chosen one to the server and applies the
 * answer. The window fills one advertisement cell and a cell for each ticket row, and all of them
 * get the window's job record. A click in a cell sends a request; HandleSpeedUp then updates the
 * job and item data, and either refreshes the window with the shortened job or closes it with the
 * work window and shows the reward. A countdown in the window collects the job when its time runs
 * out. Cells and windows may be gone when an answer arrives, so they are checked or looked up
 * again after the wait.
 */
#include "home/alba/alba_fast.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/content/alba_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/base/sort.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "home/alba/alba_main.h"
#include "home/alba/alba_reward.h"
#include "home/alba/alba_work.h"
#include "home/alba/job_answer.h"
#include "items/icons/icon_stacks.h"
#include "net/api_server.h"
#include "protocol/character_item/alba.h"
#include "shop/currency/shop_main.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/platform/ad_manager.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextAdvert = 2003172;
constexpr int kTextNoTicket = 2000269;
constexpr int kTextShortened = 2001559;
constexpr int kTextAdvertUnfinished = 2002321;
constexpr int kTextUntilNextAdvert = 2000731;
constexpr int kTextAdverts = 2000141;
constexpr char kAdCellName[] = "AD_FastTicketItem";

KeAlbaData& Jobs() { return *KeDataManager::Instance().AlbaData; }

const KeTableGameConstData& Constants() { return *KeTableManager::Instance().GameConstant(); }

// The "Disabled" child is optional; where a button has one, it is shown exactly while the button
// cannot be pressed.
void SetAdButton(Handle<Button> button, bool enable) {
  button->SetInteractable(enable);
  if (const auto disabled = button->GetNode()->Find("Disabled")) disabled->SetActive(!enable);
}

// A speed-up either shortened the job, or ended it and paid.
template <class Response>
void HandleSpeedUp(const Response& res, int location, Ref<KeTableItemMatData> ticket) {
  const KeAlbaCollected collected = ApplyJobAnswer(res, location);
  const auto changes = KeUserDataChangeset::New(res.item_change_list)->Apply();
  // Reward items tell an ended job from a shortened one: when the applied changes yield none, the
  // job is still running and the windows stay open.
  const bool ended = !changes->GenerateRwdItems(true).empty();
  auto& ui = KeUIManager::Instance();
  const auto fastWindow = ui.FindByClass<KeUIAlbaFast>();
  // A copy of the callback, not a reference to it, because the window that holds it may be closed
  // below before the call at the end. It is empty when there is no window or no callback was set.
  const auto spedUp = fastWindow ? fastWindow->OnSpedUp() : nullptr;
  if (!ended) {
    if (ticket && !ticket->Param.empty()) KeUIUtils::DrawLineMsg(GetString(kTextShortened, ticket->Param[0]));
    if (const auto fast = ui.FindByClass<KeUIAlbaFast>()) {
      // The countdown reads the record anew at each tick, so handing over the new one moves its
      // end time without a restart. Refresh then refills the cells with that record and the ticket
      // counts left.
      fast->Init(collected.record, nullptr);
      fast->Refresh();
    }
  } else if (ticket) {
    ui.CloseIfOpen<KeUIAlbaFast>();
    ui.CloseIfOpen<KeUIAlbaWork>();
  } else {
    ui.CloseIfOpen<KeUIAlbaWork>();
    ui.CloseIfOpen<KeUIAlbaFast>();
  }
  if (ended) KeUISAlbaFastTicketItem::GetReward(changes, collected.isGreat, collected.oldLv, collected.newLv);
  if (spedUp) spedUp(collected.record);
}

}  // namespace

KEST_REGISTER(KeUISAlbaFastTicketItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_trIconRoot, m_btnUse, m_btnAD, m_txADRefresh, m_goAdIcon, m_goADType);
  KEST_HANDLERS(OnClickUsedItem, OnClickShowAD);
}

// Called again on the same cell at every refresh, so it must set everything that depends on the
// job or the ticket. For the advertisement cell, tableItem only supplies the icon.
void KeUISAlbaFastTicketItem::InitAlbaFast(Ref<AlbaProto> alabData, Ref<KeTableItemMatData> tableItem, bool isAD) {
  if (isAD) GetNode()->SetName(kAdCellName);
  m_isAD = isAD;
  m_tableItemMat = std::move(tableItem);
  m_AlbaData = std::move(alabData);
  m_txName->SetText(isAD ? GetString(kTextAdvert, Constants().AlbaAdReduceMinute)
                         : (m_tableItemMat ? GetString(m_tableItemMat->Name) : ""));
  SetMatIcon();
}

void KeUISAlbaFastTicketItem::SetMatIcon() {
  if (!m_uiItemIcon) {
    m_uiItemIcon =
        KeAssetManager::Instance().GetAsset<KeUISIconItemMat>(EAssetType::UI, KeDefine::ITEM_ICON_MAT, m_trIconRoot);
  }
  m_adTimer.Stop();
  // -1 means that there is no count to show, for the advertisement cell or a missing ticket row; 0
  // means a known ticket of which the player has none.
  m_iMatCount = m_isAD || !m_tableItemMat ? -1 : KeDataManager::Instance().Material->GetCount(m_tableItemMat->Id);
  if (m_uiItemIcon && m_tableItemMat) {
    m_uiItemIcon->SetItemMat(m_tableItemMat, m_iMatCount, false);
    m_uiItemIcon->SetSubInfoActive(false);
  }
  m_goAdIcon->SetActive(m_isAD);
  m_goADType->SetActive(m_isAD);
  m_btnUse->SetActive(!m_isAD);
  m_btnAD->SetActive(m_isAD);
  if (m_isAD) {
    // Stays off until UpdateRemains has decided between the free advertisements and the waiting
    // time.
    SetAdButton(m_btnAD, false);
    return UpdateRemains();
  }
  m_btnUse->SetInteractable(m_iMatCount > 0);
  m_txADRefresh->SetText("");
}

void KeUISAlbaFastTicketItem::OnClickUsedItem() {
  if (!m_AlbaData || !m_tableItemMat) return;
  if (m_iMatCount == 0) return KeUIUtils::DrawLineMsg(GetString(kTextNoTicket));
  ReduceByTicketAsync(this, m_AlbaData->location, m_tableItemMat);
}

// Static, with its arguments by value: the cell may be destroyed during the wait, while the
// location and ticket are still needed to apply the answer.
Task<> KeUISAlbaFastTicketItem::ReduceByTicketAsync(Handle<KeUISAlbaFastTicketItem> cell, int location,
                                                    Ref<KeTableItemMatData> ticket) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(cell ? KeUIWindowRef::Around(*cell->GetNode()) : KeUIWindowRef(),
                                            AlbaReduceOrEndReq{.item_mat_id = ticket->Id, .location = location});
  if (result != KTResult::KTR_SUCCESS) co_return;
  HandleSpeedUp(*res, location, ticket);
}

void KeUISAlbaFastTicketItem::OnClickShowAD() {
  if (!m_AlbaData) return;
  const int location = m_AlbaData->location;
  // The location is copied now because the record in the cell can be replaced while the
  // advertisement plays. Only a finished advertisement leads to a request.
  KeAdManager::Instance().Show(Guarded([this, location](EAdResult result) {
    if (result != EAdResult::Finished) return KeUIUtils::DrawLineMsg(GetString(kTextAdvertUnfinished));
    ReduceByAdAsync(this, location);
  }));
}

Task<> KeUISAlbaFastTicketItem::ReduceByAdAsync(Handle<KeUISAlbaFastTicketItem> cell, int location) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      cell ? KeUIWindowRef::Around(*cell->GetNode()) : KeUIWindowRef(), AlbaReduceOrEndByAdReq{.location = location});
  if (result != KTResult::KTR_SUCCESS) co_return;
  HandleSpeedUp(*res, location, nullptr);
  // An ended job has closed its windows, so the button is brought up to date only if the cell
  // still exists and the job still runs.
  if (context.IsValid() && cell && Jobs().AlbaStatus(location) == EAlbaStatus::Work) cell->UpdateRemains();
}

void KeUISAlbaFastTicketItem::UpdateRemains() {
  // Below the limit the button is free at once; at the limit the timer counts down to the next
  // allowed advertisement.
  if (KeDataManager::Instance().User->AlbaAdWatchCount < Constants().AlbaAdMaxCount) return SetAdBtnEnable(true);
  m_adTimer.Stop();
  m_adTimer = StartRoutine(CoAdTimer());
}

Routine KeUISAlbaFastTicketItem::CoAdTimer() {
  while (true) {
    const auto user = KeDataManager::Instance().User;
    // The wait runs from the last advertisement. With a delay of 30 minutes and the last one at
    // 12:00, the button opens just after 12:30.
    const DateTime deadline = user->AlbaLastAdAt.Value().AddMinutes(Constants().AlbaAdDelayMinute);
    if (deadline < KeTime::NowOnServerTimeZone()) {
      // The count must be cleared before the button is enabled, since SetAdBtnEnable works out the
      // remaining number from it.
      user->SetAlbaAdWatchCount(0);
      SetAdBtnEnable(true);
      co_return;
    }
    SetAdBtnEnable(false, KeUIUtils::ConvertRemainDateTime(deadline) + GetString(kTextUntilNextAdvert));
    co_await Delay(1);
  }
}

void KeUISAlbaFastTicketItem::SetAdBtnEnable(bool enable, std::string remainTime) {
  const int most = Constants().AlbaAdMaxCount;
  // With a limit of 5 and 2 watched, the text is given 3 and 5. The remainTime argument is used
  // only while the button is disabled.
  m_txADRefresh->SetText(enable ? GetString(kTextAdverts, most - KeDataManager::Instance().User->AlbaAdWatchCount, most)
                                : remainTime);
  SetAdButton(m_btnAD, enable);
}

void KeUISAlbaFastTicketItem::GetReward(Ref<KeUserDataChangeset> changeset, bool bIsGreat, int oldLv, int newLv) {
  if (const auto popup = KeUIManager::Instance().OpenPopup<KeUIAlbaReward>(KeDefine::UI_ALBA_REWARD)) {
    popup->SetReward(changeset->GenerateRwdItems(true), bIsGreat, oldLv, newLv);
  }
}

KEST_REGISTER(KeUIAlbaFast, KeUIWindow) {
  KEST_FIELDS(m_txTimer, m_trItemRoot);
  KEST_HANDLERS(OnBtnPvpPointShop, OnBtnClose);
}

Handle<KeUIAlbaFast> KeUIAlbaFast::Init(Ref<AlbaProto> albaData, Ref<KeTableAlbaData> tableAlba) {
  m_AlbaData = std::move(albaData);
  m_TableAlba = std::move(tableAlba);
  return this;
}

void KeUIAlbaFast::OnStart() {
  KeUIWindow::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
  tableFastAlbaItems = KeTableManager::Instance().ItemMat().FindAll(
      [](const auto& row) { return row->Type == ItemMatType::ALBA_TICKET; });
}

void KeUIAlbaFast::OnSetupView() {
  if (const auto win = GetNode()->Find("Win")) KeTutorialManager::Instance().SetAniWin(win);
  m_txTimer->SetText("");
  m_countDown.Stop();
  // The old countdown is stopped first, so that a second setup does not leave two of them running
  // and both collecting the job.
  m_countDown = StartRoutine(CoCountDown());
  SetItemAlbaFast();
}

void KeUIAlbaFast::SetItemAlbaFast() {
  StableSortBy(tableFastAlbaItems, [](const auto& row) { return row->Id; });
  // The advertisement cell borrows the icon of the ticket with the lowest id; without tickets it
  // gets no row.
  const auto first = tableFastAlbaItems.empty() ? nullptr : tableFastAlbaItems.front();
  auto& assets = KeAssetManager::Instance();
  if (!uiFastAlbaAdItem) {
    uiFastAlbaAdItem =
        assets.GetAsset<KeUISAlbaFastTicketItem>(EAssetType::UI, KeDefine::UI_ALBA_FAST_TICKET_ITEM, m_trItemRoot);
  }
  if (uiFastAlbaAdItem) uiFastAlbaAdItem->InitAlbaFast(m_AlbaData, first, true);
  for (int k = 0; k < tableFastAlbaItems.Count(); ++k) {
    // Cells are kept and refilled on later calls, and new ones are made only when the list is
    // short. If one cannot be made, the rest are left out, because index k would have no cell.
    if (k >= uiFastAlbaItems.Count()) {
      const auto cell =
          assets.GetAsset<KeUISAlbaFastTicketItem>(EAssetType::UI, KeDefine::UI_ALBA_FAST_TICKET_ITEM, m_trItemRoot);
      if (!cell) return;
      uiFastAlbaItems.push_back(cell);
    }
    uiFastAlbaItems[k]->InitAlbaFast(m_AlbaData, tableFastAlbaItems[k], false);
  }
}

Routine KeUIAlbaFast::CoCountDown() {
  while (m_AlbaData) {
    const TimeSpan remaining = KeTime::RemainingUntil(m_AlbaData->alba_end_at);
    if (remaining.TotalSeconds() <= 0) {
      // The routine ends right after this call, so one countdown asks for collection once.
      OnAlbaEnd();
      co_return;
    }
    m_txTimer->SetText(KeUIUtils::ConvertColonRemainDateTime(remaining));
    co_await Delay(1);
  }
}

Task<> KeUIAlbaFast::OnAlbaEnd() {
  if (!m_AlbaData) co_return;
  const int location = m_AlbaData->location;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, AlbaEndReq{.location_list = {location}});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const KeAlbaCollected collected = ApplyJobAnswer(*res, location);
  // The job data is updated whether or not this window is still there; only closing it needs the
  // check. From here on no member is used, so the reward can be shown after the window has gone.
  if (context.IsValid()) Close();
  KeUIManager::Instance().CloseIfOpen<KeUIAlbaWork>();
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  KeUISAlbaFastTicketItem::GetReward(changes, collected.isGreat, collected.oldLv, collected.newLv);
}

void KeUIAlbaFast::OnBtnPvpPointShop() {
  const auto shop = KeUIManager::Instance().OpenBody<KeUIShopMain>(KeDefine::UI_SHOP_MAIN);
  if (shop) shop->Init(EShopType::PVP, 0);
}

}  // namespace kest
