/*
 * Drives the VIP benefits window, where one of three sections shows at a time: a fund paid out by
 * player level, a shop whose goods turn over, and a purchase of VIP experience limited per day.
 * KeUIBenefitsMain picks the section and tells it to draw itself from the shared player data and
 * the tables. Purchases and claims share a pattern: send a request in the window's name, apply the
 * changes that come back, then redraw. The fund and the experience section redraw through the
 * window manager, while the goods shop keeps its own list and rebuilds its cells from it.
 */
#include "shop/vip/benefits_main.h"

#include "assets/asset_manager.h"
#include "character/interaction/char_interact_manager.h"
#include "core/define/asset_paths.h"
#include "core/define/preference_keys.h"
#include "core/player_prefs.h"
#include "core/states/game_state_manager.h"
#include "core/time/time.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/new_mark_data.h"
#include "data/record_lists.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/io/preferences.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "home/rewards/get_reward.h"
#include "items/icons/icon_counters.h"
#include "items/icons/icon_stacks.h"
#include "net/api_server.h"
#include "protocol/shop_event/shop_refresh.h"
#include "protocol/shop_event/vip.h"
#include "shop/currency/refresh_times.h"
#include "shop/currency/shop_item.h"
#include "shop/currency/shop_main.h"
#include "shop/paid/shop_pay_main.h"
#include "shop/vip/vip.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextStepLevel = 2000508;
constexpr int kTextClaimInOrder = 2000504;
constexpr int kTextAskFund = 2000510;
constexpr int kTextFundBought = 2000511;
constexpr int kTextNeedsVipLevel = 2002276;
constexpr int kTextBoxVipExp = 2002207;
constexpr int kTextLeftToday = 2002312;
constexpr int kTextBuysADay = 2002310;
constexpr int kTextTitleBuys = 2002272;
constexpr int kTextAskVipExp = 2002273;
constexpr int kTextGoodsTurned = 2000384;
constexpr int kTextRenewLater = 2003484;
constexpr int kTextAskRenew = 2002270;

}  // namespace

KEST_REGISTER(KeUISFundItem, KeAssetUI) {
  KEST_FIELDS(m_goBtnComplete, m_goBtnGetActive, m_goBtnGetUnActive, m_txDesc, m_uiIconDiamond);
  KEST_HANDLERS(OnBtnGet);
}

// A row's Id serves both as the player level it needs and as the mark of progress, and exactly one
// of the three button states is on. With the fund bought, rewarded_meta_id 10 and level 25, row 10
// shows as complete, row 20 can be claimed and row 30 is locked. Without the fund, every row is
// locked whatever the level. A null row leaves the cell as it was.
void KeUISFundItem::SetItem(Ref<KeTableShopVipFundData> fundInfo) {
  if (!fundInfo) return;
  m_tableFund = fundInfo;
  if (const auto element = Tables().RewardElement()[fundInfo->RwdElement]) m_uiIconDiamond->SetCount(element->ValMin);
  m_txDesc->SetText(GetString(kTextStepLevel, fundInfo->Id));
  const ShopVipFundProto& fund = *Data().VipBenefit->ShopVipFund;
  const bool claimed = fund.is_buy && fund.rewarded_meta_id >= fundInfo->Id;
  const bool reached = Data().User->Lv.Value() >= fundInfo->Id;
  m_goBtnComplete->SetActive(claimed);
  m_goBtnGetActive->SetActive(fund.is_buy && !claimed && reached);
  m_goBtnGetUnActive->SetActive(!fund.is_buy || (!claimed && !reached));
}

// Steps are claimed strictly in their order.
void KeUISFundItem::OnBtnGet() {
  // Ends up as the last visited row with a smaller Id, which is the step just before this one as
  // long as the table yields its rows in rising order. For rows 10, 20 and 30, claiming 30 needs
  // rewarded_meta_id to be 20. The first row has no predecessor and goes straight to the request.
  Ref<KeTableShopVipFundData> previous;
  for (const auto row : Tables().Fund()) {
    if (row->Id < m_tableFund->Id) previous = row;
  }
  if (previous && Data().VipBenefit->ShopVipFund->rewarded_meta_id != previous->Id)
    return KeUIUtils::DrawLineMsg(GetString(kTextClaimInOrder));
  FundRewardAsync();
}

Task<> KeUISFundItem::FundRewardAsync() {
  const auto window = KeUIManager::Instance().WindowOf<KeUIBenefitsMain>();
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(window, ShopVipFundRewardReq{.meta_id = m_tableFund->Id});
  // From here on only the shared data and the window manager are used, not this cell, so the reply
  // is applied without asking whether the context is still valid.
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUserDataChangeset::New(res->change_list)->Apply()->DrawPlusDeltaMessages(true);
  Data().VipBenefit->UpdateShopVipFund(res->shop_vip_fund_info);
  KeUIManager::Instance().Refresh<KeUIBenefitsMain>();
}

KEST_REGISTER(KeUISFund, KeAssetUI) {
  KEST_FIELDS(m_txPrice, m_goBtnBuy, m_goBtnComplete, m_trFundRoot);
  KEST_HANDLERS(OnBtnVipBuy);
}

void KeUISFund::SetFund() {
  const std::string price = ToNumberString(Tables().GameConstant()->ShopVipFundBuyDiaPaidCost);
  m_txPrice->SetText(price);
  const bool bought = Data().VipBenefit->ShopVipFund->is_buy;
  m_goBtnBuy->SetActive(!bought);
  m_goBtnComplete->SetActive(bought);

  // The cells on show and the list of them are emptied together; otherwise a redraw would add a
  // second set of rows and keep handles to the old ones.
  KeAssetManager::Instance().PutAssetChild(m_trFundRoot);
  m_ListFundItem.clear();
  for (const auto row : Tables().Fund()) {
    const auto cell =
        KeAssetManager::Instance().GetAsset<KeUISFundItem>(EAssetType::UI, KeDefine::UI_BENEFIT_ITEM, m_trFundRoot);
    if (!cell) continue;
    cell->SetItem(row);
    m_ListFundItem.push_back(cell);
  }
}

void KeUISFund::OnBtnVipBuy() {
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetText(GetString(kTextAskFund));
  // The fund takes paid diamonds only, unlike VIP experience, which spends free ones first.
  // Nothing is sent until the player confirms.
  alert->SetCost(CostType::DiaPaidOnly, Tables().GameConstant()->ShopVipFundBuyDiaPaidCost);
  alert->SetOnConfirm(Guarded([this] { FundBuyAsync(); }));
}

Task<> KeUISFund::FundBuyAsync() {
  const auto window = KeUIManager::Instance().WindowOf<KeUIBenefitsMain>();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, ShopVipFundBuyReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUserDataChangeset::New(res->change_list)->Apply();
  // The stored fund has to change before the refresh, because SetFund and SetItem read is_buy and
  // the claimed step from it.
  Data().VipBenefit->UpdateShopVipFund(res->shop_vip_fund_info);
  KeUIUtils::DrawLineMsg(GetString(kTextFundBought));
  KeUIManager::Instance().Refresh<KeUIBenefitsMain>();
}

KEST_REGISTER(KeUISVipShop, Component) {
  KEST_FIELDS(m_trVipRoot, scvEffect, imgRefreshCost, txRefreshCost, m_txRefreshTimer, m_txFreeRefreshTimer,
              m_goRefreshTime);
  KEST_HANDLERS(OnBtnRefresh);
}

// Drops the old goods and draws the empty list first, so stale cells are gone while the request is
// under way. CheckRefreshTime relies on the same empty list to tell that the goods have not
// arrived yet.
void KeUISVipShop::SetVipShop() {
  clock.ClearDue();
  m_ListShopInfo.clear();
  SetVipScView();
  ShopVipInfoAsync();
  bar.Follow(this, {.goodsTimer = m_txRefreshTimer,
                    .dayTimer = m_txFreeRefreshTimer,
                    .dayTimerGroup = m_goRefreshTime,
                    .costIcon = imgRefreshCost,
                    .cost = txRefreshCost})
      .AddTo(*PrepareSubscription(this));
  // The tab can be opened many times; without stopping the earlier loop, each visit would leave
  // one more running every second.
  StopAllRoutines();
  StartRoutine(CheckRefreshTime());
}

Task<> KeUISVipShop::ShopVipInfoAsync() {
  const auto window = KeUIManager::Instance().WindowOf<KeUIBenefitsMain>();
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(window, ShopRefreshInfoReq{.refresh_id = int(EShopRefreshType::VIP)});
  // On failure, or once the context is no longer valid, the list, the renewal count and the clock
  // all stay as they were.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  m_ListShopInfo = WithoutNulls(res->resource_list);
  // A reply without refresh_info counts as no renewals so far.
  bar.SetCount(res->refresh_info ? res->refresh_info->turn_renew_cnt : 0);
  clock.Drawn(res->refresh_info);
  SetVipScView();
}

// Rebuilds every cell from m_ListShopInfo, so callers change the list first and then call this. An
// empty list just clears the shelf.
void KeUISVipShop::SetVipScView() {
  KeAssetManager::Instance().PutAssetChild(m_trVipRoot);
  for (const auto& row : KeShopRefresh::GetRefreshResourceDataList(m_ListShopInfo)) {
    // The table row says what is sold, while the server's record adds how many were bought and the
    // discount, so the two are matched by resource id.
    const auto record = FindBy(m_ListShopInfo, &ShopRefreshResourceProto::resource_id, row->Id);
    const auto cell = KeAssetManager::Instance().GetAsset<KeUISShopItemLimitGeneral>(
        EAssetType::UI, "Common/Com_Icon_Shop_Limit", m_trVipRoot);
    if (!cell || !record) continue;
    cell->SetShopItem(row, record->buy_cnt, record->discount);
    cell->m_delShopFunc = Guarded([this](int shopId, int count) { OnBtnBuy(shopId, count); });
  }
  scvEffect->Play();
}

// The goods on show have passed their time: the player goes home and sees fresh ones on the next visit.
bool KeUISVipShop::RefuseWhileDue(int textId) const {
  return clock.RefuseWhileDue(textId, [] { KeGameStateManager::Instance().ChangeState(EGameState::Home); });
}

void KeUISVipShop::OnBtnBuy(int shopId, int count) {
  if (!RefuseWhileDue(kTextGoodsTurned)) ShopVipBuyAsync(shopId, count);
}

Task<> KeUISVipShop::ShopVipBuyAsync(int iShopId, int iCount) {
  const auto window = KeUIManager::Instance().WindowOf<KeUIBenefitsMain>();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      window, ShopRefreshBuyReq{.refresh_id = int(EShopRefreshType::VIP), .resource_id = iShopId, .cnt = iCount});
  if (result == KTResult::KTR_SHOP_VIP_REFRESH) {
    // The goods turned over on the server: the list on show is stale, so it is asked for again.
    KeUIManager::Instance().CloseIfOpen<KeUIShopMain>();
    if (context.IsValid()) ShopVipInfoAsync();
    co_return;
  }
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUserDataChangeset::New(res->change_list)->Apply()->DrawPlusDeltaMessages(true);
  if (!context.IsValid()) co_return;
  // The reply's count replaces the stored one rather than being added to it. The record is looked
  // up again because the list may have been replaced during the wait.
  if (const auto record = FindBy(m_ListShopInfo, &ShopRefreshResourceProto::resource_id, iShopId))
    record->buy_cnt = res->buy_cnt;
  SetVipScView();
}

void KeUISVipShop::OnBtnRefresh() {
  // Buying and renewing pass through the same gate, each with its own message, so neither goes
  // ahead on goods whose time is over.
  if (RefuseWhileDue(kTextRenewLater)) return;
  bar.AskToRenew(nullptr, kTextAskRenew, Guarded([this] { ShopVipRefreshAsync(); }));
}

Task<> KeUISVipShop::ShopVipRefreshAsync() {
  // Payment is checked after the player has confirmed and before anything is sent. The reply
  // brings the full new list, so no separate request for the goods follows.
  if (!bar.CanPayNext()) co_return;
  const auto window = KeUIManager::Instance().WindowOf<KeUIBenefitsMain>();
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(window, ShopRefreshRenewReq{.refresh_id = int(EShopRefreshType::VIP)});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUserDataChangeset::New(res->change_list)->Apply();
  m_ListShopInfo = WithoutNulls(res->resource_list);
  bar.SetCount(res->refresh_info ? res->refresh_info->turn_renew_cnt : 0);
  clock.Drawn(res->refresh_info);
  if (!context.IsValid()) co_return;
  SetVipScView();
}

// Waits frame by frame until goods arrive, then updates the timers once a second. If bar has no
// row the loop ends for good, and only another SetVipShop starts it again.
Routine KeUISVipShop::CheckRefreshTime() {
  while (m_ListShopInfo.empty()) co_await NextFrame();
  m_goRefreshTime->SetActive(true);
  while (true) {
    const auto shop = bar.Row();
    if (!shop) co_return;
    // Due goods are asked for again, with the server's count; until they come nothing is bought or renewed.
    if (clock.Watch(*shop)) ShopVipInfoAsync();
    bar.ShowTimes();
    co_await Delay(1.0);
  }
}

KEST_REGISTER(KeUISVipExpShop, KeAssetUI) {
  KEST_FIELDS(txTitleBuyCount, txBuyCost, txExp, txBuyCount, txBuyCountDesc, btnBuy, m_trExpIcon);
  KEST_HANDLERS(OnBtnBuy);
}

// Works out today's price and remaining purchases for the player's VIP level. With no matching row
// or no prices it returns early, leaving the texts, the button and reqDia at their previous
// values.
void KeUISVipExpShop::SetView() {
  const int level = Data().User->VipLv.Value();
  const auto row = Tables().ShopVipExp().Find([level](const auto& each) { return each->VipLv == level; });
  if (!row || row->ReqDia.empty()) return;
  data = row;
  const ShopVipExpProto& record = *Data().VipBenefit->ShopVipExp;
  const DateTime last = KeTime::ConvertToLocalTime(static_cast<double>(record.last_buy_time), /*useBaseTimeZone=*/true);
  // The stored count holds only for the day of the last purchase, with days starting at midnight
  // in the base time zone. A purchase at 23:50 no longer counts at 00:10, while one at 00:05 still
  // counts that evening.
  const int bought = last < KeTime::NowOnBaseTimeZone().Date() ? 0 : record.buy_cnt;
  // Each purchase moves one price along, and the last price repeats. With prices 50, 100 and 200
  // and a maximum of 5, the first costs 50, while after four purchases the index is min(4, 2) = 2,
  // so the fifth costs 200.
  reqDia = row->ReqDia[std::min(bought, row->ReqDia.Count() - 1)];
  txBuyCost->SetText(ToNumberString(reqDia));

  const auto element = Tables().RewardElement()[row->RwdElement];
  // Par is used as an item id only when the reward is a material; for other types material stays
  // null, the experience reads 0 and no icon is made.
  const auto material = element && element->Type == RwdType::Material ? Tables().ItemMat()[element->Par] : nullptr;
  const bool isBox = material && material->Type == ItemMatType::VIP_EXP_BOX && !material->Param.empty();
  txExp->SetText(GetString(kTextBoxVipExp, ToNumberString(isBox ? material->Param[0] : 0)));
  KeAssetManager::Instance().PutAssetChild(m_trExpIcon);
  if (material) {
    // A material exists only if element does, so ValMin can be read here without another test.
    const auto icon =
        KeAssetManager::Instance().GetAsset<KeUISIconItemMat>(EAssetType::UI, KeDefine::ITEM_ICON_MAT, m_trExpIcon);
    if (icon) icon->SetItemMat(material, element->ValMin);
  }
  txBuyCount->SetText(GetString(kTextLeftToday, row->BuyMax - bought, row->BuyMax));
  txBuyCountDesc->SetText(GetString(kTextBuysADay, row->BuyMax));
  txTitleBuyCount->SetText(GetString(kTextTitleBuys, row->BuyMax));
  btnBuy->SetInteractable(bought < row->BuyMax);
}

void KeUISVipExpShop::OnBtnBuy() {
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetText(GetString(kTextAskVipExp));
  alert->SetCost(CostType::DiaFreeFirst, reqDia);
  alert->SetOnConfirm(Guarded([this] { ShopExpBuy(); }));
}

Task<> KeUISVipExpShop::ShopExpBuy() {
  // Stops before the request if the player cannot pay the price last worked out by SetView. The
  // request itself carries neither price nor count.
  if (!KeUIUtils::ReqCheckUserData(CostType::DiaFreeFirst, 0, reqDia)) co_return;
  const auto window = KeUIManager::Instance().WindowOf<KeUIBenefitsMain>();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, ShopVipExpBuyReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The changes are kept because the reward popup builds its item list from them. The purchase
  // record is updated even if that popup fails to open.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  if (const auto popup = KeUIManager::Instance().OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST))
    popup->Init(changes->GenerateRwdItems(true), EIconActiveOptions::None);
  Data().VipBenefit->UpdateShopVipExp(res->shop_vip_exp_info);
  KeUIManager::Instance().Refresh<KeUIBenefitsMain>();
}

KEST_REGISTER(KeUIBenefitsMain, KeUIWindow) {
  KEST_FIELDS(m_uisFund, m_uisVipShop, m_uisExpShop, checkFund, checkVipShop, checkExpShop, newVipShop);
  KEST_HANDLERS(OnBtnTab, OnBtnVipInfo, OnBtnDiaShop, Close);
}

void KeUIBenefitsMain::OnStart() {
  KeUIWindow::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
}

// What is bought here changes the lobby's marks: it asks for them again when it is next in front.
void KeUIBenefitsMain::Close() {
  // Tested before the base class closes the window, so a call on a window that is not open leaves
  // the mark alone.
  if (IsOpened()) Data().NewMark->IsDirty.Set(true);
  KeUIWindow::Close();
}

void KeUIBenefitsMain::OnSetupView() {
  // Only a window without a tab falls back to the fund; otherwise the tab already chosen is kept.
  if (CurTab == EBenefitTab::None) CurTab = EBenefitTab::Fund;
  SetTab();
  ShowVIPGradeInfo();
  KeCharInteractManager::Instance().StopInteraction();
}

void KeUIBenefitsMain::SetTab() {
  m_uisFund->GetNode()->SetActive(CurTab == EBenefitTab::Fund);
  m_uisVipShop->GetNode()->SetActive(CurTab == EBenefitTab::VipShop);
  m_uisExpShop->GetNode()->SetActive(CurTab == EBenefitTab::ExpShop);
  checkFund->SetActive(CurTab == EBenefitTab::Fund);
  checkVipShop->SetActive(CurTab == EBenefitTab::VipShop);
  checkExpShop->SetActive(CurTab == EBenefitTab::ExpShop);
  // Only the chosen section is drawn, so the goods shop sends its request and starts its timer
  // loop only when its own tab is shown.
  if (CurTab == EBenefitTab::Fund) m_uisFund->SetFund();
  if (CurTab == EBenefitTab::VipShop) m_uisVipShop->SetVipShop();
  if (CurTab == EBenefitTab::ExpShop) m_uisExpShop->SetView();
  newVipShop->SetActive(KeUIUtils::IsNewVipShop());
}

// A tab above the player's VIP level says which level opens it.
void KeUIBenefitsMain::OnBtnTab(int tab) {
  const auto chosen = static_cast<EBenefitTab>(tab);
  if (chosen == CurTab) return;
  // The fund needs no VIP level. If a tab needs level 3, a player at 2 gets the message and stays
  // on the current tab, while one at 3 gets in.
  const int needed = chosen == EBenefitTab::ExpShop   ? KeUIUtils::ReqVipUserBuffCheckLv(EVIPType::VIP_SHOP_OPEN_EXP)
                     : chosen == EBenefitTab::VipShop ? KeUIUtils::ReqVipUserBuffCheckLv(EVIPType::VIP_SHOP_OPEN_SLOT)
                                                      : 0;
  if (Data().User->VipLv.Value() < needed) return KeUIUtils::DrawLineMsg_VipName(GetString(kTextNeedsVipLevel), needed);
  CurTab = chosen;
  SetTab();
}

// At most so many times on a device, a full day apart by its own clock.
void KeUIBenefitsMain::ShowVIPGradeInfo() {
  const int shown = Preferences::GetInt(KeDefine::PrefKey_VIPGradeShowCount);
  if (shown >= Tables().GameConstant()->VipshopGradePopUpCnt) return;
  const DateTime last = KePlayerPrefs::GetDateTime(KeDefine::PrefKey_VIPGradeShowTime);
  // Exactly one day is still too early: after a showing at noon on Monday, noon on Tuesday is
  // refused and any moment later passes. With a limit of 3 and 2 showings so far, that one is the
  // last.
  if (DateTime::UtcNow() <= last.AddDays(1)) return;
  KeUIManager::Instance().OpenPopup(KeDefine::UI_VIP_GRADE);
  // Time and count are stored together, since the next visit checks both before it opens the
  // popup.
  KePlayerPrefs::SetDateTime(KeDefine::PrefKey_VIPGradeShowTime, DateTime::UtcNow());
  Preferences::SetInt(KeDefine::PrefKey_VIPGradeShowCount, shown + 1);
  Preferences::Save();
}

void KeUIBenefitsMain::OnBtnVipInfo() {
  // With the VIP window already open, closing this one is enough to go back to it; the guide popup
  // opens only when that window is absent.
  if (KeUIManager::Instance().WindowOf<KeUIVip>()) return Close();
  KeUIManager::Instance().OpenPopup(KeDefine::UI_VIP_GUIDE);
}

void KeUIBenefitsMain::OnBtnDiaShop() {
  if (const auto shop = KeUIManager::Instance().OpenBody<KeUIShopPayMain>(KeDefine::UI_SHOP_PAY_MAIN))
    shop->Init(EShopType::DIAMOND, 0);
}

}  // namespace kest
