/*
 * Drives the refreshing shops through requests and checks what they sell, charge and reset. One
 * test asks the turn arithmetic directly for given times; the others log in, list a shop's goods,
 * then buy or renew and compare balances and counts taken before and after. The clock and the
 * account belong to the fixture, so a purchase, a renewal or a passage of time carries over to the
 * steps after it, and the order within a test matters.
 */
#include "server/server_rules/refresh_shops.h"

#include "protocol/core/login.h"
#include "protocol/shop_event/shop_refresh.h"
#include "server/server_rules/holdings.h"
#include "support/server_test.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_tables.h"

namespace kest::test {
namespace {

using server::Call;
using server::kSecondsPerDay;
using server::kSecondsPerHour;
using server::kSecondsPerMinute;
using RefreshShops = ServerTest;

// Requests carry a shop as a plain int while the table rows hold the enum, hence the casts here
// and back again in the tests.
constexpr int kGeneral = int(EShopRefreshType::GENERAL);
constexpr int kArena = int(EShopRefreshType::PVP);
// The material that the arena shop takes, both for its goods and for its renewals.
constexpr int kArenaPoints = 61;

// Free and paid diamonds are summed, so a price split between the two still shows as one
// difference. Any cost type other than diamonds and gold is counted as the material `item`, which
// those two ignore.
std::int64_t Balance(Call& call, CostType type, int item) {
  switch (type) {
    case CostType::DiaFreeFirst: return call.user.dia_free + call.user.dia;
    case CostType::Gold: return call.user.gold_free;
    default: return CountOf(call, RwdType::Material, item);
  }
}

// Diamonds and gold are set to a fixed amount, while the arena points are added to whatever the
// account already holds. Tests therefore compare against a balance read afterwards, not against
// these numbers.
void MakeRich(server::Game& game) {
  game.Edit([](Call& call) {
    call.user.dia_free = 100'000;
    call.user.gold_free = 10'000'000;
    Grant(call, RwdType::Material, kArenaPoints, 100'000);
    call.TakeChanges();
  });
}

// With a day start of 05:00 and turns of 360 minutes, turns begin at 05:00, 11:00, 17:00 and
// 23:00. The last one runs over midnight, so 04:30 still belongs to yesterday's shop day and to
// the turn begun at 23:00. A time exactly on a boundary, as in the last case, opens the new turn.
TEST_F(RefreshShops, TurnsFallAtTheDayStartAndEveryTurnAfter) {
  KeTableShopRefreshData shop;
  shop.BaseTimeHour = 5;
  shop.RefreshTurnMinute = 360;
  // Seconds for a time of day counted from the midnight of the day holding kStart; day -1 is the
  // day before.
  const auto at = [](int day, int hour, int minute) {
    return kStart - kStart % kSecondsPerDay + day * kSecondsPerDay + hour * kSecondsPerHour +
           minute * kSecondsPerMinute;
  };
  struct Case {
    std::int64_t now, dayStart, turnStart, nextTurn;
  };
  for (const Case& c : {Case{at(0, 4, 30), at(-1, 5, 0), at(0, 5, 0) - 6 * kSecondsPerHour, at(0, 5, 0)},
                        Case{at(0, 13, 10), at(0, 5, 0), at(0, 11, 0), at(0, 17, 0)},
                        Case{at(0, 23, 59), at(0, 5, 0), at(0, 23, 0), at(1, 5, 0)},
                        Case{at(0, 5, 0), at(0, 5, 0), at(0, 5, 0), at(0, 11, 0)}}) {
    Game().Edit([&](Call& call) {
      const auto times = server::RefreshTimesAt(call, shop, c.now);
      EXPECT_EQ(times.dayStart, c.dayStart) << c.now;
      EXPECT_EQ(times.turnStart, c.turnStart) << c.now;
      EXPECT_EQ(times.nextTurn, c.nextTurn) << c.now;
    });
  }
  // A turn that does not divide the day ends at the next day's start.
  shop.RefreshTurnMinute = 420;
  // Turns of seven hours begin at 05:00, 12:00, 19:00 and 02:00. The last would run until 09:00
  // but is cut at 05:00, so each shop day begins with a fresh turn.
  Game().Edit([&](Call& call) { EXPECT_EQ(server::RefreshTimesAt(call, shop, at(0, 4, 30)).nextTurn, at(0, 5, 0)); });
}

TEST_F(RefreshShops, GoodsSellUpToTheirLimitInTheirOwnCurrencyAndStaySold) {
  LogInDemo();
  MakeRich(Game());
  // Both shops run the same steps because they charge different currencies; the row's own cost
  // type decides which balance is compared.
  for (const int shopId : {kGeneral, kArena}) {
    const auto goods = Ok(ShopRefreshInfoReq{shopId})->resource_list;
    ASSERT_FALSE(goods.empty());
    const auto item = goods.front();
    const auto row = Tables().ShopRefreshResource()[item->resource_id];
    ASSERT_EQ(row->ShopRefresh, EShopRefreshType(shopId));
    if (shopId == kArena) EXPECT_EQ(row->CostItem, kArenaPoints);
    const std::int64_t before = Game().Read([&](Call& call) { return Balance(call, row->CostType, row->CostItem); });

    EXPECT_EQ(Ok(ShopRefreshBuyReq{shopId, item->resource_id, row->BuyMax})->buy_cnt, row->BuyMax);
    // The discount comes from the listed goods, not from the table row, so the price has to be
    // worked out from the same listing that was bought from.
    const std::int64_t paid = std::int64_t{RefreshGoodsPrice(*row, item->discount)} * row->BuyMax;
    EXPECT_EQ(Game().Read([&](Call& call) { return Balance(call, row->CostType, row->CostItem); }), before - paid);
    // The whole limit went in one purchase, so a single piece more is refused, with this same
    // result in either shop.
    EXPECT_EQ(Send(ShopRefreshBuyReq{shopId, item->resource_id, 1}).result, KTResult::KTR_SHOP_PVP_BUY_MAX_COUNT);

    Relogin();
    const auto again = FindBy(Ok(ShopRefreshInfoReq{shopId})->resource_list, &ShopRefreshResourceProto::resource_id,
                              item->resource_id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->buy_cnt, row->BuyMax);
  }
}

TEST_F(RefreshShops, BadPurchasesAndUnknownShopsAreRefused) {
  LogInDemo();
  const auto goods = Ok(ShopRefreshInfoReq{kGeneral})->resource_list;
  const int offered = goods.front()->resource_id;
  const int arenaGoods = Tables()
                             .ShopRefreshResource()
                             .Find([](const auto& row) { return row->ShopRefresh == EShopRefreshType::PVP; })
                             ->Id;
  // Emptied before the bad requests are sent: they must still be refused for their count, goods or
  // shop, and not for want of money.
  Game().Edit([](Call& call) { call.user.dia_free = call.user.dia = call.user.gold_free = 0; });
  struct Case {
    ShopRefreshBuyReq req;
    KTResult result;
  };
  // Goods of another shop and goods that do not exist get the same answer, since neither is on
  // offer here. An unknown shop is reported as such even when the goods named are real.
  for (const auto& [req, result] :
       {Case{{kGeneral, offered, 0}, KTResult::BadCount}, Case{{kGeneral, offered, -3}, KTResult::BadCount},
        Case{{kGeneral, arenaGoods, 1}, KTResult::AlreadyShopRefresh},
        Case{{kGeneral, 99'999, 1}, KTResult::AlreadyShopRefresh}, Case{{99, offered, 1}, KTResult::BadMetaId},
        Case{{0, offered, 1}, KTResult::BadMetaId}}) {
    EXPECT_EQ(Send(req).result, result) << req.refresh_id << " " << req.resource_id << " " << req.cnt;
  }
  // Shop, goods and count are all valid now, so the empty purse is what is left to refuse it. The
  // exact result is left open, as it may depend on the goods' currency.
  EXPECT_NE(Send(ShopRefreshBuyReq{kGeneral, offered, 1}).result, KTResult::KTR_SUCCESS);
  EXPECT_EQ(Send(ShopRefreshInfoReq{99}).result, KTResult::BadMetaId);
  EXPECT_EQ(Send(ShopRefreshRenewReq{-1}).result, KTResult::BadMetaId);
  // None of the refused purchases may have counted against the limit.
  EXPECT_EQ(
      FindBy(Ok(ShopRefreshInfoReq{kGeneral})->resource_list, &ShopRefreshResourceProto::resource_id, offered)->buy_cnt,
      0);
}

TEST_F(RefreshShops, TheFirstRenewalIsFreeTheRestClimbTheLadderUntilTheNextShopDay) {
  LogInDemo();
  MakeRich(Game());
  const auto diamonds = [&] { return Game().Read([](Call& call) { return call.user.dia_free + call.user.dia; }); };
  std::int64_t before = diamonds();
  // `before` is reset after each round, so each price is that of one renewal: 0, 20, 40, 80, and
  // 80 again once the ladder's top is reached. The free one must also report no changed holdings.
  for (const auto& [renewals, price] : {std::pair{1, 0}, {2, 20}, {3, 40}, {4, 80}, {5, 80}}) {
    const auto res = Ok(ShopRefreshRenewReq{kGeneral});
    EXPECT_EQ(res->refresh_info->turn_renew_cnt, renewals);
    EXPECT_EQ(res->resource_list.Count(), 6);
    EXPECT_EQ(before - diamonds(), price) << renewals;
    EXPECT_EQ(res->change_list.empty(), price == 0);
    before = diamonds();
  }
  // The arena shop charges its renewals in arena points, and the demo player has had its free one today.
  const auto points = [&] {
    return Game().Read([](Call& call) { return CountOf(call, RwdType::Material, kArenaPoints); });
  };
  const std::int64_t pointsBefore = points();
  // A count of 2 means this is the first paid step, which costs 10 points here and leaves the
  // diamonds alone.
  EXPECT_EQ(Ok(ShopRefreshRenewReq{kArena})->refresh_info->turn_renew_cnt, 2);
  EXPECT_EQ(pointsBefore - points(), 10);
  EXPECT_EQ(diamonds(), before);

  // 12:00 now; the shop day starts at 05:00.
  PassSeconds(17 * kSecondsPerHour + 1);
  // Seventeen hours after 12:00 is 05:00 the next day, and the clock now stands one second past
  // it. The login answer itself must already show the counts at zero, before any shop is asked
  // for.
  const auto login = Relogin();
  EXPECT_EQ(login->shop_refresh_list.Count(), std::ssize(server::kRefreshShops));
  for (const auto& state : login->shop_refresh_list) EXPECT_EQ(state->turn_renew_cnt, 0) << state->refresh_id;
  EXPECT_EQ(Ok(ShopRefreshInfoReq{kGeneral})->refresh_info->turn_renew_cnt, 0);
}

TEST_F(RefreshShops, TheGoodsTurnOverAtTheirTimeAndNotBefore) {
  LogInDemo();
  MakeRich(Game());
  const auto first = Ok(ShopRefreshInfoReq{kGeneral})->resource_list;
  const int bought = first.front()->resource_id;
  Ok(ShopRefreshBuyReq{kGeneral, bought, 1});
  // Gives 0 both when the goods have left the shop and when they are offered again unsold, so the
  // check holds whichever goods the new turn brings.
  const auto boughtCount = [&] {
    const auto item =
        FindBy(Ok(ShopRefreshInfoReq{kGeneral})->resource_list, &ShopRefreshResourceProto::resource_id, bought);
    return item ? item->buy_cnt : 0;
  };
  // 12:00 now; the turns fall at 05:00, 13:00 and 21:00.
  PassSeconds(kSecondsPerHour - 1);
  // At 12:59:59 the old turn still holds; one second later, at exactly 13:00:00, the new one has
  // begun.
  EXPECT_EQ(boughtCount(), 1);
  PassSeconds(1);
  EXPECT_EQ(boughtCount(), 0);
  // Goods that turn over by the clock do not use up a renewal, so the free one is still to be had.
  EXPECT_EQ(Ok(ShopRefreshInfoReq{kGeneral})->refresh_info->turn_renew_cnt, 0);
}

}  // namespace
}  // namespace kest::test
