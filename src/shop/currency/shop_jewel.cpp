/*
 * Sells jewels, grouped by type under a row of toggles. SetJewelShop sorts the shop table into
 * lists by jewel type and shows one of them; a toggle later swaps currentList without reading the
 * table again. The scroll view fills its cells through OnUpdateItem, and a cell opens the count
 * popup and starts the request. After a successful purchase the user data is updated first and
 * then the shop window is told to refresh the tab, so the cells show the new counts.
 */
#include "shop/currency/shop_jewel.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "items/icons/icon.h"
#include "items/tooltips/tooltip_rwd_item.h"
#include "net/api_server.h"
#include "protocol/shop_event/shop.h"
#include "shop/currency/shop_main.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/purchase/buy_alert_count.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/items.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextBuyTitle = 2000410;
constexpr int kTextBuyMessage = 2000411;

Ref<KeTableRwdElementData> RewardOf(const KeTableShopResourceData& row) {
  return Tables().RewardElement()[row.RwdElement];
}

Task<> ShopResourceBuyAsync(Handle<KeUIShopMain> shop, int shopId, int count) {
  // The shop is passed to Send so that the context can tell, once the reply is in, whether the
  // window is still there to be refreshed. The user data is updated in either case.
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(shop, ShopResourceBuyReq{.shop_id = shopId, .buy_count = count});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUserDataChangeset::New(res->change_list)->Apply()->DrawPlusDeltaMessages(true);
  if (context.IsValid()) shop->UpdateJewelShop();
}

}  // namespace

KEST_REGISTER(KeUISShopItemJewel, KeAssetUI) {
  KEST_FIELDS(m_trPosItem, m_txInvenCount, m_txName, m_txPrice);
  KEST_HANDLERS(OnBtnShopItem, OnBtnBuy);
}

void KeUISShopItemJewel::SetShopItem(Ref<KeTableShopResourceData> row) {
  m_TableShopResource = row;
  const auto reward = row ? RewardOf(*row) : nullptr;
  if (!reward) return;
  m_ItemType = reward->Type;
  // Reset to 0 for other goods, so a recycled cell does not open the tooltip of the equipment it
  // showed before.
  equipID = reward->Type == RwdType::Equip ? reward->Par : 0;
  // Clears whatever icon the cell held; without it a refill would stack the new icon on the old
  // one.
  KeAssetManager::Instance().PutAssetChild(m_trPosItem);
  m_uiItemIcon =
      KeUIUtils::CreateItemIcon(reward->Type, reward->Par, reward->ValMin, m_trPosItem, EItemIconOptions::HideSubInfo);
  if (m_uiItemIcon) {
    m_uiItemIcon->SetScale({1, 1});
    // Here a tap on the icon buys, while the tooltip has its own handler, OnBtnShopItem.
    if (const auto icon = m_uiItemIcon->Get<KeUIIcon>()) icon->SetOnClick(Guarded([this] { OnBtnBuy(); }));
  }
  m_stItemName = KeUIUtils::GetItemName(reward->Type, reward->Par);
  m_stItemDesc = KeUIUtils::GetItemDesc(reward->Type, reward->Par);
  m_txName->SetText(m_stItemName);
  m_txInvenCount->SetText(KeUIUtils::GetItemCount(reward->Type, reward->Par, true));
  std::string price = ToNumberString(row->ReqVal);
  // Some goods cost gold on top of the main price: 300 with 50 gold reads "300 + 50", and with no
  // gold just "300".
  if (row->Gold > 0) price += " + " + ToNumberString(row->Gold);
  m_txPrice->SetText(price);
}

void KeUISShopItemJewel::OnBtnShopItem() {
  const auto anchor = m_uiItemIcon ? m_uiItemIcon : GetNode();
  if (equipID != 0) {
    if (const auto equip = Tables().ItemEquip()[equipID]) return OpenItemTooltip(equip, anchor);
  }
  OpenItemTooltip(m_stItemName, m_stItemDesc, anchor);
}

void KeUISShopItemJewel::OnBtnBuy() {
  // The popup callback captures the shop handle and the row's id instead of the cell, so a refill
  // or unload of the cell does not change the order.
  const auto row = m_TableShopResource;
  if (!row) return;
  const Handle<KeUIShopMain> shop = GetNode()->GetInParents<KeUIShopMain>(KeUIShopMain::PartKey());
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIBuyAlertCountGold>(KeDefine::UI_BUYALERT_COUNT_GOLD, shop);
  if (!popup) return;
  popup->SetText(GetString(kTextBuyTitle), GetString(kTextBuyMessage));
  popup->SetCost(row->CostType, row->ReqVal, row->CostItem, row->Gold);
  popup->SetOnConfirm([shop, id = row->Id](int count) { ShopResourceBuyAsync(shop, id, count); });
}

void KeUISShopItemJewel::OnUnload() {
  KeAssetUI::OnUnload();
  KeAssetManager::Instance().PutAssetChild(m_trPosItem);
  // Without a handle to the icon just put back, OnBtnShopItem anchors its tooltip to the cell
  // itself.
  m_uiItemIcon = nullptr;
}

KEST_REGISTER(KeUISShopJewel, Component) {
  KEST_FIELDS(m_ScvIconShopJewelItem, m_toggleItem, m_jewelName);
  KEST_OPTIONAL_FIELDS(scvItemEffect);
  KEST_HANDLERS(OnBtnToggle);
}

// Keeps a row only if it is on the jewel tab, its reward is a jewel and that jewel is in the item
// table. Rows stay in table order within a type, and a type without goods has no entry at all.
std::map<int, List<Ref<KeTableShopResourceData>>> KeUISShopJewel::GoodsByType() {
  std::map<int, List<Ref<KeTableShopResourceData>>> byType;
  for (const auto& row : Tables().ShopResource()) {
    if (row->ShopTab != EShopType::JEWEL) continue;
    const auto reward = RewardOf(*row);
    if (!reward || reward->Type != RwdType::Jewel) continue;
    const auto jewel = Tables().ItemJewel()[reward->Par];
    if (jewel) byType[jewel->Type].push_back(row);
  }
  return byType;
}

void KeUISShopJewel::SetJewelShop(bool bReset, int type) {
  // The lists are rebuilt before a toggle is switched, because OnBtnToggle looks up its goods in
  // m_JewelList.
  m_JewelList = GoodsByType();
  currentType = type;
  // Types count from 1 and toggles from 0, so type 3 switches the toggle at index 2. A type
  // without a toggle skips this step but still has its list shown.
  if (m_toggleItem.HasIndex(type - 1)) m_toggleItem[type - 1]->SetIsOn(true);
  const auto found = m_JewelList.find(currentType);
  // find is used instead of the map's index operator, which would add an empty entry for a type
  // that has no goods.
  currentList = found == m_JewelList.end() ? List<Ref<KeTableShopResourceData>>{} : found->second;
  ShowList(bReset);
}

void KeUISShopJewel::OnBtnToggle(int type) {
  if (!m_toggleItem.HasIndex(type - 1)) return;
  const auto& toggle = m_toggleItem[type - 1];
  // The mark follows the toggle both ways. This stands before the early return, so that a toggle
  // being switched off hides its mark without changing the list.
  if (const auto active = toggle->GetNode()->Find("Active")) active->SetActive(toggle->IsOn());
  if (!toggle->IsOn()) return;
  currentType = type;
  const auto found = m_JewelList.find(type);
  currentList = found == m_JewelList.end() ? List<Ref<KeTableShopResourceData>>{} : found->second;
  ShowList(true);
}

void KeUISShopJewel::ShowList(bool bReset) {
  if (currentList.empty()) return m_ScvIconShopJewelItem->ClearCells();
  // The goods of a list share one jewel type, so the heading takes its name from the first of
  // them.
  const auto reward = RewardOf(*currentList[0]);
  if (reward) m_jewelName->SetText(KeUIUtils::GetItemName(reward->Type, reward->Par));
  // The cells read currentList when they are filled, so it has to hold the chosen type before this
  // call.
  m_ScvIconShopJewelItem->SetItems(
      currentList.Count(), Guarded([this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); }), bReset);
  if (scvItemEffect) scvItemEffect->Play();
}

void KeUISShopJewel::OnUpdateItem(int index, Handle<Node> go) {
  const auto cell = go ? go->Get<KeUISShopItemJewel>() : Handle<KeUISShopItemJewel>{};
  // The index is checked against the present list, which may have been replaced since the cells
  // were handed out.
  if (cell && currentList.HasIndex(index)) cell->SetShopItem(currentList[index]);
}

void KeUISShopJewel::ResetScrollView() {
  // Only the cells go; the sorted lists stay, so a toggle can fill the view again.
  m_ScvIconShopJewelItem->ClearCells();
  if (scvItemEffect) scvItemEffect->GetNode()->SetLocalPosition({0, 0});
}

}  // namespace kest
