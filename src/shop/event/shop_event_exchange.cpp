/*
 * Runs the exchange shop of an event: the window lists the goods from the tables, and each cell
 * sells one of them. Init has to come before the window is set up, since it supplies the event and
 * its table rows. The player's purchase counts are then asked of the server and stored in the
 * shared EventShopData, from which the cells read them, and a countdown closes the window when the
 * event ends. A purchase goes from the cell through the count popup to the server, and its reply
 * updates the shared data and then that cell alone.
 */
#include "shop/event/shop_event_exchange.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/content/event_data.h"
#include "data/data_events.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "engine/widgets/button.h"
#include "net/api_server.h"
#include "protocol/shop_event/event.h"
#include "shop/event/event_banner.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/purchase/buy_alert_count.h"
#include "ui/purchase/cost.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIShopMain;

namespace {

constexpr int kShopRemainText = 2000429;
constexpr int kEventLimitText = 2003565;
constexpr int kDailyLimitText = 2003566;

// By a path of names, each found at any depth below the last, since a button's face wraps what it holds.
Handle<Node> Child(Handle<Node> node, std::string_view path) {
  // Searches depth first: a child's whole subtree comes before its next sibling, and the first
  // match wins. The lambda gets itself as an argument because it cannot name itself.
  const auto findBelow = [](auto& self, const Handle<Node>& from, std::string_view name) -> Handle<Node> {
    for (const auto& child : from->Children()) {
      if (child->Name() == name) return child;
      if (const auto found = self(self, child, name)) return found;
    }
    return nullptr;
  };
  // For "Cost/imgCostType" this finds the first Cost below the button, then imgCostType anywhere
  // below that. A step that finds nothing ends in null, with no second try under another Cost.
  for (const std::string& name : Split(path, '/')) {
    if (!node) return nullptr;
    node = findBelow(findBelow, node, name);
  }
  return node;
}

void SetChildText(const Handle<Node>& node, std::string_view path, std::string_view text) {
  // A button face without this child is passed over, but a child that is found must carry a Text.
  if (const auto child = Child(node, path)) child->Get<Text>()->SetText(text);
}

// The arguments are taken by value because the routine outlives the call that starts it. An end
// already passed skips the loop and calls onEnd at once.
Routine CountDown(DateTime end, Handle<Text> label, std::function<void()> onEnd) {
  while (end > KeTime::NowOnServerTimeZone()) {
    label->SetText(GetString(kShopRemainText, KeUIUtils::ConvertRemainDateTime(end)));
    co_await Delay(1);
  }
  onEnd();
}

}  // namespace

KEST_REGISTER(KeUISShopItemEventExchange, KeAssetUI) {
  KEST_FIELDS(m_trIconRoot, m_txItemName, m_txInvenCount, btnBuy, btnBuyLimit, goSoldOut);
  KEST_HANDLERS(OnBtnExchange);
}

KEST_REGISTER(KeUIShopEventExchange, KeUIWindow) {
  KEST_FIELDS(m_txTitle, txtDesc, txtRemainTime, imgBanner, uiAsset, m_ScvEventShopItem, scvItemEffect);
  KEST_HANDLERS(OnClickCost);
}

// The event's shop number selects both the shop row and its goods. The event is read here, so it
// must not be null.
void KeUIShopEventExchange::Init(Ref<EventMainDataProto> event, bool bHideBanner) {
  eventMainData = std::move(event);
  m_bHideBanner = bHideBanner;
  eventShopData = Tables().EventShop()[eventMainData->event_shop];
  eventShopItemDataList = Tables().EventShopItem().GetList(eventMainData->event_shop);
}

// Some goods have a daily limit, so the window refreshes when a new day starts.
void KeUIShopEventExchange::OnStart() { RefreshOn(Data().Events->NewDay); }

void KeUIShopEventExchange::OnSetupView() {
  // Opened without an event, as a stray shortcut would, it has nothing to sell.
  if (!eventMainData || !eventShopData) return Close();
  if (!m_bHideBanner) ShowEventBanner(eventMainData->meta_id, eventMainData->banner_link);
  m_txTitle->SetText(GetStringOrEmpty(eventMainData->home_btn_name));
  txtDesc->SetText(GetStringOrEmpty(eventShopData->ShopDesc));
  KeUIUtils::SetImage(eventShopData->ShopDescImage, imgBanner);
  uiAsset->GetNode()->SetActive(!eventShopItemDataList.empty());
  if (!eventShopItemDataList.empty()) {
    // The first goods stand for the whole shop: their currency is the one shown at the top, and
    // OnClickCost opens the sources of the same one.
    const auto& first = eventShopItemDataList.front();
    uiAsset->SetAsset(first->CostType, first->CostItem);
  }
  EventShopInfoAsync();
}

void KeUIShopEventExchange::OnClickCost() {
  if (!eventShopItemDataList.empty()) {
    KeUIUtils::OpenShortcut(ItemMethodType::Material, eventShopItemDataList.front()->CostItem);
  }
}

Task<> KeUIShopEventExchange::EventShopInfoAsync() {
  // The window can be set up again while a countdown runs, so the old one is stopped before
  // another can start. It starts again only after a successful reply with the window still on
  // screen.
  countdown.Stop();
  if (!eventShopData) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, EventShopInfoReq{eventShopData->Id});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Stored before the window is checked, so the counts are kept even if it has closed, and before
  // the cells are laid out, because SetShopItem reads them.
  Data().EventShopData->UpdateUserData(res->event_shop_item_list);
  if (!context.IsValid() || !GetNode()->IsActiveInHierarchy()) co_return;
  m_ScvEventShopItem->SetItems(eventShopItemDataList.Count(), Guarded([this](int index, Handle<Node> cell) {
                                 cell->Get<KeUISShopItemEventExchange>()->SetShopItem(eventShopItemDataList[index]);
                               }),
                               false);
  scvItemEffect->Play();
  StartCountdown();
}

void KeUIShopEventExchange::StartCountdown() {
  const DateTime end = KeTime::ConvertToLocalTime(KeTime::ConvertToDateTime(eventMainData->end_at));
  // An event over by the time the counts come stays on the screen, without a countdown.
  if (end <= KeTime::NowOnServerTimeZone()) return;
  countdown = StartRoutine(CountDown(end, txtRemainTime, Guarded([this] { Close(); })));
}

void KeUISShopItemEventExchange::SetShopItem(Ref<KeTableEventShopItemData> row) {
  shopData = std::move(row);
  userData = Data().EventShopData->GetUserData(shopData->Id);
  rwdData = Tables().RewardElement()[shopData->RwdElement];
  // Cells are reused for other goods, so the icon of the earlier ones is taken out before a new
  // one is made.
  KeAssetManager::Instance().PutAssetChild(m_trIconRoot);
  if (rwdData) {
    KeUIUtils::CreateItemIcon(rwdData->Type, rwdData->Par, rwdData->ValMin, m_trIconRoot,
                              EItemIconOptions::HideSubInfo);
    m_txItemName->SetText(KeUIUtils::GetItemName(rwdData->Type, rwdData->Par));
  }
  ShowCounts();
}

// Kept apart from SetShopItem so that a purchase can update the counts without building the icon
// again.
void KeUISShopItemEventExchange::ShowCounts() {
  if (rwdData) m_txInvenCount->SetText(KeUIUtils::GetItemCount(rwdData->Type, rwdData->Par));
  SetBtnBuy();
}

// Chooses between the plain button and the one with a limit, and works out buyableCount: -1 means
// no limit, 0 sold out, and a larger number is what may still be bought.
void KeUISShopItemEventExchange::SetBtnBuy() {
  const bool limited = shopData->BuyDailyMax != 0 || shopData->BuyEventMax != 0;
  const Handle<Node> button = limited ? btnBuyLimit : btnBuy;
  btnBuy->SetActive(!limited);
  btnBuyLimit->SetActive(limited);

  // Reset on each call, as a reused cell would otherwise keep the count of its earlier goods.
  buyableCount = -1;
  if (const auto icon = Child(button, "Cost/imgCostType")) {
    KeUIUtils::SetCostIcon(icon->Get<Image>(), shopData->CostType, shopData->CostItem);
  }
  SetChildText(button, "Cost/txtCostValue", ToNumberString(shopData->ReqVal));
  const auto showLimit = [&](int limit, int bought, int text) {
    // Stops at 0, so that buying over the limit never reads as unlimited.
    buyableCount = std::max(limit - bought, 0);
    SetChildText(button, "txtBuyDesc", GetString(text));
    SetChildText(button, "txtBuyLimit", Format("{0}/{1}", buyableCount, limit));
    if (const auto disabled = Child(button, "Disabled")) disabled->SetActive(buyableCount == 0);
  };
  // The daily limit is taken first, and the event limit counts only where there is no daily one.
  // With a daily limit of 5 and 3 bought today, buyableCount is 2 and the label reads "2/5"; with
  // 5 bought it is 0, and the button is disabled and marked sold out.
  if (shopData->BuyDailyMax > 0) {
    showLimit(shopData->BuyDailyMax, userData->buy_daily, kDailyLimitText);
  } else if (shopData->BuyEventMax > 0) {
    showLimit(shopData->BuyEventMax, userData->buy_event, kEventLimitText);
  }
  // Inactive objects are searched too, so the button is found even while part of the cell is
  // hidden. Goods without a limit stay pressable, as -1 is not 0.
  if (const auto pressable = button->GetInChildren<Button>(Include::Inactive)) {
    pressable->SetInteractable(buyableCount != 0);
  }
  goSoldOut->SetActive(buyableCount == 0);
}

void KeUISShopItemEventExchange::OnBtnExchange() {
  if (!shopData || buyableCount == 0) return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIBuyAlertCount>(
      KeDefine::UI_BUYALERT_COUNT, KeUIManager::Instance().WindowOf<KeUIShopMain>());
  if (!popup) return;
  popup->SetCost(shopData->CostType, shopData->ReqVal, shopData->CostItem);
  // Goods without a limit pass -1 on to the popup.
  popup->SetMaxBuyCount(buyableCount);
  popup->SetOnConfirm(Guarded([this](int count) { BuyAsync(count); }));
}

Task<> KeUISShopItemEventExchange::BuyAsync(int count) {
  // Holds the goods the purchase began with, since the cell may be given another row during the
  // wait. The request and the check after it both use this one.
  const auto row = shopData;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      KeUIWindowRef::Around(*GetNode()),
      EventShopBuyReq{.shop_id = row->EventShop, .shop_item_id = row->Id, .buy_count = count});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Both updates come before the cell is checked, because the purchase has been made whether or
  // not the window is still open.
  KeUserDataChangeset::New(res->item_change_list)->Apply()->DrawPlusDeltaMessages(true);
  Data().EventShopData->UpdateUserData(res->event_shop_change_list);
  // A cell of a window still open may have been given other goods meanwhile.
  if (!context.IsValid() || shopData != row) co_return;
  // Fetched again after the update, so that the counts shown come from the stored data as it now
  // stands.
  userData = Data().EventShopData->GetUserData(row->Id);
  ShowCounts();
}

}  // namespace kest
