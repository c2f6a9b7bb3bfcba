/*
 * Runs the defence shop, where goods are listed, bought and renewed. The window asks the server
 * for the records and hands them to the goods panel, which pairs each with its table row to fill
 * the cells. A purchase starts in a cell, passes the panel and asks the window whether the goods
 * are due for replacement before a request goes out. A renewal passes the same check, then brings
 * a whole new list. A routine started at setup draws the timers each second and asks for the list
 * again when the clock calls for it.
 */
#include "content/defense/defense_shop.h"

#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/items/stackable_data.h"
#include "data/record_lists.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/equip/equip_book.h"
#include "net/api_server.h"
#include "protocol/shop_event/shop_refresh.h"
#include "shop/currency/refresh_times.h"
#include "shop/currency/shop_item.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/purchase/buy_alert.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextRenewQuestion = 2000379;
// Shown when a purchase is refused because the goods are due for replacement; kTextRenewalRefused
// is its counterpart for both renew buttons.
constexpr int kTextStockChanged = 2000384;
constexpr int kTextRenewalRefused = 2003484;
// The requests carry the refresh type as a plain integer, so the info, buy and renew calls all
// name this shop by the same id.
constexpr int kRefreshId = static_cast<int>(EShopRefreshType::DEFENSE);

}  // namespace

KEST_REGISTER(KeUISDefenseShop, Component) { KEST_FIELDS(m_txDefenseMedal, scvItem, scvItemEffect); }

// Takes a complete list and replaces the former one. The table rows are derived from the records
// and narrowed to this shop's type, so cell indexes count positions in dataList, not in
// m_listShopInfo.
void KeUISDefenseShop::InitDefenseShop(List<Ref<ShopRefreshResourceProto>> list) {
  m_listShopInfo = std::move(list);
  dataList = KeShopRefresh::GetRefreshResourceDataList(m_listShopInfo).Where([](const auto& row) {
    return row->ShopRefresh == EShopRefreshType::DEFENSE;
  });
  if (dataList.empty()) {
    scvItem->ClearCells();
  } else {
    scvItem->SetItems(dataList.Count(), Guarded([this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); }));
  }
  // Played for a new list only; the redraw after a purchase goes through RedrawCells and leaves
  // the effect alone.
  scvItemEffect->Play();
}

void KeUISDefenseShop::OnUpdateItem(int index, Handle<Node> cell) {
  const auto item = cell ? cell->Get<KeUISShopItemLimitGeneral>() : nullptr;
  // A cell without the item component, or an index beyond the current rows, is passed over, so the
  // row lookup below stays in range.
  if (!item || !dataList.HasIndex(index)) return;
  const auto& row = dataList[index];
  // Matched by id because the rows are a filtered list and their positions need not agree with the
  // records. A row without a record shows nothing bought and no discount.
  const auto record = FindBy(m_listShopInfo, &ShopRefreshResourceProto::resource_id, row->Id);
  item->SetShopItem(row, record ? record->buy_cnt : 0, record ? record->discount : 0);
  item->m_delShopFunc = Guarded([this](int shopId, int count) { OnBtnBuy(shopId, count); });
}

void KeUISDefenseShop::RedrawCells() const { scvItem->RefreshCells(); }

void KeUISDefenseShop::OnBtnBuy(int shopId, int count) {
  // The due mark belongs to the window, so the panel looks for it among its parents. With no such
  // window above it, the purchase goes on without this check.
  const auto window = GetNode()->GetInParents<KeUIDefenseShop>(KeUIDefenseShop::PartKey());
  if (window && window->RefuseWhileDue(kTextStockChanged)) return;
  BuyAsync(shopId, count);
}

Task<> KeUISDefenseShop::BuyAsync(int shopId, int count) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      KeUIWindowRef::Around(*GetNode()),
      ShopRefreshBuyReq{.refresh_id = kRefreshId, .resource_id = shopId, .cnt = count});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Applied before the context is tested, since the purchase already stands on the server and the
  // player's data has to follow even if the window has closed meanwhile.
  KeUserDataChangeset::New(res->change_list)->Apply()->DrawPlusDeltaMessages(true);
  if (const auto record = FindBy(m_listShopInfo, &ShopRefreshResourceProto::resource_id, shopId)) {
    // The count is the server's own total, not the old one plus the amount just bought. It has to
    // be stored before RedrawCells, as OnUpdateItem reads it from the record.
    record->buy_cnt = res->buy_cnt;
  }
  if (!context.IsValid()) co_return;
  RedrawCells();
}

KEST_REGISTER(KeUIDefenseShop, KeUIWindow) {
  KEST_FIELDS(m_UIDefenseShop, m_txRefreshTimer, m_goFreeRefreshTimer, m_txFreeRefreshTimer, m_goNewFreeRefresh,
              m_goNewRefresh, imgRefreshCost, txRefreshCost);
  KEST_HANDLERS(OnBtnRefreshFree, OnBtnRefresh, OnClickShortCut, OnBtnEquipBook);
}

void KeUIDefenseShop::OnStart() { Options = EUIWindowOption::ExclusiveInLayer; }

void KeUIDefenseShop::OnSetupView() {
  // Emptied before the routine below starts, because CheckRefreshTime takes an empty list to mean
  // that the goods have not come yet.
  m_ListShopInfo = {};
  clock.ClearDue();
  const auto subscriptions = PrepareSubscription(this);
  const int medal = Tables().ItemMat().GetIdByType(ItemMatType::DEFENSE_WAR_VICTORY);
  Data()
      .Material->UpdatedAt
      .Subscribe(this,
                 [this, medal](const DateTime&) {
                   // Follows every material update, so the medals spent on a purchase show here
                   // without BuyAsync touching the text.
                   m_UIDefenseShop->m_txDefenseMedal->SetText(ToNumberString(Data().Material->GetCount(medal)));
                 })
      .AddTo(*subscriptions);
  bar.Follow(this, {m_txRefreshTimer, m_txFreeRefreshTimer, m_goFreeRefreshTimer, m_goNewFreeRefresh, m_goNewRefresh,
                    imgRefreshCost, txRefreshCost})
      .AddTo(*subscriptions);
  InfoAsync();
  // The former routine is stopped first, so that setting the window up again does not leave two
  // loops ticking side by side.
  CoDefenseRefresh.Stop();
  CoDefenseRefresh = StartRoutine(CheckRefreshTime());
}

Task<> KeUIDefenseShop::InfoAsync() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, ShopRefreshInfoReq{.refresh_id = kRefreshId});
  // A failed request, or a window that has gone, leaves the list, the clock and the bar as they
  // were.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  // Null records are dropped here, before the panel searches the list by resource id.
  m_ListShopInfo = WithoutNulls(res->resource_list);
  clock.Drawn(res->refresh_info);
  m_UIDefenseShop->InitDefenseShop(m_ListShopInfo);
  // The reply may come without refresh info; the bar then keeps the count it had.
  if (res->refresh_info) bar.SetCount(res->refresh_info->turn_renew_cnt);
  UpdateRefreshButton();
}

// Waits frame by frame for the first goods, then ticks once a second without an end of its own. It
// is ended through CoDefenseRefresh.
Routine KeUIDefenseShop::CheckRefreshTime() {
  while (m_ListShopInfo.empty()) co_await NextFrame();
  while (true) {
    UpdateRefreshTime();
    UpdateFreeRefreshTime();
    co_await Delay(1.0);
  }
}

// The server turns the goods over by itself: once they are due, the list and its count are asked for again, and
// until they come nothing is bought or renewed.
void KeUIDefenseShop::UpdateRefreshTime() {
  const auto row = bar.Row();
  if (!row) return;
  bar.ShowTimes();
  if (clock.Watch(*row)) InfoAsync();
}

bool KeUIDefenseShop::RefuseWhileDue(int text) const { return clock.RefuseWhileDue(text); }

void KeUIDefenseShop::UpdateFreeRefreshTime() { bar.ShowTimes(); }

void KeUIDefenseShop::UpdateRefreshButton() { bar.ShowButtons(); }

// Starts the renewal without a question, whereas OnBtnRefresh has the bar ask the player first.
// Both end in the same request.
void KeUIDefenseShop::OnBtnRefreshFree() {
  if (!RefuseWhileDue(kTextRenewalRefused)) ShopDefenseRefreshAsync();
}

void KeUIDefenseShop::OnBtnRefresh() {
  if (RefuseWhileDue(kTextRenewalRefused)) return;
  bar.AskToRenew(this, kTextRenewQuestion, Guarded([this] { ShopDefenseRefreshAsync(); }));
}

// The price is in the currency of the shop's row, as the button shows it, not always in gold.
Task<> KeUIDefenseShop::ShopDefenseRefreshAsync() {
  // Tested before anything is sent. The request names only the shop, not whether this renewal is
  // free or paid.
  if (!bar.CanPayNext()) co_return;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, ShopRefreshRenewReq{.refresh_id = kRefreshId});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // As with a purchase, the changes are taken over even when the window is gone; only the
  // redrawing below depends on it.
  KeUserDataChangeset::New(res->change_list)->Apply();
  if (res->refresh_info) bar.SetCount(res->refresh_info->turn_renew_cnt);
  if (!context.IsValid()) co_return;
  // The same steps as after InfoAsync: the list, the clock and the cells change together, so that
  // the timers belong to the goods on show.
  m_ListShopInfo = WithoutNulls(res->resource_list);
  clock.Drawn(res->refresh_info);
  m_UIDefenseShop->InitDefenseShop(m_ListShopInfo);
  UpdateRefreshButton();
}

void KeUIDefenseShop::OnClickShortCut() {
  KeUIUtils::OpenShortcut(ItemMethodType::Material, Tables().ItemMat().GetIdByType(ItemMatType::DEFENSE_WAR_TICKET));
}

void KeUIDefenseShop::OnBtnEquipBook() {
  if (const auto book = KeUIManager::Instance().OpenBody<KeUIItemEquipBook>(KeDefine::UI_ITEM_EQUIP_BOOK)) book->Init();
}

bool KeUIDefenseShop::ProcessSelfBackNavigation() {
  Close();
  return true;
}

}  // namespace kest
