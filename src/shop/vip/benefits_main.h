#pragma once

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"
#include "shop/currency/refresh_shop_bar.h"
#include "shop/currency/refresh_times.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class Image;
class LayoutGroupEffect;
struct KeTableShopRefreshCostData;
class KeUISIconDiamond;
class Text;
struct KeTableShopVipExpData;
struct KeTableShopVipFundData;

enum class EBenefitTab { None, Fund, VipShop, ExpShop };

// One step of the VIP fund: the diamonds it pays at its level.
class KeUISFundItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetItem(Ref<KeTableShopVipFundData> fundInfo);

 private:
  void OnBtnGet();
  Task<> FundRewardAsync();

  Handle<Node> m_goBtnComplete;
  Handle<Node> m_goBtnGetActive;
  Handle<Node> m_goBtnGetUnActive;
  Handle<Text> m_txDesc;
  Handle<KeUISIconDiamond> m_uiIconDiamond;
  Ref<KeTableShopVipFundData> m_tableFund;
};

// The VIP fund: bought once with paid diamonds, then paying at the listed levels.
class KeUISFund : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetFund();

 private:
  void OnBtnVipBuy();
  Task<> FundBuyAsync();

  Handle<Text> m_txPrice;
  Handle<Node> m_goBtnBuy;
  Handle<Node> m_goBtnComplete;
  Handle<Node> m_trFundRoot;
  List<Handle<KeUISFundItem>> m_ListFundItem;
};

// The VIP shop: goods drawn by the server that turn over through the day, renewed for diamonds at a rising price.
class KeUISVipShop : public Component {
  KEST_COMPONENT;

 public:
  void SetVipShop();

 private:
  void SetVipScView();
  Task<> ShopVipInfoAsync();
  Task<> ShopVipBuyAsync(int iShopId, int iCount);
  Task<> ShopVipRefreshAsync();
  void OnBtnBuy(int shopId, int count);
  void OnBtnRefresh();
  Routine CheckRefreshTime();
  bool RefuseWhileDue(int textId) const;

  Handle<Node> m_trVipRoot;
  Handle<LayoutGroupEffect> scvEffect;
  Handle<Image> imgRefreshCost;
  Handle<Text> txRefreshCost;
  Handle<Text> m_txRefreshTimer;
  Handle<Text> m_txFreeRefreshTimer;
  Handle<Node> m_goRefreshTime;
  List<Ref<ShopRefreshResourceProto>> m_ListShopInfo;
  KeRefreshShopClock clock{EShopRefreshType::VIP};
  KeRefreshShopBar bar{KeRefreshShops::Vip};
};

// A VIP parcel for diamonds, a few times a day at a rising price.
class KeUISVipExpShop : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetView();

 private:
  void OnBtnBuy();
  Task<> ShopExpBuy();

  Handle<Text> txTitleBuyCount;
  Handle<Text> txBuyCost;
  Handle<Text> txExp;
  Handle<Text> txBuyCount;
  Handle<Text> txBuyCountDesc;
  Handle<Button> btnBuy;
  Handle<Node> m_trExpIcon;
  Ref<KeTableShopVipExpData> data;
  int reqDia = 0;
};

// What VIP levels and paid diamonds buy beyond the store ("Benefits/Benefits_Main").
class KeUIBenefitsMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(EBenefitTab startTab) { CurTab = startTab; }
  EBenefitTab CurTab = EBenefitTab::None;
  void Refresh() override { SetTab(); }
  void Close() override;

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void SetTab();
  void ShowVIPGradeInfo();
  void OnBtnTab(int tab);
  void OnBtnVipInfo();
  void OnBtnDiaShop();

  Handle<KeUISFund> m_uisFund;
  Handle<KeUISVipShop> m_uisVipShop;
  Handle<KeUISVipExpShop> m_uisExpShop;
  Handle<Node> checkVipShop;
  Handle<Node> newVipShop;
  Handle<Node> checkFund;
  Handle<Node> checkExpShop;
};

}  // namespace kest
