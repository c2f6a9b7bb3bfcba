#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "shop/currency/refresh_shop_bar.h"
#include "shop/currency/refresh_times.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUIScView;
class LayoutGroupEffect;
class Text;
struct KeTableShopRefreshData;
struct KeTableShopRefreshResourceData;

// The goods of the defence shop, with the player's victory medals beside them.
class KeUISDefenseShop : public Component {
  KEST_COMPONENT;

 public:
  void InitDefenseShop(List<Ref<ShopRefreshResourceProto>> list);
  void OnBtnBuy(int shopId, int count);
  void RedrawCells() const;

  Handle<Text> m_txDefenseMedal;

 private:
  void OnUpdateItem(int index, Handle<Node> cell);
  Task<> BuyAsync(int shopId, int count);

  List<Ref<ShopRefreshResourceProto>> m_listShopInfo;
  List<Ref<KeTableShopRefreshResourceData>> dataList;
  Handle<KeUIScView> scvItem;
  Handle<LayoutGroupEffect> scvItemEffect;
};

// The defence shop: goods in victory medals that the server draws anew at fixed times, and renewals of them.
class KeUIDefenseShop : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISDefenseShop;
  static LookupKey<KeUIDefenseShop> PartKey() { return {}; }

 public:
  static constexpr char kPath[] = "Defense/Defense_Shop";

  void UpdateRefreshTime();
  void UpdateFreeRefreshTime();
  void UpdateRefreshButton();
  // The box instead of a request while the goods on show are due to be replaced.
  bool RefuseWhileDue(int text) const;

 private:
  void OnStart() override;
  void OnSetupView() override;
  bool ProcessSelfBackNavigation() override;
  Task<> InfoAsync();
  Routine CheckRefreshTime();
  void OnBtnRefreshFree();
  void OnBtnRefresh();
  Task<> ShopDefenseRefreshAsync();
  void OnClickShortCut();
  void OnBtnEquipBook();

  List<Ref<ShopRefreshResourceProto>> m_ListShopInfo;
  // Its due mark: the goods on show have reached their turn or a new shop day, and are being asked for again.
  KeRefreshShopClock clock;
  KeRefreshShopBar bar{KeRefreshShops::Defense};
  RoutineHandle CoDefenseRefresh;
  Handle<KeUISDefenseShop> m_UIDefenseShop;
  Handle<Text> m_txRefreshTimer;
  Handle<Node> m_goFreeRefreshTimer;
  Handle<Text> m_txFreeRefreshTimer;
  Handle<Node> m_goNewFreeRefresh;
  Handle<Node> m_goNewRefresh;
  Handle<Image> imgRefreshCost;
  Handle<Text> txRefreshCost;
};

}  // namespace kest
