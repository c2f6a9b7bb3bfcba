#pragma once

#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUIScView;
class KeUISCost;
class LayoutGroupEffect;
class Text;
struct KeTableShopVendorData;
struct KeTableShopVendorItemData;

// The wandering pedlar's shop, for the visit it was opened for.
class KeUIShopBlackMarket : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // Opens the cart for the pedlar who is visiting now; nothing when none is.
  static void OpenForVisit();
  void Init(Ref<ShopVendorProto> shopVendor);
  void OnBtnBuy(int itemId, int count);

 private:
  void OnSetupView() override;
  void OnBtnClose() { Close(); }
  Task<> VendorInfoAsync();
  Task<> BuyAsync(int itemId, int count);
  void FillGoods();
  void OnUpdateItem(int index, Handle<Node> cell);
  Routine CoTalk();
  Routine CoCountDown();

  Handle<KeUISCost> uiAsset;
  Handle<KeUIScView> m_ScvShopVendorItem;
  Handle<LayoutGroupEffect> scvItemEffect;
  Handle<Node> m_goTooltip;
  Handle<Text> m_txtRemainTime;

  List<Ref<KeTableShopVendorItemData>> shopVendorItemDataList;
  Ref<KeTableShopVendorData> shopVendorData;
  List<Ref<ShopVendorItemProto>> shopVendorItemList;
  Ref<ShopVendorProto> shopVendor;
};

// Tells the player once, on this device, that a pedlar may come by.
class KeUIBlackMarketOpen : public KeUIWindow {
  KEST_COMPONENT;

 private:
  void OnSetupView() override;
  void OnBtnClose() { Close(); }
};

}  // namespace kest
