/*
 * Lists the diamond products that can be bought through the store and starts a purchase when one
 * is tapped. SetDiaShop picks and sorts the table rows into listItem, then gives the scroll view a
 * count and a callback. The callback fills cells from listItem by index, so the list must stay in
 * step with what the view was last told.
 */
#include "shop/paid/shop_diamond.h"

#include "core/utils/number_extensions.h"
#include "data/shorthands.h"
#include "engine/base/sort.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "shop/paid/shop_purchase.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"

namespace kest {
namespace {

constexpr int kTextVipExp = 2002207;

}  // namespace

KEST_REGISTER(KeUISDiamondShopItem, KeAssetUI) {
  KEST_FIELDS(m_imgIcon, m_txCnt, m_txPrice, trVipExp, txVipExp, goBonus, txtBonusCount);
  KEST_HANDLERS(OnBtnItem);
}

void KeUISDiamondShopItem::SetVipShopItem(Ref<KeTableShopDiaData> shopItem) {
  // Kept for the button, which does nothing on a cell that hasn't been filled yet. The row passed
  // in must not be null, as it's read right away.
  diaShop = shopItem;
  KeUIUtils::SetTableIconImage(shopItem->Icon, m_imgIcon);
  m_txPrice->SetText(Format("{0} {1}", shopItem->Price, shopItem->Currency));
  trVipExp->SetActive(shopItem->VipExp >= 1);
  if (shopItem->VipExp >= 1) txVipExp->SetText(GetString(kTextVipExp, ToNumberString(shopItem->VipExp)));
  // A recycled cell must not keep the bonus of the product it showed before.
  goBonus->SetActive(shopItem->ShowReward != 0 && shopItem->ShowBonus > 0);
  // A reward of 0 shows a dash and no bonus, even if ShowBonus is set. With a reward of 500 and a
  // bonus of 50 the cell reads "X 500" and "+50".
  if (shopItem->ShowReward == 0) return m_txCnt->SetText("-");
  m_txCnt->SetText(Format("X {0}", ToNumberString(shopItem->ShowReward)));
  if (shopItem->ShowBonus > 0) txtBonusCount->SetText("+" + ToNumberString(shopItem->ShowBonus));
}

void KeUISDiamondShopItem::OnBtnItem() {
  if (diaShop) KeShopPurchase::RequestPurchase(diaShop->Id, diaShop->GoogleProductID);
}

KEST_REGISTER(KeUISShopDiamond, Component) { KEST_FIELDS(m_ScvIconShopDiamondItem, scvItemEffect); }

void KeUISShopDiamond::SetDiaShop(bool bReset) {
  // Leaves before the list is cleared, so whatever was listed earlier stays.
  if (Tables().GameConstant()->ShowDiaShop == 0) return;
  listItem.clear();
  for (const auto row : Tables().ShopDia()) {
    // Rows without a store product id are left out, since the purchase request is made with that
    // id.
    if (!row->GoogleProductID.empty()) listItem.push_back(row);
  }
  // Rows with equal TabOrder keep the table's order: orders 2, 1, 2 put the second row first, then
  // the first, then the third.
  StableSortBy(listItem, [](const auto& row) { return row->TabOrder; });
  SetDiamondShopScView(bReset);
}

void KeUISShopDiamond::SetDiamondShopScView(bool bReset) {
  // An empty list clears the cells and plays no entry effect.
  if (listItem.empty()) return m_ScvIconShopDiamondItem->ClearCells();
  m_ScvIconShopDiamondItem->SetItems(
      listItem.Count(), Guarded([this](int index, Handle<Node> cell) { OnUpdateDiamondShopItem(index, cell); }),
      bReset);
  scvItemEffect->Play();
}

void KeUISShopDiamond::OnUpdateDiamondShopItem(int iIndex, Handle<Node> go) {
  const auto cell = go ? go->Get<KeUISDiamondShopItem>() : nullptr;
  // The index is checked against the list as it is now, which may be shorter than when the view
  // got its count.
  if (cell && iIndex < listItem.Count()) cell->SetVipShopItem(listItem[iIndex]);
}

}  // namespace kest
