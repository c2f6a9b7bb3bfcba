#pragma once

#include "assets/asset.h"
#include "engine/base/ref.h"

namespace kest {

class Image;
class KeUIScView;
class LayoutGroupEffect;
class Text;
struct KeTableShopDiaData;

// One diamond product, bought through the store.
class KeUISDiamondShopItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetVipShopItem(Ref<KeTableShopDiaData> shopItem);

 private:
  void OnBtnItem();

  Handle<Image> m_imgIcon;
  Handle<Text> m_txCnt;
  Handle<Text> m_txPrice;
  Handle<Node> trVipExp;
  Handle<Text> txVipExp;
  Handle<Node> goBonus;
  Handle<Text> txtBonusCount;
  Ref<KeTableShopDiaData> diaShop;
};

// The diamond tab of the paid shop: every product that the store sells, in the table's order.
class KeUISShopDiamond : public Component {
  KEST_COMPONENT;

 public:
  void SetDiaShop(bool bReset);
  int Count() const { return listItem.Count(); }

 private:
  void SetDiamondShopScView(bool bReset);
  void OnUpdateDiamondShopItem(int iIndex, Handle<Node> go);

  Handle<KeUIScView> m_ScvIconShopDiamondItem;
  Handle<LayoutGroupEffect> scvItemEffect;
  List<Ref<KeTableShopDiaData>> listItem;
};

}  // namespace kest
