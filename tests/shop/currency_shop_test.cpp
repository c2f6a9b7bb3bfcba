#include "shop/currency/shop_main.h"

#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/items/stackable_data.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "items/tooltips/tooltip_pieces.h"
#include "net/api_server.h"
#include "protocol/shop_event/shop_refresh.h"
#include "server/handler.h"
#include "shop/currency/refresh_times.h"
#include "shop/currency/shop_item.h"
#include "support/game_test.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "ui/utils/items.h"
#include "ui/utils/new_marks.h"

namespace kest {
namespace {

using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;

constexpr int kArenaPoints = 61;

TEST(RefreshTimes, GoodsTurnAndFreeRenewalsFollowTheShopDay) {
  KeTableShopRefreshData shop;
  shop.BaseTimeHour = 5;
  shop.RefreshTurnMinute = 360;
  const auto at = [](int day, int hour, int minute, int second = 0) {
    return DateTime(2026, 3, 11 + day, hour, minute, second);
  };
  struct Case {
    DateTime now, nextTurn;
  };
  for (const Case& c : {Case{at(0, 4, 30), at(0, 5, 0)}, Case{at(0, 13, 10), at(0, 17, 0)},
                        Case{at(0, 23, 59), at(1, 5, 0)}, Case{at(0, 5, 0), at(0, 5, 0)}}) {
    EXPECT_EQ(KeShopRefreshTimes::NextGoodsTurn(shop, c.now), c.nextTurn) << c.now.ToString();
  }
  EXPECT_EQ(KeShopRefreshTimes::NextShopDay(shop, at(0, 4, 30)), at(0, 5, 0));
  EXPECT_EQ(KeShopRefreshTimes::NextShopDay(shop, at(0, 5, 0, 1)), at(1, 5, 0));

  // Turns count from the day before's start, so a turn that does not divide the day falls off the hour.
  shop.RefreshTurnMinute = 420;
  EXPECT_EQ(KeShopRefreshTimes::NextGoodsTurn(shop, at(0, 4, 30)), at(0, 9, 0));
  // Goods drawn late in a turn go at the day start when it comes first.
  EXPECT_EQ(KeShopRefreshTimes::GoodsDueAt(shop, at(0, 4, 30)), at(0, 5, 0));
}

class RefreshClock : public test::WindowTest {
 protected:
  KeDataManager& data = test::LogIn();
};

// Every refreshing shop keeps its goods by one clock: drawn goods are not due; at their turn they are marked due and
// asked for again, but not at every tick; while due, the notice refuses and its OK runs the shop's own way out; goods
// drawn anew clear the mark. A shop whose mark the lobby reads keeps it in the player's data, under its own name alone.
TEST_F(RefreshClock, MarksTheGoodsDueAtTheirTurnAndRefusesUntilNewOnesCome) {
  KeTableShopRefreshData shop;
  shop.BaseTimeHour = 5;
  shop.RefreshTurnMinute = 360;
  KeRefreshShopClock own;
  KeRefreshShopClock kept{EShopRefreshType::VIP};
  const auto keptMarks = [&] {
    std::vector<bool> marks;
    for (const auto line : {EShopRefreshType::GENERAL, EShopRefreshType::PVP, EShopRefreshType::VIP})
      marks.push_back(data.ShopRefresh->IsDue(line));
    return marks;
  };
  for (KeRefreshShopClock* clock : {&own, &kept}) {
    SCOPED_TRACE(clock == &kept ? "kept in the data" : "kept by the clock");
    const bool isKept = clock == &kept;
    const auto drawn = [&] {
      clock->Drawn(Share(ShopRefreshProto{.refresh_at = static_cast<std::int64_t>(Clock::UtcSeconds())}));
    };
    drawn();
    EXPECT_FALSE(clock->IsDue());
    EXPECT_FALSE(clock->Watch(shop));
    int wayOut = 0;
    EXPECT_FALSE(clock->RefuseWhileDue(2000384, [&] { ++wayOut; }));

    const DateTime turn = KeShopRefreshTimes::GoodsDueAt(shop, clock->DrawnAt());
    Clock::SetUtcSeconds(Clock::UtcSeconds() + (turn - clock->DrawnAt()).TotalSeconds() + 1);
    EXPECT_TRUE(clock->Watch(shop));
    EXPECT_TRUE(clock->IsDue());
    EXPECT_FALSE(clock->Watch(shop)) << "asked again at once";
    EXPECT_TRUE(clock->IsDue());
    EXPECT_EQ(keptMarks(), (std::vector{false, false, isKept}));

    EXPECT_TRUE(clock->RefuseWhileDue(2000384, [&] { ++wayOut; }));
    Tap("OnBtnOk");
    WaitUntil([&] { return wayOut == 1; }, "the shop's way out");

    drawn();
    EXPECT_FALSE(clock->IsDue());
    EXPECT_FALSE(clock->RefuseWhileDue(2000384, [&] { ++wayOut; }));
    EXPECT_EQ(wayOut, 1);
    EXPECT_EQ(keptMarks(), (std::vector{false, false, false}));
  }
}

class ShopCell : public test::WindowTest {
 protected:
  Handle<KeUISShopItemLimitGeneral> cell = KeUIUtils::CreateItemCell<KeUISShopItemLimitGeneral>(
      Ui().GetUIRoot(EUIOpenType::Body), "Common/Com_Icon_Shop_Limit");
  KeDataManager& data = test::LogIn();

  bool Shows(std::string_view name) { return cell->GetNode()->Find(name)->IsActiveInHierarchy(); }
};

TEST_F(ShopCell, DiscountsCutThePriceAndTheLimitSellsOut) {
  auto row = Share(*KeTableManager::Instance().ShopRefreshResource()[1]);
  row->ReqVal = 100;
  row->BuyMax = 3;
  row->Discount = {0, 0.3f, 0.6f};
  struct Case {
    int discount;
    const char* price;
    bool red, yellow;
    const char* badge;
  };
  // 0.6 of 100 is just under 40 in single precision.
  for (const Case& c :
       {Case{1, "70", true, false, "30"}, Case{2, "39", false, true, "60"}, Case{0, "100", false, false, nullptr}}) {
    SCOPED_TRACE(c.discount);
    cell->SetShopItem(row, 1, c.discount);
    Step(0.1);
    EXPECT_THAT(Texts(), Contains(c.price));
    EXPECT_EQ(Shows("m_goRedDiscount"), c.red);
    EXPECT_EQ(Shows("m_goYellowDiscount"), c.yellow);
    if (c.badge) EXPECT_THAT(Texts(), IsSupersetOf({c.badge, "% off"}));
    EXPECT_THAT(Texts(), Contains("1/3"));
    EXPECT_FALSE(Shows("m_goSoldOut"));
  }

  cell->SetShopItem(row, 3, 0);
  Step(0.1);
  EXPECT_THAT(Texts(), Contains("3/3"));
  EXPECT_TRUE(Shows("m_goSoldOut"));
  bool bought = false;
  cell->m_delShopFunc = [&](int, int) { bought = true; };
  // Sold out, the button is hidden or does nothing.
  EXPECT_FALSE(TryTap("OnBtnBuy") && Visible("QuantityPopup"));
  EXPECT_FALSE(bought);
}

TEST_F(ShopCell, APlainCellMarksItsCurrencyAndBuysOnceConfirmedAndAffordable) {
  constexpr int kArenaGoods = 8;
  cell->GetNode()->SetActive(false);
  const auto plain = KeUIUtils::CreateItemCell<KeUISShopItemGeneral>(Ui().GetUIRoot(EUIOpenType::Body),
                                                                     "Common/Com_Icon_Shop_General");
  plain->SetShopItem(KeTableManager::Instance().ShopRefreshResource()[kArenaGoods], 1);
  Step(0.1);
  const auto shows = [&](std::string_view name) { return plain->GetNode()->Find(name)->IsActiveInHierarchy(); };
  EXPECT_TRUE(Visible("m_goPvpPoint"));
  EXPECT_FALSE(Visible("m_goGold"));
  EXPECT_THAT(Texts(), Contains("15"));
  std::vector<int> bought;
  plain->m_delShopFunc = [&](int shopId) { bought.push_back(shopId); };

  // Without the arena points nothing is bought.
  Tap("OnBtnBuy");
  Tap("OnBtnOk");
  Step(0.5);
  EXPECT_TRUE(bought.empty());
  data.Material->UpdateInternal(kArenaPoints, 15);
  Tap("OnBtnBuy");
  Tap("OnBtnOk");
  EXPECT_EQ(bought, std::vector{kArenaGoods});
  EXPECT_FALSE(shows("m_goYellowDiscount"));
}

class CurrencyShop : public test::GameTest {
 protected:
  CurrencyShop() { Login(); }

  static Handle<KeUIShopMain> Shop() { return Ui().FindByClass<KeUIShopMain>(); }
  static const KeRefreshShopList& Goods(EShopRefreshType line) { return Shop()->ShopInfo(line); }

  static Ref<KeTableShopRefreshResourceData> RowOf(const Ref<ShopRefreshResourceProto>& goods) {
    return KeTableManager::Instance().ShopRefreshResource()[goods->resource_id];
  }
  // The cheapest goods in that currency, with its cell named "Chosen" for the taps.
  Ref<ShopRefreshResourceProto> Choose(EShopRefreshType line, CostType costType) {
    WaitUntil([&] { return !Goods(line).goods.empty(); }, "the goods");
    Ref<ShopRefreshResourceProto> chosen;
    for (const auto& goods : Goods(line).goods) {
      const auto row = RowOf(goods);
      const auto price = [](const auto& g) { return RefreshGoodsPrice(*RowOf(g), g->discount); };
      if (row->CostType == costType && (!chosen || price(goods) < price(chosen))) chosen = goods;
    }
    const auto element = KeTableManager::Instance().RewardElement()[RowOf(chosen)->RwdElement];
    const std::string name = KeUIUtils::GetItemName(element->Type, element->Par);
    Step(0.5);
    for (const auto& cell : Shop()->GetNode()->GetAllInChildren<KeUISShopItemLimitGeneral>()) {
      const auto texts = cell->GetNode()->GetAllInChildren<Text>();
      const bool isIt = std::ranges::any_of(texts, [&](const auto& text) { return text->GetText() == name; });
      cell->GetNode()->SetName(isIt ? "Chosen" : "Goods");
    }
    Wait("Chosen");
    return chosen;
  }
  void BuyChosen() {
    const int sent = Hooks().Count<ShopRefreshBuyReq>();
    Tap("Chosen/m_goBtnBuy");
    Tap("Buy");
    WaitUntil([&] { return Hooks().Count<ShopRefreshBuyReq>() == sent + 1; }, "the purchase");
    WaitUntil([] { return !KTApiServer::Instance().WaitInfo.ShouldBlockInput(); }, "its answer");
  }
};

TEST_F(CurrencyShop, GoodsSellOutRenewFreeThenForDiamondsAndTurnOverOnTheServersClock) {
  Tap("OnBtnShop");
  const int chosenId = Choose(EShopRefreshType::GENERAL, CostType::Gold)->resource_id;
  const int buyMax = KeTableManager::Instance().ShopRefreshResource()[chosenId]->BuyMax;
  for (int bought = 1; bought <= buyMax; ++bought) {
    BuyChosen();
    WaitForText(Format("{0}/{1}", bought, buyMax));
  }
  Wait("Chosen/m_goSoldOut");

  // The bought goods come back after a restart, still sold out.
  Restart();
  Tap("OnBtnShop");
  EXPECT_EQ(Choose(EShopRefreshType::GENERAL, CostType::Gold)->buy_cnt, buyMax);
  Wait("Chosen/m_goSoldOut");

  // The first renewal is free; the next costs the ladder's price in the row's currency.
  const std::int64_t diamonds = Data().User->DiaTotal.Value();
  Tap("OnBtnRefreshFree");
  WaitUntil([] { return Data().User->ShopGeneralRefreshCount.Value() == 1; }, "the free renewal");
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds);
  const auto price = KeTableManager::Instance().ShopRefreshCost().GetNextCost(EShopRefreshType::GENERAL, 1)->ReqVal;
  Tap("OnBtnRefresh");
  Tap("OnBtnOk");
  WaitUntil([] { return Data().User->ShopGeneralRefreshCount.Value() == 2; }, "the paid renewal");
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds - price);

  // At the next turn the list on screen is asked for again and comes back fresh.
  Choose(EShopRefreshType::GENERAL, CostType::Gold);
  BuyChosen();
  const DateTime drawnAt = Goods(EShopRefreshType::GENERAL).clock.DrawnAt();
  const auto shopRow =
      KeTableManager::Instance().ShopRefresh().Find([](const auto& row) { return row->ShopTab == EShopType::GENERAL; });
  const DateTime turn = KeShopRefreshTimes::GoodsDueAt(*shopRow, drawnAt);
  Clock::SetUtcSeconds(Clock::UtcSeconds() + (turn - KeTime::NowOnServerTimeZone()).TotalSeconds() + 1);
  WaitUntil([&] { return Goods(EShopRefreshType::GENERAL).clock.DrawnAt() > drawnAt; }, "the new goods");
  for (const auto& goods : Goods(EShopRefreshType::GENERAL).goods) EXPECT_EQ(goods->buy_cnt, 0);
  EXPECT_THAT(Texts(), Not(Contains(Format("1/{0}", buyMax))));
}

// The two tabs turn over at their own times: goods that the general tab draws leave the arena's stale goods due, so
// they are still refused and the lobby still marks the shop.
TEST_F(CurrencyShop, OneTabsNewGoodsLeaveTheOtherTabsDue) {
  Tap("OnBtnShop");
  Choose(EShopRefreshType::GENERAL, CostType::Gold);
  Tap("m_tgPvpShop");
  Choose(EShopRefreshType::PVP, CostType::Material);
  Tap("m_tgGernalShop");
  WaitForAnswers();

  // Past both turns: the arena's goods are found due while its tab is hidden, then the general tab's clock asks for
  // its own again.
  const auto rowOf = [](EShopType tab) {
    return *KeTableManager::Instance().ShopRefresh().Find([tab](const auto& row) { return row->ShopTab == tab; });
  };
  const DateTime drawnAt = Goods(EShopRefreshType::GENERAL).clock.DrawnAt();
  const DateTime turn =
      std::max(KeShopRefreshTimes::GoodsDueAt(rowOf(EShopType::GENERAL), drawnAt),
               KeShopRefreshTimes::GoodsDueAt(rowOf(EShopType::PVP), Goods(EShopRefreshType::PVP).clock.DrawnAt()));
  Clock::SetUtcSeconds(Clock::UtcSeconds() + (turn - KeTime::NowOnServerTimeZone()).TotalSeconds() + 1);
  Shop()->ShopInfo(EShopRefreshType::PVP).clock.Watch(rowOf(EShopType::PVP));
  WaitUntil([&] { return Goods(EShopRefreshType::GENERAL).clock.DrawnAt() > drawnAt; }, "the general tab's new goods");
  WaitForAnswers();

  EXPECT_FALSE(Goods(EShopRefreshType::GENERAL).clock.IsDue());
  EXPECT_TRUE(Goods(EShopRefreshType::PVP).clock.IsDue());
  EXPECT_TRUE(Data().ShopRefresh->IsDue(EShopRefreshType::PVP));
  EXPECT_TRUE(KeUIUtils::IsNewGenaralShop());
}

TEST_F(CurrencyShop, TheArenaTabPaysInArenaPointsAndTheGearBookOpens) {
  Tap("OnBtnShop");
  Tap("m_tgPvpShop");
  const auto chosen = Choose(EShopRefreshType::PVP, CostType::Material);
  const auto row = RowOf(chosen);
  ASSERT_EQ(row->CostItem, kArenaPoints);
  const int points = Data().Material->GetCount(kArenaPoints);
  const int discount = chosen->discount;
  BuyChosen();
  WaitUntil([&] { return Data().Material->GetCount(kArenaPoints) == points - RefreshGoodsPrice(*row, discount); },
            "the arena points to be spent");

  Tap("OnBtnEquipBook");
  Wait("EquipBook_Main");
  Wait("List_50");
  // A kind of gear in the book opens in full, as one not owned.
  Tap("List_50/Icon_Item_Equ");
  Wait("Popup_Tooltip_ItemPieceEqu_Detail");
  Back();
  WaitUntil([] { return !Ui().FindByClass<KeUITooltip_ItemPieceEquip_Detail>(); });
  Tap("OnBtnClose");
  Wait("Shop_Main");
}

}  // namespace
}  // namespace kest
