/*
 * Runs the shop window: a toggle and a panel for each of five tabs, and the currency counters that
 * go with the tab on screen. Init or a toggle's handler sets eShopType, and the table in TabOf
 * leads from it to the method that shows the tab. The general and arena tabs first ask the server,
 * store the reply in the window's own lists and then have their panel build itself from those; the
 * other three fill their panel at once. A routine ticking once a second drives the countdowns of a
 * refreshing tab, and filling any of the five panels stops the routine left by the tab before.
 */
#include "shop/currency/shop_main.h"

#include "core/time/time.h"
#include "data/data_manager.h"
#include "data/new_mark_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "home/bars/money_info.h"
#include "net/api_server.h"
#include "protocol/shop_event/shop_refresh.h"
#include "shop/currency/shop_char_piece.h"
#include "shop/currency/shop_gold_exchange.h"
#include "shop/currency/shop_jewel.h"
#include "shop/currency/shop_refresh.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/shortcuts.h"

namespace kest {
KEST_REGISTER(KeUIShopMain, KeUIWindow) {
  KEST_FIELDS(m_GeneralShop, m_PvpShop, m_GoldExchangeShop, m_tgGoldExchangeShop, m_JewelShop, m_tgJewelShop,
              m_CharPieceShop, m_tgCharPieceShop, m_MoneyInfo, m_tgGernalShop, m_tgPvpShop, m_NewGenaralShop,
              m_goShortCut, m_goFooterRoom);
  KEST_HANDLERS(OnBtn_GenaralShop, OnBtn_PvpShop, OnBtn_GoldExchange, OnBtn_JewelShop, OnBtn_CharPieceShop,
                OnClickShortCut, OnBtnDia, Close);
}

// Stores the request and shows nothing yet: OnSetupView reads eShopType and picks the tab.
Handle<KeUIShopMain> KeUIShopMain::Init(EShopType type, int itemId) {
  eShopType = type;
  shortcutItemId = itemId;
  return Handle<KeUIShopMain>(this);
}

// Any line other than PVP gets the general list. The reference is to the window's own list, so a
// purchase count written through it is what the panel reads at its next redraw.
KeRefreshShopList& KeUIShopMain::ShopInfo(EShopRefreshType line) {
  return line == EShopRefreshType::PVP ? m_ListPvpShopInfo : m_ListGeneralShopInfo;
}

// The goods and the clock are replaced together, so that the clock goes with the goods it watches.
void KeUIShopMain::SetShopInfo(EShopRefreshType line, const List<Ref<ShopRefreshResourceProto>>& goods,
                               const Ref<ShopRefreshProto>& refreshInfo) {
  KeRefreshShopList& list = ShopInfo(line);
  list.goods = goods;
  list.clock.Drawn(refreshInfo);
}

void KeUIShopMain::OnStart() {
  KeUIWindow::OnStart();
  // The two refreshing panels are also switched off, since they come on again only when the server
  // has answered; otherwise a reopened window would show the old goods during the wait.
  OnCloseAsObservable().Subscribe(this, [this] {
    for (const Handle<KeUISShopRefresh> view :
         {Handle<KeUISShopRefresh>(m_GeneralShop), Handle<KeUISShopRefresh>(m_PvpShop)}) {
      view->ResetScrollView();
      view->GetNode()->SetActive(false);
    }
    m_JewelShop->ResetScrollView();
    m_CharPieceShop->ResetScrollView();
  });
  Options = EUIWindowOption::ExclusiveInAllLayers;
}

bool KeUIShopMain::FooterMenuEnabled() const { return FooterOfWindowBelow(); }

const KeUIShopMain::ShopTab* KeUIShopMain::TabOf(EShopType type) {
  static const ShopTab kTabs[] = {
      {EShopType::GENERAL, &KeUIShopMain::m_tgGernalShop, &KeUIShopMain::ShowRefreshShop},
      {EShopType::PVP, &KeUIShopMain::m_tgPvpShop, &KeUIShopMain::ShowRefreshShop},
      {EShopType::GOLD_EXCHANGE, &KeUIShopMain::m_tgGoldExchangeShop, &KeUIShopMain::SetGoldExchangeItemList},
      {EShopType::JEWEL, &KeUIShopMain::m_tgJewelShop, &KeUIShopMain::SetJewelItemList},
      {EShopType::CHAR_PIECE, &KeUIShopMain::m_tgCharPieceShop, &KeUIShopMain::SetCharPieceItemList},
  };
  // A type without a row, such as DIAMOND, gives null, and both callers then leave the panels as
  // they are.
  const auto found = std::ranges::find(kTabs, type, &ShopTab::type);
  return found == std::end(kTabs) ? nullptr : &*found;
}

// A tab already on is shown again; turning one on shows it through its handler.
void KeUIShopMain::OnSetupView() {
  m_goFooterRoom->SetActive(FooterMenuEnabled());
  if (const ShopTab* tab = TabOf(eShopType)) {
    const Handle<Toggle>& toggle = this->*tab->toggle;
    if (toggle->IsOn()) {
      (this->*tab->show)();
    } else {
      toggle->SetIsOn(true);
    }
  }
  UpdateNewIconShop();
}

// A toggle going off calls its handler too, and that call is dropped, or the tab being left would
// be shown again. The type is stored before the tab is shown because ShopInfoAync reads it to
// choose what to ask for.
void KeUIShopMain::ShowTab(EShopType type, bool isOn) {
  if (!isOn) return;
  eShopType = type;
  if (const ShopTab* tab = TabOf(type)) (this->*tab->show)();
}

void KeUIShopMain::OnBtn_GenaralShop(bool isOn) { ShowTab(EShopType::GENERAL, isOn); }
void KeUIShopMain::OnBtn_PvpShop(bool isOn) { ShowTab(EShopType::PVP, isOn); }
void KeUIShopMain::OnBtn_GoldExchange(bool isOn) { ShowTab(EShopType::GOLD_EXCHANGE, isOn); }
void KeUIShopMain::OnBtn_JewelShop(bool isOn) { ShowTab(EShopType::JEWEL, isOn); }
void KeUIShopMain::OnBtn_CharPieceShop(bool isOn) { ShowTab(EShopType::CHAR_PIECE, isOn); }

// The jewel tab always opens on the first type.
void KeUIShopMain::SetJewelItemList() {
  SetShopUI(EShopType::JEWEL);
  m_JewelShop->SetJewelShop(false, 1);
  StopCountdowns();
}

void KeUIShopMain::UpdateJewelShop() { m_JewelShop->UpdateJewelShop(); }

void KeUIShopMain::SetCharPieceItemList() {
  SetShopUI(EShopType::CHAR_PIECE);
  m_CharPieceShop->SetCharPieceShop();
  StopCountdowns();
}

void KeUIShopMain::SetGoldExchangeItemList() {
  SetShopUI(EShopType::GOLD_EXCHANGE);
  m_GoldExchangeShop->SetGoldExchangeShop();
  StopCountdowns();
}

Task<> KeUIShopMain::ShopInfoAync() {
  const EShopRefreshType line = eShopType == EShopType::PVP ? EShopRefreshType::PVP : EShopRefreshType::GENERAL;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, ShopRefreshInfoReq{.refresh_id = int(line)});
  // After a failed request, or once the window is gone, nothing is stored and the earlier goods
  // stay in the lists.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;

  // A reply without refresh_info counts as 0 renewals.
  const int renewals = res->refresh_info ? res->refresh_info->turn_renew_cnt : 0;
  switch (eShopType) {
    case EShopType::GENERAL:
      // The list has to be stored before the panel is set up, because SetShop takes its goods from
      // ShopInfo and not from the reply.
      SetShopInfo(EShopRefreshType::GENERAL, res->resource_list, res->refresh_info);
      Data().User->ShopGeneralRefreshCount.Set(renewals);
      SetGenaralItemShop();
      UpdateNewIconShop();
      break;
    case EShopType::PVP:
      SetShopInfo(EShopRefreshType::PVP, res->resource_list, res->refresh_info);
      Data().User->ShopPvpRefreshCount.Set(renewals);
      SetPvpItemShop();
      break;
    default: break;
  }
}

void KeUIShopMain::UpdateGenaralShopItemList() {
  SetGenaralItemShop();
  UpdateNewIconShop();
}

// Runs after each reply and after a renewal. The running countdown is stopped before its handle is
// overwritten, as a loop without a handle could no longer be stopped from here.
void KeUIShopMain::SetGenaralItemShop() {
  SetShopUI(eShopType);
  m_GeneralShop->SetGenaralShop();
  StopCountdowns();
  CoGeneralRefresh = StartRoutine(CheckRefreshTime(m_GeneralShop, EShopRefreshType::GENERAL));
}

void KeUIShopMain::SetPvpItemShop() {
  SetShopUI(eShopType);
  m_PvpShop->SetPvpShop();
  StopCountdowns();
  CoPvplRefresh = StartRoutine(CheckRefreshTime(m_PvpShop, EShopRefreshType::PVP));
}

// Stops both lines whichever tab is on, so callers need not know which one was running.
void KeUIShopMain::StopCountdowns() {
  CoGeneralRefresh.Stop();
  CoPvplRefresh.Stop();
}

// Waits frame by frame until the line has goods, then updates the panel's two countdowns every
// second. The loop has no end of its own and runs until StopCountdowns. When the goods fall due,
// UpdateRefreshTime asks for a new list, and the reply starts a fresh routine in place of this
// one.
Routine KeUIShopMain::CheckRefreshTime(Handle<KeUISShopRefresh> view, EShopRefreshType line) {
  while (ShopInfo(line).goods.empty()) co_await NextFrame();
  while (true) {
    view->UpdateRefreshTime();
    view->UpdateFreeRefreshTime();
    co_await Delay(1.0);
  }
}

// Sets every counter and panel on each call, so nothing of the tab before is left on. JEWEL, for
// example, shows the gold and jewel counters and the jewel panel, and turns off the other six
// counters, the other four panels and the shortcut.
void KeUIShopMain::SetShopUI(EShopType type) {
  const auto is = [type](std::initializer_list<EShopType> tabs) { return std::ranges::find(tabs, type) != tabs.end(); };
  m_MoneyInfo->goSilverInfo->SetActive(is({EShopType::GENERAL}));
  m_MoneyInfo->goGoldInfo->SetActive(is({EShopType::GENERAL, EShopType::JEWEL, EShopType::GOLD_EXCHANGE}));
  m_MoneyInfo->goJewelInfo->SetActive(is({EShopType::JEWEL}));
  m_MoneyInfo->goPvpPointInfo->SetActive(is({EShopType::PVP}));
  m_MoneyInfo->goDiaTotalInfo->SetActive(is({EShopType::GENERAL, EShopType::GOLD_EXCHANGE}));
  m_MoneyInfo->goDiaFreeInfo->SetActive(is({EShopType::DIAMOND}));
  m_MoneyInfo->goDiaNonFreeInfo->SetActive(is({EShopType::DIAMOND}));
  m_MoneyInfo->goCharPieceTicketInfo->SetActive(is({EShopType::CHAR_PIECE}));
  m_GeneralShop->GetNode()->SetActive(type == EShopType::GENERAL);
  m_PvpShop->GetNode()->SetActive(type == EShopType::PVP);
  m_GoldExchangeShop->GetNode()->SetActive(type == EShopType::GOLD_EXCHANGE);
  m_JewelShop->GetNode()->SetActive(type == EShopType::JEWEL);
  m_CharPieceShop->GetNode()->SetActive(type == EShopType::CHAR_PIECE);
  m_goShortCut->SetActive(type == EShopType::PVP);
}

void KeUIShopMain::UpdateNewIconShop() {
  const bool isNew = KeUIUtils::IsNewGenaralShop();
  m_NewGenaralShop->SetActive(isNew);
  // With the mark off here, the shared mark data is flagged as changed too.
  if (!isNew) Data().NewMark->IsDirty.Set(true);
}

void KeUIShopMain::OnClickShortCut() {
  if (eShopType != EShopType::PVP) return;
  // The first PVP row of the table stands for the whole tab: its CostItem is the currency whose
  // sources are opened. Without such a row the click does nothing.
  const auto row = Tables().ShopRefreshResource().Find([](const auto& row) { return row->ShopTab == EShopType::PVP; });
  if (row) KeUIUtils::OpenShortcut(ItemMethodType::Material, row->CostItem);
}

// Diamonds are sold for money in the diamond shop; the tab on screen stays.
void KeUIShopMain::OnBtnDia() { KeUIUtils::OpenDiamondShop(); }

}  // namespace kest
