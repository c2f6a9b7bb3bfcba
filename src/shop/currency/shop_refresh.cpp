/*
 * Shows one refreshing tab, general or arena, from the goods that the window holds, and handles
 * its purchases and renewals. SetShop turns the window's records into table rows, and OnUpdateItem
 * joins each row with its record again to get the bought count and the discount. Purchases and
 * renewals go to the server, and their replies are written back to the window's list before the
 * panel is redrawn. The two subclasses at the end supply their line and choose how much to redraw.
 * The window ticks the countdowns from outside, and most steps give up when OpenShop finds no open
 * window.
 */
#include "shop/currency/shop_refresh.h"

#include "core/define/asset_paths.h"
#include "core/define/preference_keys.h"
#include "core/player_prefs.h"
#include "core/time/time.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/io/preferences.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/equip/equip_book.h"
#include "net/api_server.h"
#include "protocol/shop_event/shop_refresh.h"
#include "shop/currency/refresh_times.h"
#include "shop/currency/shop_item.h"
#include "shop/currency/shop_main.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/purchase/buy_alert.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextRenewQuestion = 2000379;
constexpr int kTextStockChanged = 2000384;
constexpr int kTextRenewalRefused = 2003484;

// Each panel keeps a reference to its line, not a copy, so these must outlive the panels;
// constants at namespace scope do.
const KeRefreshShopLine kGeneralLine{KeRefreshShops::General, 2000378};
const KeRefreshShopLine kPvpLine{KeRefreshShops::Pvp, 2000419};

}  // namespace

// Null both when the panel lies in no shop window and when that window is not open, so callers
// need a single check.
Handle<KeUIShopMain> KeUISShopRefresh::OpenShop() const {
  const auto shop = GetNode()->GetInParents<KeUIShopMain>(KeUIShopMain::PartKey());
  return shop && shop->IsOpened() ? shop : nullptr;
}

KEST_REGISTER(KeUISShopRefresh, Component) {
  KEST_FIELDS(scv, scvEffect, m_txDesc, m_txRefreshTimer, m_goFreeRefreshTimer, m_txFreeRefreshTimer,
              m_goNewFreeRefresh, m_goNewRefresh, imgRefreshCost, txRefreshCost);
  KEST_HANDLERS(OnBtnRefreshFree, OnBtnRefresh, OnBtnEquipBook);
}

void KeUISShopRefresh::SetShop() {
  KePlayerPrefs::SetDateTime(KeDefine::PrefKey_GenaralShopOpenAt, KeTime::NowOnServerTimeZone());
  Preferences::Save();
  if (const auto shop = OpenShop()) shop->ShopInfo(line.kind.refresh).clock.ClearDue();
  m_txDesc->SetText(GetString(line.descText));

  const auto shop = OpenShop();
  // Without an open window the list becomes empty, and the cells are cleared below.
  dataList = shop ? KeShopRefresh::GetRefreshResourceDataList(shop->ShopInfo(line.kind.refresh).goods) : nullptr;
  if (dataList.empty()) {
    scv->ClearCells();
  } else {
    // The scroll position is not reset here, because this also runs after an arena purchase, when
    // the player should stay at the same goods. A caller that wants the list from its start calls
    // ResetScrollView first.
    scv->SetItems(dataList.Count(), Guarded([this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); }),
                  /*bReset=*/false);
    scvEffect->Play();
  }

  bar.Follow(this, {m_txRefreshTimer, m_txFreeRefreshTimer, m_goFreeRefreshTimer, m_goNewFreeRefresh, m_goNewRefresh,
                    imgRefreshCost, txRefreshCost})
      .AddTo(*PrepareSubscription(this));
}

// The index is checked against the current dataList, which may have been replaced since the cells
// were laid out.
void KeUISShopRefresh::OnUpdateItem(int index, Handle<Node> cell) {
  const auto item = cell ? cell->Get<KeUISShopItemLimitGeneral>() : nullptr;
  const auto shop = OpenShop();
  if (!item || !shop || !dataList.HasIndex(index)) return;
  const auto& row = dataList[index];
  // The table row holds the fixed part of the goods and the server's record the player's part.
  // Without a record the goods count as not bought and without a discount.
  const auto record = FindBy(shop->ShopInfo(line.kind.refresh).goods, &ShopRefreshResourceProto::resource_id, row->Id);
  item->SetShopItem(row, record ? record->buy_cnt : 0, record ? record->discount : 0);
  item->m_delShopFunc = Guarded([this](int shopId, int count) { OnBtnBuy(shopId, count); });
}

void KeUISShopRefresh::ResetScrollView() {
  scv->ClearCells();
  scv->SetVertNormalizedPos(1);
}

void KeUISShopRefresh::RedrawCells() const { scv->RefreshCells(); }

// Called every second by the window's routine. Once the goods are due, AskAgain fetches the list,
// and the reply sets the whole tab up again.
void KeUISShopRefresh::UpdateRefreshTime() {
  const auto row = bar.Row();
  const auto shop = OpenShop();
  if (!row || !shop) return;
  bar.ShowTimes();
  // The server turns the goods over by itself: once they are due, the list is asked for again.
  if (shop->ShopInfo(line.kind.refresh).clock.Watch(*row)) shop->AskAgain();
}

// A new shop day is also a turn of the goods, at which the shop asks the server again for them and their count.
void KeUISShopRefresh::UpdateFreeRefreshTime() { bar.ShowTimes(); }

// The notice's OK closes the shop: opening it again fetches the new goods.
bool KeUISShopRefresh::RefuseWhileDue(int text) const {
  const auto shop = OpenShop();
  // True tells the caller to stop, as the goods on screen are no longer those on the server. The
  // three button handlers ask this before they send or offer anything.
  return shop && shop->ShopInfo(line.kind.refresh).clock.RefuseWhileDue(text, [] {
    KeUIManager::Instance().CloseIfOpen<KeUIShopMain>();
  });
}

void KeUISShopRefresh::OnBtnBuy(int shopId, int count) {
  if (!RefuseWhileDue(kTextStockChanged)) BuyAsync(shopId, count);
}

Task<> KeUISShopRefresh::BuyAsync(int shopId, int count) {
  // The window is looked up before the wait and kept, so that the reply goes to the window the
  // purchase began in.
  const Handle<KeUIShopMain> shop = OpenShop();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      Handle<KeUIWindow>(shop),
      ShopRefreshBuyReq{.refresh_id = int(line.kind.refresh), .resource_id = shopId, .cnt = count});
  if (result != KTResult::KTR_SUCCESS) co_return;

  // Applied before the window is checked: the server has already made the purchase, so the
  // player's data must follow even if the shop was closed during the wait.
  KeUserDataChangeset::New(res->change_list)->Apply()->DrawPlusDeltaMessages(true);
  if (!context.IsValid() || !shop) co_return;
  if (const auto record =
          FindBy(shop->ShopInfo(line.kind.refresh).goods, &ShopRefreshResourceProto::resource_id, shopId)) {
    // The reply carries the new total, not an increase, so it replaces the old count. AfterBuy
    // must come later, since redrawn cells read this record.
    record->buy_cnt = res->buy_cnt;
  }
  AfterBuy(*shop);
}

void KeUISShopRefresh::OnBtnRefreshFree() {
  if (!RefuseWhileDue(kTextRenewalRefused)) RefreshAsync();
}

void KeUISShopRefresh::OnBtnRefresh() {
  if (RefuseWhileDue(kTextRenewalRefused)) return;
  // Unlike the free button, this one asks first, and RefreshAsync runs only from the answer.
  bar.AskToRenew(OpenShop(), kTextRenewQuestion, Guarded([this] { RefreshAsync(); }));
}

// Serves both the free and the paid button; the request names only the line and does not say which
// was pressed.
Task<> KeUISShopRefresh::RefreshAsync() {
  if (!bar.CanPayNext()) co_return;
  const Handle<KeUIShopMain> shop = OpenShop();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      Handle<KeUIWindow>(shop), ShopRefreshRenewReq{.refresh_id = int(line.kind.refresh)});
  if (result != KTResult::KTR_SUCCESS) co_return;

  KeUserDataChangeset::New(res->change_list)->Apply();
  // The changes and the renewal count belong to the player and are stored even when the window has
  // closed; the buttons and goods after them need it open.
  if (res->refresh_info) bar.SetCount(res->refresh_info->turn_renew_cnt);
  if (!context.IsValid() || !shop) co_return;
  bar.ShowButtons();
  // Must come before AfterRenew, which rebuilds the tab from this list.
  shop->SetShopInfo(line.kind.refresh, res->resource_list, res->refresh_info);
  AfterRenew(*shop);
}

void KeUISShopRefresh::OnBtnEquipBook() {
  if (const auto book = KeUIManager::Instance().OpenBody<KeUIItemEquipBook>(KeDefine::UI_ITEM_EQUIP_BOOK)) book->Init();
}

KEST_REGISTER(KeUISShopGeneral, KeUISShopRefresh) {}

KeUISShopGeneral::KeUISShopGeneral() : KeUISShopRefresh(kGeneralLine) {}

// A purchase changes a count but not which goods are listed, so redrawing the cells is enough.
void KeUISShopGeneral::AfterBuy(KeUIShopMain&) { RedrawCells(); }

void KeUISShopGeneral::AfterRenew(KeUIShopMain& window) {
  // SetShop leaves the scroll position alone, so the new goods would otherwise appear wherever the
  // old list had been scrolled to.
  ResetScrollView();
  window.UpdateGenaralShopItemList();
}

KEST_REGISTER(KeUISShopPvp, KeUISShopRefresh) {}

KeUISShopPvp::KeUISShopPvp() : KeUISShopRefresh(kPvpLine) {}

void KeUISShopPvp::AfterBuy(KeUIShopMain& window) { window.UpdatePvpShopItemList(); }

void KeUISShopPvp::AfterRenew(KeUIShopMain& window) { window.SetPvpItemShop(); }

}  // namespace kest
