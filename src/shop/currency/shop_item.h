#pragma once

#include <functional>
#include <string>

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/catalogue/kinds.h"

namespace kest {

class ButtonEx;
class Image;
class KeUIIcon;
class Text;
struct KeTableShopRefreshResourceData;
struct KeTableShopResourceData;
struct KeTableShopVendorItemData;

// A cell that sells one row of a shop table: its icon, name, the player's count and the price. A tap of the icon
// shows what it is. Cells are recycled, so every fill sets all that shows.
class KeUISShopItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetShopItem(Ref<KeTableShopResourceData> row);
  void SetShopItem(Ref<KeTableShopRefreshResourceData> row);
  void SetShopItem(Ref<KeTableShopVendorItemData> row);
  virtual void SetCost(int iDiscount);
  virtual void OnBtnBuy() {}
  void OnBtnShopItem();

 protected:
  void OnUnload() override;

  Handle<Node> m_trPosItem;
  Handle<Text> m_txName;
  Handle<Text> m_txCost;
  Handle<ButtonEx> m_goBtnBuy;
  Handle<Text> m_txInvenCount;

  Ref<KeTableShopResourceData> m_TableShopResource;
  Ref<KeTableShopRefreshResourceData> m_TableShopRefreshResource;
  Ref<KeTableShopVendorItemData> m_TableShopVendorItem;
  RwdType m_ItemType{};
  CostType m_CostType{};
  std::string m_stItemName;
  std::string m_stItemDesc;
  int m_iItemCount = 0;
  Handle<KeUIIcon> m_uiItemIcon;
  int equipID = 0;

 private:
  void ShowGoods(CostType costType, int rewardElement);
  void PutIcon();
};

enum class ShopDataType { REFRESH = 0, VENDOR = 1 };

// The red and the yellow discount of a refreshing shop's goods; at most one shows.
struct KeShopDiscountBadges {
  // Gives the price after the discount of that kind.
  int Show(const KeTableShopRefreshResourceData& row, int kind) const;
  void Hide() const;

  Handle<Node> red;
  Handle<Text> redText;
  Handle<Node> yellow;
  Handle<Text> yellowText;
};

// Receives the row's id and how many the player chose.
using DelShopFunc = std::function<void(int shopId, int count)>;

// Goods with a limit for each list: the player picks how many, up to what is left; sold-out goods cannot be bought.
// Refreshing shops may offer them at one of two discounts.
class KeUISShopItemLimitGeneral : public KeUISShopItem {
  KEST_COMPONENT;

 public:
  void SetShopItem(Ref<KeTableShopRefreshResourceData> tableShopResource, int iBuyCount, int iDiscount);
  void SetShopVendorItem(Ref<KeTableShopVendorItemData> tableShopVendor, int iBuyCount);
  void SetCost(int iDiscount) override;
  void OnBtnBuy() override;

  // Set by the list after each fill, which clears it.
  DelShopFunc m_delShopFunc;

 private:
  // The price, limit and material of the row that shows.
  struct Terms {
    int id = 0;
    int buyMax = 0;
    int costItem = 0;
  };
  Terms CurrentTerms() const;
  void ShowLimit(CostType costType, int costItem, int buyMax);
  KeShopDiscountBadges Badges() const;
  void CheckGenaralItem(int count);

  Handle<Image> m_imgCostType;
  Handle<Node> m_goSoldOut;
  Handle<Node> m_goBtnDisable;
  Handle<Text> m_txBuyLimit;
  Handle<Node> m_goRedDiscount;
  Handle<Text> m_txRedDiscount;
  Handle<Node> m_goYellowDiscount;
  Handle<Text> m_txYellowDiscount;

  int m_iBuyCost = 0;
  int m_iBuyCount = 0;
  ShopDataType curDataType = ShopDataType::REFRESH;
};

// Goods without a limit, bought one at a time once confirmed, with a mark of the currency they cost.
class KeUISShopItemGeneral : public KeUISShopItem {
  KEST_COMPONENT;

 public:
  // Receives the row's id.
  using DelShopFunc = std::function<void(int shopId)>;

  void SetShopItem(Ref<KeTableShopRefreshResourceData> tableShopResource, int iDiscount);
  void SetCost(int iDiscount) override;
  void OnBtnBuy() override;

  // Set by the list after each fill, which clears it.
  DelShopFunc m_delShopFunc;

 private:
  void CheckGenaralItem();

  Handle<Node> m_goDia;
  Handle<Node> m_goGold;
  Handle<Node> m_goSilver;
  Handle<Node> m_goPvpPoint;
  Handle<Node> m_goRedDiscount;
  Handle<Text> m_txRedDiscount;
  Handle<Node> m_goYellowDiscount;
  Handle<Text> m_txYellowDiscount;

  // The price of one, after the discount.
  int m_iBuyCnt = 0;
};

}  // namespace kest
