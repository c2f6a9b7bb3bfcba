/*
 * Drives the alba requests from start to pay and checks the limits on who may work, for how long
 * and with what reward. The fixture puts the demo account's jobs back to a known state, and the
 * tests then shape that account through Game().Edit, send requests and move the clock with
 * PassSeconds. A job goes from start to a running state with an end time, and from there to
 * collection, by an end request or by tickets that reach the end. Results are read from the reply,
 * from the server's state through Job, or from a fresh login. Collected jobs also feed the last
 * test, where they bring the vendor that it buys from.
 */
#include "protocol/character_item/alba.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/shop_vendor.h"
#include "support/server_test.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"

namespace kest::test {
namespace {

using server::Call;

constexpr int kBakery = 1;
constexpr int kMarket = 2;
constexpr int kThirdLocation = 3;
// The material spent to shorten a job; Param[0] of its ItemMat row is the number of minutes it
// takes off.
constexpr int kTicket = 17;

class ServerAlba : public ServerTest {
 protected:
  // The demo account may come with jobs under way, so they are reset before a test counts on free
  // workers, empty locations or zero experience.
  void SetUp() override {
    LogInDemo();
    Game().Edit([](Call& call) {
      call.account.shop_vendor_list.clear();
      // Fields not named here fall back to their defaults, which drops workers, end time and
      // experience. The new value is built before it is assigned, so job->location is still the
      // old one when read.
      for (const auto& job : call.account.alba_list) *job = {.location = job->location, .location_lv = 1};
      call.account.user_alba->alba_lv = 1;
      call.account.user_alba->alba_exp = 0;
    });
  }
  // Sub-characters that no job holds, in the account's order.
  List<int> FreeSubChars() {
    return Game().Read([](Call& call) {
      List<int> ids;
      for (const auto& character : call.account.sub_char_info) ids.push_back(character->char_id);
      return ids;
    });
  }
  // The result of FindBy is dereferenced unchecked, so the account must have an entry for the
  // location.
  Ref<AlbaProto> Job(int location) {
    return Game().Read(
        [&](Call& call) { return Share(*FindBy(call.account.alba_list, &AlbaProto::location, location)); });
  }
  Ref<AlbaStartRes> Start(int location, List<int> ids) {
    return Ok(AlbaStartReq{{Share(AlbaStartProto{location, std::move(ids)})}});
  }
  // For starts that should be refused: it hands back the result code, where Start hands back the
  // reply.
  KTResult StartResult(int location, List<int> ids) {
    return Send(AlbaStartReq{{Share(AlbaStartProto{location, std::move(ids)})}}).result;
  }
  // Reads the row for location level 1, the level SetUp gives. A test that lets the location rise
  // should wait by alba_end_at instead.
  int MinutesOf(int location) { return Tables().Alba().Get(location, 1)->Time; }
};

TEST_F(ServerAlba, AJobRunsForItsTimeAndPaysOnceWhenCollected) {
  const int worker = FreeSubChars()[0];
  const auto started = Start(kBakery, {worker});
  ASSERT_EQ(started->alba_change_list.Count(), 1);
  const auto state = started->alba_change_list[0]->alba_change_state;
  EXPECT_TRUE(state->is_run);
  EXPECT_THAT(state->char_id_list, testing::ElementsAre(worker));

  EXPECT_EQ(StartResult(kMarket, {worker}), KTResult::BadReqParam) << "a worker holds one job at a time";
  // Index 1 is another sub-character than the worker, so the busy location is the sole ground for
  // refusal.
  EXPECT_EQ(StartResult(kBakery, {FreeSubChars()[1]}), KTResult::BadReqParam) << "the location is busy";
  // Too early gives BadTime, while a second collection below gives BadReqParam, because by then no
  // job is running.
  EXPECT_EQ(Send(AlbaEndReq{{kBakery}}).result, KTResult::BadTime);

  PassSeconds(MinutesOf(kBakery) * 60.0);
  const auto ended = Ok(AlbaEndReq{{kBakery}});
  EXPECT_FALSE(ended->item_change_list.empty());
  EXPECT_FALSE(Job(kBakery)->is_run);
  EXPECT_TRUE(Job(kBakery)->char_id_list.empty());
  EXPECT_EQ(Job(kBakery)->location_exp, 1);
  // The player's experience is taken from a new login, which shows that the reward reached the
  // account and not just the reply.
  EXPECT_EQ(Relogin()->user_alba->alba_exp, 1);
  EXPECT_EQ(Send(AlbaEndReq{{kBakery}}).result, KTResult::BadReqParam);
}

TEST_F(ServerAlba, TheClassDecidesWhoMayWorkWhere) {
  const auto ids = FreeSubChars();
  EXPECT_EQ(StartResult(kBakery, {}), KTResult::BadCount) << "the slot needs someone";
  EXPECT_EQ(StartResult(kBakery, {ids[0], ids[1]}), KTResult::BadCount) << "one slot only";
  // One id fits the single slot, so the count passes and the unknown character is what gets
  // refused.
  EXPECT_EQ(StartResult(kBakery, {999999}), KTResult::BadCharMetaId);
  EXPECT_EQ(StartResult(kThirdLocation, {ids[0], ids[1]}), KTResult::BadReqParam) << "locked below its class level";
  EXPECT_EQ(StartResult(99, {ids[0]}), KTResult::BadReqParam);

  // Requirements go by slot. With all at awakening 1 the pair is still refused; raising ids[1]
  // alone to 2 is enough, since ids[0] may fill the first slot at 1.
  Game().Edit([](Call& call) {
    call.account.user_alba->alba_lv = 2;
    for (const auto& character : call.account.sub_char_info) character->awaken_lv = 1;
  });
  EXPECT_EQ(StartResult(kThirdLocation, {ids[0], ids[1]}), KTResult::BadReqParam) << "the second slot asks for more";
  Game().Edit([&](Call& call) { FindBy(call.account.sub_char_info, &CharProto::char_id, ids[1])->awaken_lv = 2; });
  Start(kThirdLocation, {ids[0], ids[1]});
}

TEST_F(ServerAlba, LevelsOfTheLocationAndOfThePlayerRise) {
  const auto bakery = Tables().Alba().Get(kBakery, 1);
  const int needed = Tables().AlbaLv()[1]->Exp;
  ASSERT_GE(bakery->LvUpCount, 2);
  // One job adds one point to the location and one to the player, so the larger need sets the
  // number of rounds. With 5 needed by the player and 3 by the location, five jobs are done, the
  // location rises after the third and keeps 5 - 3 = 2 points.
  for (int done = 0; done < std::max(needed, bakery->LvUpCount); ++done) {
    Start(kBakery, {FreeSubChars()[0]});
    // Waits exactly what is left of this job, which stays right when a higher location level
    // changes its length.
    PassSeconds(Job(kBakery)->alba_end_at - Game().Read([](Call& call) { return call.now; }));
    Ok(AlbaEndReq{{kBakery}});
  }
  EXPECT_EQ(Job(kBakery)->location_lv, 2);
  EXPECT_EQ(Job(kBakery)->location_exp, std::max(needed, bakery->LvUpCount) - bakery->LvUpCount);
  EXPECT_GE(Relogin()->user_alba->alba_lv, 2);
}

TEST_F(ServerAlba, TicketsAndAdvertisementsShortenOrEndAJob) {
  Start(kMarket, {FreeSubChars()[0]});
  const std::int64_t end = Job(kMarket)->alba_end_at;
  // FindOrAdd makes sure there is an entry to set, whether or not the demo account already holds
  // this material.
  Game().Edit([](Call& call) { FindOrAdd(call.account.materials, &MaterialProto::material_id, kTicket)->count = 0; });
  EXPECT_EQ(Send(AlbaReduceOrEndReq{.item_mat_id = kTicket, .location = kMarket}).result, KTResult::NeedMaterial);
  Game().Edit([](Call& call) { FindOrAdd(call.account.materials, &MaterialProto::material_id, kTicket)->count = 2; });

  Ok(AlbaReduceOrEndReq{.item_mat_id = kTicket, .location = kMarket});
  // The end time is in seconds and the ticket's value in minutes; a ticket of 30 would move the
  // end by 1800.
  EXPECT_EQ(Job(kMarket)->alba_end_at, end - Tables().ItemMat()[kTicket]->Param[0] * 60);
  // Holds while the market's job is longer than one ticket and no longer than two: the first
  // shortens it, the second finishes it.
  EXPECT_TRUE(Job(kMarket)->is_run);
  Ok(AlbaReduceOrEndReq{.item_mat_id = kTicket, .location = kMarket});
  EXPECT_FALSE(Job(kMarket)->is_run) << "a ticket that reaches the end collects the job";
  EXPECT_EQ(Job(kMarket)->location_exp, 1);

  const auto [maxAds, delayMinutes] = Game().Read(
      [](Call& call) { return std::pair{call.constants.AlbaAdMaxCount, call.constants.AlbaAdDelayMinute}; });
  Start(kMarket, {FreeSubChars()[0]});
  // A day is added to the end so that the advertisements run into their own limit before they can
  // finish the job.
  Game().Edit([](Call& call) { FindBy(call.account.alba_list, &AlbaProto::location, kMarket)->alba_end_at += 86400; });
  for (int ad = 0; ad < maxAds; ++ad) Ok(AlbaReduceOrEndByAdReq{.location = kMarket});
  EXPECT_EQ(Send(AlbaReduceOrEndByAdReq{.location = kMarket}).result, KTResult::BadTime) << "the round is used up";
  PassSeconds(delayMinutes * 60.0);
  Ok(AlbaReduceOrEndByAdReq{.location = kMarket});
  // The count begins again after the delay: it is 1 here, not maxAds + 1.
  EXPECT_EQ(Relogin()->user_alba->alba_ad_watch_count, 1);
}

TEST_F(ServerAlba, ThePedlarComesAfterJobsAloneAndSellsWithinItsLimits) {
  Ref<ShopVendorProto> vendor;
  for (int round = 0; round < 30; ++round) {
    Start(kBakery, {FreeSubChars()[0]});
    PassSeconds(MinutesOf(kBakery) * 60.0);
    const auto came = Ok(AlbaEndReq{{kBakery}})->shop_vendor;
    // A vendor comes by chance, so rounds without one are passed over and the loop gives it 30
    // tries.
    if (!came) continue;
    const std::int64_t now = Game().Read([](Call& call) { return call.now; });
    EXPECT_TRUE(!vendor || vendor->buy_end_at <= now) << "never a second while one is about";
    EXPECT_GT(came->buy_end_at, now);
    vendor = came;
  }
  ASSERT_TRUE(vendor);
  // The dice decide when the last one came: should it have gone again, the jobs go on until one is about.
  const auto now = [this] { return Game().Read([](Call& call) { return call.now; }); };
  for (int round = 0; round < 30 && vendor->buy_end_at <= now(); ++round) {
    Start(kBakery, {FreeSubChars()[0]});
    PassSeconds(MinutesOf(kBakery) * 60.0);
    if (const auto came = Ok(AlbaEndReq{{kBakery}})->shop_vendor) vendor = came;
  }
  ASSERT_GT(vendor->buy_end_at, now());

  const auto goods =
      Tables().ShopVendorItem().FindAll([&](const auto& row) { return row->ShopVendor == vendor->shop_id; });
  ASSERT_FALSE(goods.empty());
  const auto first = goods[0];
  Game().Edit([](Call& call) { call.user.gold_free = 1'000'000; });
  // The list holds purchases, not wares, so it is empty until something has been bought.
  EXPECT_TRUE(Ok(ShopVendorInfoReq{vendor->shop_id})->shop_vendor_item_list.empty());
  // Takes the whole allowance in one purchase, so that a single piece more must fail with
  // BadCount.
  const auto bought = Ok(ShopVendorBuyReq{vendor->shop_id, first->Id, first->BuyMax});
  EXPECT_EQ(bought->shop_vendor_change_list[0]->buy_change->buy_cnt, first->BuyMax);
  EXPECT_EQ(Send(ShopVendorBuyReq{vendor->shop_id, first->Id, 1}).result, KTResult::BadCount);
  EXPECT_EQ(Send(ShopVendorBuyReq{vendor->shop_id, 999, 1}).result, KTResult::BadItemId);
  EXPECT_EQ(Ok(ShopVendorInfoReq{vendor->shop_id})->shop_vendor_item_list[0]->buy_cnt, first->BuyMax);

  // Stops at buy_end_at itself: the shop is already closed in that second. The last of the goods
  // is asked for because the first may have no allowance left.
  PassSeconds(double(vendor->buy_end_at - Game().Read([](Call& call) { return call.now; })));
  EXPECT_EQ(Send(ShopVendorBuyReq{vendor->shop_id, goods.back()->Id, 1}).result, KTResult::BadTime);
}

}  // namespace
}  // namespace kest::test
