/*
 * Fills shop cells from a table row and takes a purchase from the tap to the list's callback. The
 * base class resolves the row's reward into icon, name and owned count; the derived cells add the
 * price, discount ribbons and either a buying limit or currency marks. A tap on buy opens a popup,
 * its confirmation checks that the player can pay, and only then does m_delShopFunc receive the
 * row's id. That callback is cleared by each fill of a derived cell, so the list has to set it
 * again afterwards. Nothing here sends a request itself.
 */
#include "shop/currency/shop_item.h"

#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon.h"
#include "items/tooltips/tooltip_rwd_item.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/buttons/button_ex.h"
#include "ui/purchase/buy_alert.h"
#include "ui/purchase/buy_alert_count.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

// A declaration is enough for these two, which serve here just as template arguments of WindowOf.
class KeUIBenefitsMain;
class KeUIShopMain;

namespace {

constexpr int kTextPurchaseTitle = 2003559;
constexpr int kTextHowMany = 2000418;
// Despite the name, KeUISShopItemGeneral shows this text whatever the row costs;
// KeUISShopItemLimitGeneral keeps it for diamonds.
constexpr int kTextConfirmDiamonds = 2000382;
constexpr int kTextCannotAfford = 2000385;
constexpr int kRedDiscount = 1;
constexpr int kYellowDiscount = 2;

// Decides in KeUISShopItemLimitGeneral whether a purchase needs a second confirmation.
bool IsDiamonds(CostType type) { return type == CostType::DiaFreeFirst || type == CostType::DiaPaidOnly; }

// The icon of the material that pays, or 0 for a currency.
int CostIconId(CostType type, int costItem) {
  if (type != CostType::Material) return 0;
  const auto material = KeTableManager::Instance().ItemMat()[costItem];
  return material ? material->Icon : 0;
}

// What the player holds of the goods; the currencies count too, unlike in the icons.
std::string OwnedText(RwdType type, int itemId) {
  switch (type) {
    case RwdType::GoldFree: return ToNumberString(KeUIUtils::GetUserData(CostType::Gold));
    case RwdType::DiaFree:
    // Free and paid diamonds show the same balance, the one that DiaFreeFirst draws on.
    case RwdType::DiaPaid: return ToNumberString(KeUIUtils::GetUserData(CostType::DiaFreeFirst));
    default: return KeUIUtils::GetItemCount(type, itemId, true);
  }
}

KeUIWindowRef ShopWindow() {
  const KeUIWindowRef shop = KeUIManager::Instance().WindowOf<KeUIShopMain>();
  // The cells can also be shown while the shop is closed, in which case the popup gets an empty
  // reference as its parent.
  return shop.IsOpened() ? shop : KeUIWindowRef{};
}

}  // namespace

KEST_REGISTER(KeUISShopItem, KeAssetUI) {
  KEST_FIELDS(m_trPosItem, m_txName, m_txCost, m_goBtnBuy, m_txInvenCount);
  KEST_HANDLERS(OnBtnBuy);
}

void KeUISShopItem::SetShopItem(Ref<KeTableShopResourceData> row) {
  m_TableShopResource = row;
  ShowGoods(row->CostType, row->RwdElement);
}

void KeUISShopItem::SetShopItem(Ref<KeTableShopRefreshResourceData> row) {
  m_TableShopRefreshResource = row;
  ShowGoods(row->CostType, row->RwdElement);
}

void KeUISShopItem::SetShopItem(Ref<KeTableShopVendorItemData> row) {
  m_TableShopVendorItem = row;
  ShowGoods(row->CostType, row->RwdElement);
}

// Shared by the three kinds of row, which differ in their type but all name a cost and a reward
// element. An element that is not in the table gives an unknown type with id and count 0. The
// price is not set here; that is left to SetCost or to the derived class.
void KeUISShopItem::ShowGoods(CostType costType, int rewardElement) {
  m_CostType = costType;
  const auto element = KeTableManager::Instance().RewardElement()[rewardElement];
  m_ItemType = element ? element->Type : RwdType::Unknown;
  const int itemId = element ? element->Par : 0;
  m_iItemCount = element ? element->ValMin : 0;
  // This comes before the new icon is made, since m_uiItemIcon is about to be overwritten and the
  // old icon could no longer be put back.
  PutIcon();
  equipID = m_ItemType == RwdType::Equip ? itemId : 0;

  if (const Handle<Node> icon = KeUIUtils::CreateItemIcon(m_ItemType, itemId, m_iItemCount, m_trPosItem)) {
    icon->SetScale({1, 1});
    m_uiItemIcon = icon->Get<KeUIIcon>();
    m_uiItemIcon->SetOnClick(Guarded([this] { OnBtnShopItem(); }));
    if (const auto item = icon->Get<KeUIIconItem>()) item->SetSubInfoActive(false);
  }
  m_stItemName = KeUIUtils::GetItemName(m_ItemType, itemId);
  m_stItemDesc = KeUIUtils::GetItemDesc(m_ItemType, itemId);
  m_txInvenCount->SetText(OwnedText(m_ItemType, itemId));
  m_txName->SetText(m_stItemName);
}

void KeUISShopItem::PutIcon() {
  // The exchange empties the handle as it hands the icon over, so a second call finds nothing to
  // put back.
  if (m_uiItemIcon) std::exchange(m_uiItemIcon, nullptr)->PutAsset();
}

void KeUISShopItem::OnUnload() { PutIcon(); }

void KeUISShopItem::SetCost(int) {
  // The discount is ignored: a plain resource row has one price. Without such a row the text is
  // emptied, so that a recycled cell keeps no old price.
  m_txCost->SetText(m_TableShopResource ? ToNumberString(m_TableShopResource->ReqVal) : std::string());
}

void KeUISShopItem::OnBtnShopItem() {
  const Handle<Node> anchor = m_uiItemIcon ? m_uiItemIcon->GetNode() : GetNode();
  if (m_ItemType == RwdType::Equip && equipID != 0) {
    // Equipment missing from the table falls through to the plain tooltip with name and
    // description.
    if (const auto equip = KeTableManager::Instance().ItemEquip()[equipID]) return OpenItemTooltip(equip, anchor);
  }
  OpenItemTooltip(m_stItemName, m_stItemDesc, anchor);
}

KEST_REGISTER(KeUISShopItemLimitGeneral, KeUISShopItem) {
  KEST_FIELDS(m_imgCostType, m_goSoldOut, m_goBtnDisable, m_txBuyLimit, m_goRedDiscount, m_txRedDiscount,
              m_goYellowDiscount, m_txYellowDiscount);
}

void KeUISShopItemLimitGeneral::SetShopItem(Ref<KeTableShopRefreshResourceData> tableShopResource, int iBuyCount,
                                            int iDiscount) {
  m_delShopFunc = nullptr;
  // The count has to be stored before ShowLimit, which compares it with the row's limit.
  m_iBuyCount = iBuyCount;
  curDataType = ShopDataType::REFRESH;
  // The base class has to be named, because the overload declared in this class hides the
  // inherited ones.
  KeUISShopItem::SetShopItem(tableShopResource);
  ShowLimit(tableShopResource->CostType, tableShopResource->CostItem, tableShopResource->BuyMax);
  SetCost(iDiscount);
}

void KeUISShopItemLimitGeneral::SetShopVendorItem(Ref<KeTableShopVendorItemData> tableShopVendor, int iBuyCount) {
  m_delShopFunc = nullptr;
  m_iBuyCount = iBuyCount;
  curDataType = ShopDataType::VENDOR;
  KeUISShopItem::SetShopItem(tableShopVendor);
  ShowLimit(tableShopVendor->CostType, tableShopVendor->CostItem, tableShopVendor->BuyMax);
  // Vendor rows have no discount, but the cell may have shown a refreshing shop's row before, with
  // a ribbon still on.
  Badges().Hide();
  m_iBuyCost = tableShopVendor->ReqVal;
  m_txCost->SetText(ToNumberString(m_iBuyCost));
}

void KeUISShopItemLimitGeneral::ShowLimit(CostType costType, int costItem, int buyMax) {
  KeUIUtils::SetCostTypeIcon(m_imgCostType, costType, CostIconId(costType, costItem));
  // With 3 bought of 5 the text reads 3/5 and the button works; at 5/5 the sold-out marks appear.
  // A limit of 0 counts as sold out from the start.
  const bool isAvailable = m_iBuyCount < buyMax;
  m_goSoldOut->SetActive(!isAvailable);
  m_goBtnDisable->SetActive(!isAvailable);
  m_goBtnBuy->SetInteractable(isAvailable);
  m_txBuyLimit->SetText(Format("{0}/{1}", m_iBuyCount, buyMax));
}

int KeShopDiscountBadges::Show(const KeTableShopRefreshResourceData& row, int kind) const {
  // The share is a fraction: 0.25 is written as 25 and 0.125 as 12.5. A share of 0, or a kind that
  // is neither red nor yellow, hides both ribbons, and the price is returned all the same.
  const float share = RefreshGoodsDiscount(row, kind);
  // A plain number: the ribbon says what it counts.
  const std::string percent = ToNumberString(share * 100.0f, "0.##");
  red->SetActive(share > 0 && kind == kRedDiscount);
  yellow->SetActive(share > 0 && kind == kYellowDiscount);
  redText->SetText(percent);
  yellowText->SetText(percent);
  return RefreshGoodsPrice(row, kind);
}

void KeShopDiscountBadges::Hide() const {
  red->SetActive(false);
  yellow->SetActive(false);
}

KeShopDiscountBadges KeUISShopItemLimitGeneral::Badges() const {
  // The order has to match the members of KeShopDiscountBadges, as this is a plain aggregate: red
  // node and text, then yellow.
  return {m_goRedDiscount, m_txRedDiscount, m_goYellowDiscount, m_txYellowDiscount};
}

void KeUISShopItemLimitGeneral::SetCost(int iDiscount) {
  if (!m_TableShopRefreshResource) return;
  // The discounted price is kept as well as shown, so the popup and the later check of funds use
  // the same figure the player saw.
  m_iBuyCost = Badges().Show(*m_TableShopRefreshResource, iDiscount);
  m_txCost->SetText(ToNumberString(m_iBuyCost));
}

KeUISShopItemLimitGeneral::Terms KeUISShopItemLimitGeneral::CurrentTerms() const {
  // The kind is tested first because a vendor fill leaves an earlier refresh row in place; going
  // by that row alone would sell the wrong goods.
  if (curDataType == ShopDataType::VENDOR && m_TableShopVendorItem) {
    return {m_TableShopVendorItem->Id, m_TableShopVendorItem->BuyMax, m_TableShopVendorItem->CostItem};
  }
  if (m_TableShopRefreshResource) {
    return {m_TableShopRefreshResource->Id, m_TableShopRefreshResource->BuyMax, m_TableShopRefreshResource->CostItem};
  }
  return {};
}

void KeUISShopItemLimitGeneral::OnBtnBuy() {
  const Terms terms = CurrentTerms();
  // An id of 0 comes from the empty Terms and means that no row has been set.
  if (terms.id == 0 || m_iBuyCount >= terms.buyMax) return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIBuyAlertCount>(KeDefine::UI_BUYALERT_COUNT, ShopWindow());
  if (!popup) return;
  // With a limit of 5 and 3 already bought, the player can pick at most 2.
  popup->SetMaxBuyCount(terms.buyMax - m_iBuyCount);
  popup->SetText(GetString(kTextPurchaseTitle), GetString(kTextHowMany));
  popup->SetCost(m_CostType, m_iBuyCost, terms.costItem);
  popup->SetOnConfirm(Guarded([this](int count) { CheckGenaralItem(count); }));
}

// Second step of a purchase, reached once a count is chosen. It stops with a message when the
// player cannot pay, calls the list directly for most costs and asks once more when diamonds are
// spent.
void KeUISShopItemLimitGeneral::CheckGenaralItem(int count) {
  const Terms terms = CurrentTerms();
  // The product is widened before multiplying: 1,000 items at 3,000,000 each make 3,000,000,000,
  // which no longer fits a 32-bit int.
  const std::int64_t total = std::int64_t{count} * m_iBuyCost;
  if (m_CostType == CostType::Material) {
    // A material cost without a material is an error in the table, so it is logged and not shown
    // to the player.
    if (terms.costItem == 0) return KeDebug::LogError("[KeUIShopJewBuyAlert/Init]ShopResource table ReqMatType 0.");
    if (!KeUIUtils::ReqCheckItemMatCount(terms.costItem, total))
      return KeUIUtils::DrawLineMsg(GetString(kTextCannotAfford));
  } else if (!KeUIUtils::ReqCheckUserData(m_CostType, terms.costItem, total, true)) {
    return KeUIUtils::DrawLineMsg(GetString(kTextCannotAfford));
  }
  if (!m_delShopFunc) return;
  // The diamond popup may be confirmed after the cell has been refilled, which clears the member.
  // The copy, with the id and count captured below, keeps the order as it was asked.
  const DelShopFunc buy = m_delShopFunc;
  if (!IsDiamonds(m_CostType)) return buy(terms.id, count);

  const auto confirm = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!confirm) return;
  confirm->SetText(GetString(kTextConfirmDiamonds, m_stItemName, count));
  confirm->SetCost(m_CostType, total);
  confirm->SetOnConfirm([buy, id = terms.id, count] { buy(id, count); });
}

}  // namespace kest

namespace kest {

KEST_REGISTER(KeUISShopItemGeneral, KeUISShopItem) {
  KEST_FIELDS(m_goDia, m_goGold, m_goSilver, m_goPvpPoint, m_goRedDiscount, m_txRedDiscount, m_goYellowDiscount,
              m_txYellowDiscount);
}

void KeUISShopItemGeneral::SetShopItem(Ref<KeTableShopRefreshResourceData> tableShopResource, int iDiscount) {
  m_delShopFunc = nullptr;
  KeUISShopItem::SetShopItem(tableShopResource);
  const CostType cost = tableShopResource->CostType;
  // Stays null for currencies and for rows without a material id, which turns off both material
  // marks below.
  const auto material = cost == CostType::Material && tableShopResource->CostItem > 0
                            ? KeTableManager::Instance().ItemMat()[tableShopResource->CostItem]
                            : nullptr;
  // At most one of the four marks shows. A cost outside these, such as paid-only diamonds or
  // another material, shows none.
  m_goDia->SetActive(cost == CostType::DiaFreeFirst);
  m_goGold->SetActive(cost == CostType::Gold);
  m_goSilver->SetActive(material && material->Type == ItemMatType::RUNE_MEDAL);
  m_goPvpPoint->SetActive(material && material->Type == ItemMatType::PVP_POINT);
  SetCost(iDiscount);
}

void KeUISShopItemGeneral::SetCost(int iDiscount) {
  if (!m_TableShopRefreshResource) return;
  // m_iBuyCnt receives the discounted price, not a count; the popup and the check of funds both
  // read it.
  m_iBuyCnt = KeShopDiscountBadges{m_goRedDiscount, m_txRedDiscount, m_goYellowDiscount, m_txYellowDiscount}.Show(
      *m_TableShopRefreshResource, iDiscount);
  m_txCost->SetText(ToNumberString(m_iBuyCnt));
}

void KeUISShopItemGeneral::OnBtnBuy() {
  if (!m_TableShopRefreshResource) return;
  KeUIWindowRef parent;
  // The tab decides which window the popup belongs to, as these cells serve the benefits window
  // too. A tab not named here opens no popup, so its goods cannot be bought through this cell.
  switch (m_TableShopRefreshResource->ShopTab) {
    case EShopType::VIP: parent = KeUIManager::Instance().WindowOf<KeUIBenefitsMain>(); break;
    case EShopType::PVP:
    case EShopType::GENERAL: parent = ShopWindow(); break;
    default: return;
  }
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT, parent);
  if (!popup) return;
  // The number in the text is how many goods one purchase gives, taken from the reward element.
  popup->SetText(GetString(kTextConfirmDiamonds, m_stItemName, m_iItemCount));
  popup->SetCost(m_CostType, m_iBuyCnt, m_TableShopRefreshResource->CostItem);
  popup->SetOnConfirm(Guarded([this] { CheckGenaralItem(); }));
}

void KeUISShopItemGeneral::CheckGenaralItem() {
  // The row is not tested again, as this runs only from the popup that OnBtnBuy opens after
  // finding one.
  const int costItem = m_TableShopRefreshResource->CostItem;
  if (m_CostType == CostType::Material) {
    if (costItem == 0) return KeDebug::LogError("[KeUIShopJewBuyAlert/Init]ShopResource table ReqMatType 0.");
    if (!KeUIUtils::ReqCheckItemMatCount(costItem, m_iBuyCnt))
      return KeUIUtils::DrawLineMsg(GetString(kTextCannotAfford));
  } else if (!KeUIUtils::ReqCheckUserData(m_CostType, costItem, m_iBuyCnt, true)) {
    return KeUIUtils::DrawLineMsg(GetString(kTextCannotAfford));
  }
  // The player has already confirmed the price in the popup, so unlike in the limited cell no
  // further question follows.
  if (m_delShopFunc) m_delShopFunc(m_TableShopRefreshResource->Id);
}

}  // namespace kest
