/*
 * Buys from the event shop while the clock is moved through days and rounds of events, and checks
 * the limits, the refusals and what a new round forgets. SetUp puts the clock half a day into a
 * fresh round, and the tests reckon their moves from there, so changing that offset shifts what
 * they meet. Purchases are read back through the info request, and the home and dungeon lists show
 * which events are open.
 */
#include "protocol/core/home.h"
#include "protocol/shop_event/event.h"
#include "protocol/shop_event/event_dungeon.h"
#include "server/server_rules/events.h"
#include "support/server_test.h"

namespace kest::test {
namespace {

using server::Call;
using server::kEventCycleSeconds;
using server::kEventRunSeconds;
using server::kSecondsPerDay;

constexpr int kShop = 1;
constexpr int kDailyGoods = 1;  // one a day, ten an event
constexpr int kLantern = 70;

class ServerEventShop : public ServerTest {
 protected:
  // At the start of a round of events, with lanterns to spend.
  void SetUp() override {
    LogInDemo();
    const std::int64_t now = Game().Read([](Call& call) { return call.now; });
    // Goes on to the next multiple of the cycle, then half a day more. With a cycle of 100 and now
    // at 250, the first part adds 100 - 50 = 50 and reaches 300; on a boundary it adds a whole
    // cycle.
    PassSeconds(kEventCycleSeconds - now % kEventCycleSeconds + kSecondsPerDay / 2);
    Game().Edit(
        [](Call& call) { FindOrAdd(call.account.materials, &MaterialProto::material_id, kLantern)->count = 10'000; });
  }

  EventShopBuyReq Buy(int count, int item = kDailyGoods) {
    return {.shop_id = kShop, .shop_item_id = item, .buy_count = count};
  }
};

TEST_F(ServerEventShop, GoodsAreBoughtWithinTheirLimitsByDayAndByEvent) {
  // Buy(2) breaks the limit of one a day, though ten an event would allow it. A shop that is not
  // open is refused by time, unknown goods by their id.
  const struct {
    EventShopBuyReq request;
    KTResult result;
  } refused[] = {{Buy(0), KTResult::BadCount},
                 {Buy(-1), KTResult::BadCount},
                 {Buy(2), KTResult::BadCount},
                 {{.shop_id = 2, .shop_item_id = kDailyGoods, .buy_count = 1}, KTResult::BadTime},
                 {Buy(1, 999), KTResult::BadMetaId}};
  for (const auto& [request, result] : refused) EXPECT_EQ(Send(request).result, result) << request.buy_count;

  const auto bought = Ok(Buy(1));
  EXPECT_FALSE(bought->item_change_list.empty());
  EXPECT_EQ(bought->event_shop_change_list.front()->buy_change->buy_daily_count, 1);
  EXPECT_EQ(Send(Buy(1)).result, KTResult::BadCount);

  Relogin();
  auto counts = Ok(EventShopInfoReq{kShop})->event_shop_item_list;
  ASSERT_EQ(counts.Count(), 1);
  EXPECT_EQ(counts.front()->buy_daily, 1);

  // Each day gives one more, until the event's ten are gone.
  for (int day = 1; day < 10; ++day) {
    // One was bought before the loop and nine are bought in it, which makes ten.
    PassSeconds(kSecondsPerDay);
    Ok(Buy(1));
  }
  // A new day frees the daily limit, so the refusal below can come only from the event's limit.
  PassSeconds(kSecondsPerDay);
  EXPECT_EQ(Ok(EventShopInfoReq{kShop})->event_shop_item_list.front()->buy_event, 10);
  EXPECT_EQ(Send(Buy(1)).result, KTResult::BadCount);
}

TEST_F(ServerEventShop, AnEndedEventIsGoneAndRefusesItsShop) {
  EXPECT_EQ(Ok(HomeInfoReq{})->event_main_list.Count(), 3);
  Ok(Buy(1));

  // Starting half a day into the round, this ends half a day after the event does.
  PassSeconds(kEventRunSeconds);
  EXPECT_TRUE(Ok(HomeInfoReq{})->event_main_list.empty());
  EXPECT_EQ(Send(EventShopInfoReq{kShop}).result, KTResult::BadTime);
  EXPECT_EQ(Send(Buy(1)).result, KTResult::BadTime);

  // The next round counts from nothing.
  PassSeconds(kEventCycleSeconds - kEventRunSeconds);
  EXPECT_EQ(Ok(HomeInfoReq{})->event_main_list.Count(), 3);
  EXPECT_TRUE(Ok(EventShopInfoReq{kShop})->event_shop_item_list.empty());
}

TEST_F(ServerEventShop, TheDungeonsOfTheFestivalAreListedUntilTheyClose) {
  const auto groups = Ok(EventDungeonInfoReq{.event_dungeon_menu_id = 1})->event_dungeon_grp_list;
  // The festival's menu holds both of its ladders, none climbed yet.
  ASSERT_EQ(groups.Count(), 2);
  for (const auto& group : groups) EXPECT_EQ(group->complete_step, 0);
  EXPECT_EQ(Send(EventDungeonInfoReq{.event_dungeon_menu_id = 2}).result, KTResult::BadTime);
  // This is still half a day before the event ends, so the dungeons close earlier than the event
  // itself.
  PassSeconds(kEventRunSeconds - kSecondsPerDay);
  EXPECT_EQ(Send(EventDungeonInfoReq{.event_dungeon_menu_id = 1}).result, KTResult::BadTime);
}

}  // namespace
}  // namespace kest::test
