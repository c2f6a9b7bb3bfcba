#pragma once

#include "assets/asset.h"
#include "engine/async/disposable.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"
#include "shop/currency/refresh_shop_bar.h"
#include "shop/currency/refresh_times.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUIIcon;
class KeUIScView;
class LayoutGroupEffect;
class Text;
struct KeTableShopRefreshResourceData;
struct KeTableShopResourceData;

// A gift of the gift tab, which leads to the gift popup.
class KeUISGuildShopItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetGuildGiftShopItem(Ref<KeTableShopResourceData> row);
  void OnBtnBuy();

 private:
  Handle<Node> m_trIconRoot;
  Handle<Text> m_txItemName;
  Handle<Text> m_txPrice;
  Handle<Text> m_txInvenCount;
  Handle<Node> m_goItem;
  Ref<KeTableShopResourceData> m_tableShopResource;
};

// The two lists of the guild shop and its currencies.
class KeUISGuildShop : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void InitGuildShop(List<Ref<ShopRefreshResourceProto>> list);
  void InitGuildGiftShop();
  void OnBtnBuy(int shopId, int count);
  void SetGuildMedal(const std::string& text);
  void SetGuildLv(const std::string& text);
  void SetGuildDia(const std::string& text);
  Handle<KeUIScView> GoodsList() const { return scvItem; }
  Handle<KeUIScView> GiftList() const { return scvGiftItem; }

 private:
  Task<> ShopGuildBuyAsync(int shopId, int count);

  Handle<KeUIScView> scvItem;
  Handle<LayoutGroupEffect> scvItemEffect;
  Handle<KeUIScView> scvGiftItem;
  Handle<LayoutGroupEffect> scvGiftItemEffect;
  Handle<Text> m_txGuildMedal;
  Handle<Text> m_txGuildLv;
  Handle<Text> m_txGuildDia;
  List<Ref<KeTableShopResourceData>> items;
  List<Ref<ShopRefreshResourceProto>> m_listShopInfo;
  List<Ref<KeTableShopRefreshResourceData>> dataList;
};

// The guild's refreshing shop, paid with guild medals, and its gifts, paid with the guild's crystal.
class KeUIGuildShop : public KeUIWindow {
  KEST_COMPONENT;

 public:
  bool ProcessSelfBackNavigation() override;
  void OnBtnGuildShop();
  void OnBtnGuildGiftShop();
  void OnBtnRefreshFree();
  void OnBtnRefresh();
  void OnClickShortCut();

  // While the list has reached a refresh time since it was loaded, buying and renewing send her back to the hall.
  bool RefuseWhileDue(int text) const;

 protected:
  void Start() override;

 private:
  void OnSetupView() override;
  void SetGnb(bool gift);
  void UpdateRefreshTime();
  Routine CountDown();
  Task<> ShopInfoAsync();
  Task<> ShopGuildRefreshAsync();

  Handle<KeUISGuildShop> m_UIGuildShop;
  Handle<Node> m_trGnB;
  Handle<Text> m_txBanner;
  Handle<Node> m_goFooterMenu;
  Handle<Node> m_goRefreshTimer;
  Handle<Text> m_txRefreshTimer;
  Handle<Node> m_goFreeRefreshTimer;
  Handle<Text> m_txFreeRefreshTimer;
  Handle<Node> m_goNewFreeRefresh;
  Handle<Node> m_goNewRefresh;
  Handle<Image> imgRefreshCost;
  Handle<Text> txRefreshCost;
  Handle<Node> m_goImgShop;
  Handle<Node> m_goImgGift;
  Handle<Node> m_imgShopTab;
  Handle<Node> m_imgGiftTab;
  List<Ref<ShopRefreshResourceProto>> m_ListShopInfo;
  KeRefreshShopClock clock;
  KeRefreshShopBar bar{KeRefreshShops::Guild};
  RoutineHandle CoGuildRefresh;
  bool isGuildDia = false;
  CompositeDisposable subscriptions;
};

}  // namespace kest
