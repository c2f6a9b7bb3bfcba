#pragma once

#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "engine/scene/component.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"
#include "shop/currency/refresh_shop_bar.h"
#include "tables/catalogue/kinds.h"

namespace kest {

class Image;
class KeUIScView;
class KeUIShopMain;
class LayoutGroupEffect;
class Text;
struct KeTableShopRefreshData;
struct KeTableShopRefreshResourceData;

// What a refreshing tab of the currency shop is: the twins differ only in these.
struct KeRefreshShopLine {
  const KeRefreshShopKind& kind;
  int descText;
};

// One refreshing tab of the currency shop: the goods that the server drew for the player, the countdowns to the next
// turn and to the next free renewal, and the renewals themselves. The window owns the list and calls the countdowns.
class KeUISShopRefresh : public Component {
  KEST_COMPONENT;

 public:
  void UpdateRefreshTime();
  void UpdateFreeRefreshTime();
  void ResetScrollView();
  void OnBtnBuy(int shopId, int count);

 protected:
  explicit KeUISShopRefresh(const KeRefreshShopLine& line) : line(line), bar(line.kind) {}
  // Sets the tab up from the window's list.
  void SetShop();
  // After a purchase and after a renewal, while the window is open.
  virtual void AfterBuy(KeUIShopMain& window) = 0;
  virtual void AfterRenew(KeUIShopMain& window) = 0;
  void RedrawCells() const;

 private:
  // The shop this panel is part of, while it is open.
  Handle<KeUIShopMain> OpenShop() const;
  void OnBtnRefreshFree();
  void OnBtnRefresh();
  void OnBtnEquipBook();

  void OnUpdateItem(int index, Handle<Node> cell);
  // The goods on screen have been replaced on the server: the box whose OK closes the shop.
  bool RefuseWhileDue(int text) const;
  Task<> BuyAsync(int shopId, int count);
  Task<> RefreshAsync();

  const KeRefreshShopLine& line;
  KeRefreshShopBar bar;

  Handle<KeUIScView> scv;
  Handle<LayoutGroupEffect> scvEffect;
  Handle<Text> m_txDesc;
  Handle<Text> m_txRefreshTimer;
  Handle<Node> m_goFreeRefreshTimer;
  Handle<Text> m_txFreeRefreshTimer;
  Handle<Node> m_goNewFreeRefresh;
  Handle<Node> m_goNewRefresh;
  Handle<Image> imgRefreshCost;
  Handle<Text> txRefreshCost;

  List<Ref<KeTableShopRefreshResourceData>> dataList;
};

// The general shop.
class KeUISShopGeneral : public KeUISShopRefresh {
  KEST_COMPONENT;

 public:
  KeUISShopGeneral();
  void SetGenaralShop() { SetShop(); }

 private:
  void AfterBuy(KeUIShopMain& window) override;
  void AfterRenew(KeUIShopMain& window) override;
};

// The arena shop, which takes arena points.
class KeUISShopPvp : public KeUISShopRefresh {
  KEST_COMPONENT;

 public:
  KeUISShopPvp();
  void SetPvpShop() { SetShop(); }

 private:
  void AfterBuy(KeUIShopMain& window) override;
  void AfterRenew(KeUIShopMain& window) override;
};

}  // namespace kest
