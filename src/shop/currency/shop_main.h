#pragma once

#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "shop/currency/refresh_times.h"
#include "tables/catalogue/kinds.h"
#include "ui/window/window.h"

namespace kest {

class KeUIMoneyInfo;
class KeUISShopCharPiece;
class KeUISShopGeneral;
class KeUISShopGoldExchange;
class KeUISShopJewel;
class KeUISShopPvp;
class KeUISShopRefresh;
class Toggle;

// The goods that the server drew for one refreshing tab, as last received, and their clock. Each tab's due mark is
// its own, kept in the player's data for the lobby's mark.
struct KeRefreshShopList {
  explicit KeRefreshShopList(EShopRefreshType line) : clock(line) {}

  List<Ref<ShopRefreshResourceProto>> goods;
  KeRefreshShopClock clock;
};

// The shop for in-game currencies ("Shop/Shop_Main"). It owns the goods of its refreshing tabs and runs their
// countdowns; every opener calls Init with the tab to show.
class KeUIShopMain : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISShopItemJewel;
  friend class KeUISShopRefresh;
  static LookupKey<KeUIShopMain> PartKey() { return {}; }

 public:
  Handle<KeUIShopMain> Init(EShopType eShopType, int itemId);

  KeRefreshShopList& ShopInfo(EShopRefreshType line);
  void SetShopInfo(EShopRefreshType line, const List<Ref<ShopRefreshResourceProto>>& goods,
                   const Ref<ShopRefreshProto>& refreshInfo);

  void UpdateGenaralShopItemList();
  void SetPvpItemShop();
  void UpdatePvpShopItemList() { SetPvpItemShop(); }
  // After a jewel purchase: the same type again, with the new counts.
  void UpdateJewelShop();
  // The goods on screen have passed their time: the list is asked for again.
  void AskAgain() { ShopInfoAync(); }
  void Refresh() override { OnSetupView(); }

  bool HeaderMenuEnabled() const override { return false; }
  bool FooterMenuEnabled() const override;

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  // A tab: its toggle, and what shows its goods.
  struct ShopTab {
    EShopType type;
    Handle<Toggle> KeUIShopMain::* toggle;
    void (KeUIShopMain::*show)();
  };
  static const ShopTab* TabOf(EShopType type);
  void ShowTab(EShopType type, bool isOn);
  void ShowRefreshShop() { ShopInfoAync(); }

  void OnBtn_GenaralShop(bool isOn);
  void OnBtn_PvpShop(bool isOn);
  void OnBtn_GoldExchange(bool isOn);
  void OnBtn_JewelShop(bool isOn);
  void OnBtn_CharPieceShop(bool isOn);
  void SetGoldExchangeItemList();
  void SetJewelItemList();
  void SetCharPieceItemList();
  void OnClickShortCut();
  void OnBtnDia();

  Task<> ShopInfoAync();
  void SetGenaralItemShop();
  void SetShopUI(EShopType type);
  void StopCountdowns();
  void UpdateNewIconShop();
  Routine CheckRefreshTime(Handle<KeUISShopRefresh> view, EShopRefreshType line);

  Handle<KeUISShopGeneral> m_GeneralShop;
  Handle<KeUISShopPvp> m_PvpShop;
  Handle<KeUISShopGoldExchange> m_GoldExchangeShop;
  Handle<Toggle> m_tgGoldExchangeShop;
  Handle<KeUISShopJewel> m_JewelShop;
  Handle<Toggle> m_tgJewelShop;
  Handle<KeUISShopCharPiece> m_CharPieceShop;
  Handle<Toggle> m_tgCharPieceShop;
  Handle<KeUIMoneyInfo> m_MoneyInfo;
  Handle<Toggle> m_tgGernalShop;
  Handle<Toggle> m_tgPvpShop;
  Handle<Node> m_NewGenaralShop;
  // Where to earn the tab's currency; only the arena tab has one.
  Handle<Node> m_goShortCut;
  // Makes room below the tabs for the footer menu, when that shows.
  Handle<Node> m_goFooterRoom;

  EShopType eShopType = EShopType::GENERAL;
  int shortcutItemId = 0;
  KeRefreshShopList m_ListGeneralShopInfo{EShopRefreshType::GENERAL};
  KeRefreshShopList m_ListPvpShopInfo{EShopRefreshType::PVP};
  RoutineHandle CoGeneralRefresh;
  RoutineHandle CoPvplRefresh;
};

}  // namespace kest
