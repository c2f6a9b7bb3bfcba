/*
 * Runs the guild shop window, which switches between refreshing goods loaded from the server and
 * gifts read from the tables. OnSetupView subscribes to the balances, asks for the goods and
 * starts a countdown, and the answer fills the list, the clock and the refresh bar together. Once
 * a second the countdown asks the clock whether a refresh is due and, if so, loads the goods
 * again; until then the same clock refuses buying and renewing. A purchase or renewal applies the
 * server's changes to the user data before any cell is redrawn. Gifts are not bought here: their
 * cells only open the gift popup with the chosen row.
 */
#include "guild/shop/guild_shop.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/items/stackable_data.h"
#include "data/record_lists.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "guild/shop/guild_gift.h"
#include "net/api_server.h"
#include "protocol/shop_event/shop_refresh.h"
#include "shop/currency/refresh_shop_bar.h"
#include "shop/currency/refresh_times.h"
#include "shop/currency/shop_item.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/purchase/buy_alert.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"
#include "ui/window/window_context.h"

namespace kest {
namespace {

constexpr int kGuildRefreshId = static_cast<int>(EShopRefreshType::GUILD);
constexpr int kLevelText = 2000522;
constexpr int kGiftBanner = 2000953;
constexpr int kShopBanner = 2000682;
constexpr int kRenewDueText = 2003484;
constexpr int kBuyDueText = 2000384;
constexpr int kRenewAskText = 2000379;

// Finds the medal by its item type, so no item id is fixed in code. The first matching row wins,
// and 0 means the table has none.
int GuildMedalId() {
  const auto medal =
      KeTableManager::Instance().ItemMat().Find([](const auto& row) { return row->Type == ItemMatType::GUILD_MEDAL; });
  return medal ? medal->Id : 0;
}

}  // namespace

KEST_REGISTER(KeUISGuildShopItem, KeAssetUI) {
  KEST_FIELDS(m_trIconRoot, m_txItemName, m_txPrice, m_txInvenCount);
  KEST_HANDLERS(OnBtnBuy);
}

// Cells are reused as the list scrolls, so the icon of the previous row goes back to the asset
// manager before a new one is created under the same root. A row whose reward element is not in
// the table gets no new icon or texts.
void KeUISGuildShopItem::SetGuildGiftShopItem(Ref<KeTableShopResourceData> row) {
  m_tableShopResource = std::move(row);
  if (m_goItem) KeAssetManager::Instance().PutBack(EAssetType::UI, m_goItem);
  const auto element = KeTableManager::Instance().RewardElement()[m_tableShopResource->RwdElement];
  if (!element) return;
  m_goItem = KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMax, m_trIconRoot);
  m_txItemName->SetText(KeUIUtils::GetItemName(element->Type, element->Par));
  m_txPrice->SetText(ToNumberString(m_tableShopResource->ReqVal));
  m_txInvenCount->SetText(KeUIUtils::GetItemCount(element->Type, element->Par));
}

void KeUISGuildShopItem::OnBtnBuy() {
  // A cell that has not been filled yet, or that holds a row of another tab, opens nothing.
  if (!m_tableShopResource || m_tableShopResource->ShopTab != EShopType::GUILD_GIFT) return;
  const auto shop = KeUIManager::Instance().WindowOf<KeUIGuildShop>();
  const auto gift = KeUIManager::Instance().OpenPopup<KeUIGuildGift>(KeDefine::UI_GUILD_GIFT, shop);
  if (gift) gift->Init(m_tableShopResource);
}

KEST_REGISTER(KeUISGuildShop, KeAssetUI) {
  KEST_FIELDS(scvItem, scvGiftItem, m_txGuildMedal, m_txGuildLv, m_txGuildDia);
  KEST_OPTIONAL_FIELDS(scvItemEffect, scvGiftItemEffect);
}

void KeUISGuildShop::SetGuildMedal(const std::string& text) { m_txGuildMedal->SetText(text); }
void KeUISGuildShop::SetGuildLv(const std::string& text) { m_txGuildLv->SetText(text); }
void KeUISGuildShop::SetGuildDia(const std::string& text) { m_txGuildDia->SetText(text); }

// Null entries are dropped first, because the lookups by resource_id read through each entry. Both
// lists are members, not locals, since the cell callback reads them again whenever cells are drawn
// later, as RefreshCells does after a purchase.
void KeUISGuildShop::InitGuildShop(List<Ref<ShopRefreshResourceProto>> list) {
  m_listShopInfo = list.Where([](const auto& goods) { return goods != nullptr; });
  dataList = KeShopRefresh::GetRefreshResourceDataList(m_listShopInfo);
  if (dataList.empty()) {
    scvItem->ClearCells();
  } else {
    scvItem->SetItems(dataList.Count(), [this](int index, Handle<Node> cell) {
      const auto item = cell->Get<KeUISShopItemLimitGeneral>();
      if (!item) return;
      const auto& row = dataList[index];
      // The server's state is found by id rather than by index, so the table rows need not stand
      // in the order of the answer. A row without a state counts as 0 bought and 0 discount.
      const auto state = FindBy(m_listShopInfo, &ShopRefreshResourceProto::resource_id, row->Id);
      item->SetShopItem(row, state ? state->buy_cnt : 0, state ? state->discount : 0);
      // The cell reports its purchase to OnBtnBuy instead of sending it, so the check for a due
      // refresh comes before the request.
      item->m_delShopFunc = Guarded([this](int shopId, int count) { OnBtnBuy(shopId, count); });
    });
  }
  if (scvItemEffect) scvItemEffect->Play();
}

void KeUISGuildShop::InitGuildGiftShop() {
  // The rows are kept in a member because the cell callback indexes into them after this method
  // has returned.
  items = KeTableManager::Instance().ShopResource().FindAll(
      [](const auto& row) { return row->ShopTab == EShopType::GUILD_GIFT; });
  if (items.empty()) {
    scvGiftItem->ClearCells();
  } else {
    scvGiftItem->SetItems(items.Count(), [this](int index, Handle<Node> cell) {
      if (const auto item = cell->Get<KeUISGuildShopItem>()) item->SetGuildGiftShopItem(items[index]);
    });
  }
  if (scvGiftItemEffect) scvGiftItemEffect->Play();
}

void KeUISGuildShop::OnBtnBuy(int shopId, int count) {
  const auto shop = KeUIManager::Instance().FindByClass<KeUIGuildShop>();
  if (shop && shop->RefuseWhileDue(kBuyDueText)) return;
  ShopGuildBuyAsync(shopId, count);
}

Task<> KeUISGuildShop::ShopGuildBuyAsync(int shopId, int count) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      KeUIWindowRef::Around(*GetNode()),
      ShopRefreshBuyReq{.refresh_id = kGuildRefreshId, .resource_id = shopId, .cnt = count});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The purchase has already happened on the server, so the user data takes its changes before the
  // check whether the window is still there.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  if (changes->HasPlusDelta) changes->DrawPlusDeltaMessages(true);
  if (const auto state = FindBy(m_listShopInfo, &ShopRefreshResourceProto::resource_id, shopId)) {
    // The answer holds the total bought, not an increase: if 2 were bought before and 1 now, it
    // says 3 and replaces the 2. The cell callback reads this same object, so RefreshCells shows
    // the new count without loading the list again.
    state->buy_cnt = res->buy_cnt;
  }
  if (!context.IsValid()) co_return;
  scvItem->RefreshCells();
}

KEST_REGISTER(KeUIGuildShop, KeUIWindow) {
  KEST_FIELDS(m_UIGuildShop, m_trGnB, m_txBanner, m_goFooterMenu, m_goRefreshTimer, m_txRefreshTimer,
              m_goFreeRefreshTimer, m_txFreeRefreshTimer, m_goNewFreeRefresh, m_goNewRefresh, imgRefreshCost,
              txRefreshCost, m_goImgShop, m_goImgGift, m_imgShopTab, m_imgGiftTab);
  KEST_HANDLERS(OnBtnGuildShop, OnBtnGuildGiftShop, OnBtnRefreshFree, OnBtnRefresh, OnClickShortCut);
}

void KeUIGuildShop::Start() {
  KeUIWindow::Start();
  Options = EUIWindowOption::ExclusiveInLayer;
}

bool KeUIGuildShop::ProcessSelfBackNavigation() {
  Close();
  return true;
}

// Can run more than once for the same window, so everything left from an earlier showing is reset
// before new subscriptions, requests and routines begin.
void KeUIGuildShop::OnSetupView() {
  // An empty list also holds CountDown back until the first goods arrive.
  m_ListShopInfo.clear();
  isGuildDia = false;
  clock.ClearDue();
  // Without this a second setup would add a second set of subscriptions, and each change would
  // update the texts twice.
  subscriptions.Clear();
  KeDataManager& data = KeDataManager::Instance();
  const int medal = GuildMedalId();
  // The event carries only a time, so the count is read afresh from the material data. The medal's
  // id is looked up once and captured, which spares a table search on each update.
  subscriptions.Add(data.Material->UpdatedAt.Subscribe(this, [this, medal](DateTime) {
    m_UIGuildShop->SetGuildMedal(ToNumberString(KeDataManager::Instance().Material->GetCount(medal)));
  }));
  subscriptions.Add(
      data.Guild->Lv.Subscribe(this, [this](int lv) { m_UIGuildShop->SetGuildLv(GetString(kLevelText, lv)); }));
  subscriptions.Add(data.Guild->Crystal.Subscribe(
      this, [this](int crystal) { m_UIGuildShop->SetGuildDia(ToNumberString(crystal)); }));
  subscriptions.Add(bar.Follow(this, {m_txRefreshTimer, m_txFreeRefreshTimer, m_goFreeRefreshTimer, m_goNewFreeRefresh,
                                      m_goNewRefresh, imgRefreshCost, txRefreshCost}));
  ShopInfoAsync();
  SetGnb(false);
  // The earlier routine must end before the next starts, or two loops would tick and both could
  // ask for a reload.
  CoGuildRefresh.Stop();
  CoGuildRefresh = StartRoutine(CountDown());
}

// The one place that switches tabs: whatever belongs to the goods is shown exactly when the gifts
// are hidden. It also records the tab in isGuildDia, which OnClickShortCut reads later.
void KeUIGuildShop::SetGnb(bool gift) {
  isGuildDia = gift;
  m_txBanner->SetText(GetString(gift ? kGiftBanner : kShopBanner));
  if (const auto dia = m_trGnB->Find("GuildDia")) dia->SetActive(gift);
  if (const auto medal = m_trGnB->Find("GuildMedal")) medal->SetActive(!gift);
  m_goImgGift->SetActive(gift);
  m_imgShopTab->SetActive(!gift);
  m_imgGiftTab->SetActive(gift);
  m_UIGuildShop->GiftList()->SetActive(gift);
  for (const auto& node : {m_goImgShop, m_goRefreshTimer, m_goFooterMenu}) node->SetActive(!gift);
  m_UIGuildShop->GoodsList()->SetActive(!gift);
}

// Returning to the goods asks the server again, while the old list stays visible until the answer.
// The gift tab needs no request, since its rows come from the tables.
void KeUIGuildShop::OnBtnGuildShop() {
  ShopInfoAsync();
  SetGnb(false);
}

void KeUIGuildShop::OnBtnGuildGiftShop() {
  m_UIGuildShop->InitGuildGiftShop();
  SetGnb(true);
}

Task<> KeUIGuildShop::ShopInfoAsync() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, ShopRefreshInfoReq{.refresh_id = kGuildRefreshId});
  // On a failure the former goods, clock and count stay as they were.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  m_ListShopInfo = res->resource_list;
  clock.Drawn(res->refresh_info);
  m_UIGuildShop->InitGuildShop(m_ListShopInfo);
  // An answer without refresh_info leaves the bar's count alone. The count is set before
  // ShowButtons, so the buttons are shown after the new number is known.
  if (res->refresh_info) bar.SetCount(res->refresh_info->turn_renew_cnt);
  bar.ShowButtons();
}

// Waits frame by frame until goods have been loaded, then ticks once a second for as long as the
// routine runs. An answer with no goods keeps it waiting, so no times are shown and no refresh is
// watched.
Routine KeUIGuildShop::CountDown() {
  while (m_ListShopInfo.empty()) co_await NextFrame();
  while (true) {
    UpdateRefreshTime();
    co_await Delay(1);
  }
}

// Refresh is due once the goods loaded last have reached their turn or a new shop day, on the server's clock; until
// the server's new goods and count come, buying and renewing are refused.
void KeUIGuildShop::UpdateRefreshTime() {
  const auto row = bar.Row();
  if (!row) return;
  bar.ShowTimes();
  if (clock.Watch(*row)) ShopInfoAsync();
}

// The notice's OK takes her back to the hall, from which the shop opens with the new goods.
bool KeUIGuildShop::RefuseWhileDue(int text) const {
  return clock.RefuseWhileDue(text, [] {
    if (const auto states = KeGameStateManager::Existing()) states->ChangeState(EGameState::Guild);
  });
}
void KeUIGuildShop::OnBtnRefreshFree() {
  if (!RefuseWhileDue(kRenewDueText)) ShopGuildRefreshAsync();
}

void KeUIGuildShop::OnBtnRefresh() {
  // The due check comes before the question, so nobody is asked to confirm a renewal that would be
  // refused at that moment.
  if (RefuseWhileDue(kRenewDueText)) return;
  bar.AskToRenew(nullptr, kRenewAskText, Guarded([this] { ShopGuildRefreshAsync(); }));
}

// The price is checked in the row's own currency before anything is sent.
Task<> KeUIGuildShop::ShopGuildRefreshAsync() {
  if (!bar.CanPayNext()) co_return;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, ShopRefreshRenewReq{.refresh_id = kGuildRefreshId});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The server has charged: a success is always applied.
  KeUserDataChangeset::New(res->change_list)->Apply();
  if (res->refresh_info) bar.SetCount(res->refresh_info->turn_renew_cnt);
  // From here on only the view is concerned, so a window that has closed meanwhile stops here with
  // the charge already applied.
  if (!context.IsValid()) co_return;
  m_ListShopInfo = res->resource_list;
  clock.Drawn(res->refresh_info);
  m_UIGuildShop->InitGuildShop(m_ListShopInfo);
  bar.ShowButtons();
}

void KeUIGuildShop::OnClickShortCut() {
  // The shortcut follows the currency of the open tab: guild crystal for gifts, the medal item for
  // goods.
  if (isGuildDia) return KeUIUtils::OpenShortcut(ItemMethodType::GuildDia);
  KeUIUtils::OpenShortcut(ItemMethodType::Material, GuildMedalId());
}

}  // namespace kest
