#include <optional>
#include <tuple>

#include "protocol/core/login.h"
#include "protocol/shop_event/mission.h"
#include "protocol/shop_event/pass.h"
#include "server/events.h"
#include "server/server_rules/pass_seasons.h"
#include "support/server_test.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"

namespace kest::test {
namespace {

using server::Call;
using ServerBattlePass = ServerTest;

// The clock starts in the first week of the first season; each lasts four weeks.
constexpr int kSeason = 1;
constexpr double kSeasonSeconds = 28.0 * server::kSecondsPerDay;
constexpr int kLeftoverMail = 6;

void SetPass(server::Game& game, PassProto pass) {
  pass.meta_id = kSeason;
  game.Edit([&](Call& call) {
    call.account.pass_list = {Share(pass)};
    call.user.dia_free = 10'000;
  });
}

PassProto PassOf(server::Game& game) {
  return game.Read([](Call& call) { return *call.account.pass_list.front(); });
}

// Each claim is one step of one track, the next one, once the points reach it; premium only with the pass.
TEST_F(ServerBattlePass, RefusesClaimsOutOfOrderOrOutOfReach) {
  LogInDemo();
  SetPass(Game(), {.pass_point = 120, .free_step = 1});
  struct Case {
    const char* name;
    PassRewardReq req;
    KTResult result;
  };
  for (const Case& c :
       {Case{"no season", {.meta_id = 99, .free_step = 2}, KTResult::BadMetaId},
        Case{"both tracks", {.meta_id = kSeason, .free_step = 2, .premium_step = 1}, KTResult::BadReqParam},
        Case{"neither", {.meta_id = kSeason}, KTResult::BadReqParam},
        Case{"skips a step", {.meta_id = kSeason, .free_step = 3}, KTResult::BadStep},
        Case{"claimed before", {.meta_id = kSeason, .free_step = 1}, KTResult::BadStep},
        Case{"no premium", {.meta_id = kSeason, .premium_step = 1}, KTResult::BadPeriod}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Send(c.req).result, c.result);
  }
  const auto claimed = Ok(PassRewardReq{.meta_id = kSeason, .free_step = 2});
  EXPECT_EQ(claimed->free_step, 2);
  EXPECT_FALSE(claimed->item_change_list.empty());
  // 120 points fall short of the third step.
  EXPECT_EQ(Send(PassRewardReq{.meta_id = kSeason, .free_step = 3}).result, KTResult::BadStep);
}

// The store's purchase makes the pass premium once, and the push says so.
TEST_F(ServerBattlePass, ThePremiumPassComesFromTheStoreOnce) {
  LogInDemo();
  SetPass(Game(), {.pass_point = 120});
  for (int i = 0; i < 2; ++i) {
    Game().Edit([](Call& call) {
      call.Raise(server::StorePurchase{.orderId = "pass-1", .productId = "kest.pass", .rowId = kSeason});
    });
  }
  EXPECT_TRUE(PassOf(Game()).is_premium);
  EXPECT_EQ(Ok(PassRewardReq{.meta_id = kSeason, .premium_step = 1})->premium_step, 1);
}

// Points for diamonds, for premium holders only, and no more units than the last step needs.
TEST_F(ServerBattlePass, SellsPointsUpToTheLastStep) {
  LogInDemo();
  SetPass(Game(), {.pass_point = 120});
  EXPECT_EQ(Send(PassPointBuyReq{.meta_id = kSeason, .buy_count = 1}).result, KTResult::BadPeriod);
  SetPass(Game(), {.pass_point = 120, .is_premium = true});
  EXPECT_EQ(Send(PassPointBuyReq{.meta_id = kSeason, .buy_count = 0}).result, KTResult::BadCount);
  // 1380 short of the last step's 1500 at 50 a unit: 28 units, which overshoot by 20, not 29.
  EXPECT_EQ(Send(PassPointBuyReq{.meta_id = kSeason, .buy_count = 29}).result, KTResult::BadCount);
  const auto bought = Ok(PassPointBuyReq{.meta_id = kSeason, .buy_count = 28});
  EXPECT_EQ(bought->pass_point, 1520);
  EXPECT_EQ(Game().Read([](Call& call) { return call.user.dia_free; }), 10'000 - 28 * 50);
  EXPECT_EQ(Send(PassPointBuyReq{.meta_id = kSeason, .buy_count = 1}).result, KTResult::BadCount);
}

// At its end a season pays by mail what its points reached and was never claimed, and the next one takes over: it
// alone is answered and earns from the missions' gauge.
TEST_F(ServerBattlePass, AnEndedSeasonMailsWhatWasLeftAndTheNextOneEarns) {
  LogInDemo();
  SetPass(Game(), {.pass_point = 120, .is_premium = true, .free_step = 1});
  PassSeconds(kSeasonSeconds);
  Game().Tick();
  const auto [passes, leftovers] = Game().Read([](Call& call) {
    const auto mail = FindBy(call.account.mail_list, &MailProto::meta_id, kLeftoverMail);
    return std::pair{call.account.pass_list.Count(), mail ? mail->item_list.Count() : 0};
  });
  EXPECT_EQ(passes, 0);
  // The second free step and both premium ones, one reward each.
  EXPECT_EQ(leftovers, 3);
  EXPECT_EQ(Send(PassRewardReq{.meta_id = kSeason, .free_step = 2}).result, KTResult::BadTime);

  Game().Edit([](Call& call) { call.Raise(server::Progress{AchieveMissionType::AMT_BOSS_WIN_COUNT, 1}); });
  Ok(MissionCompleteReq{.meta_id = 2});
  const auto gauge = Ok(MissionGaugeCompleteReq{});
  EXPECT_EQ(gauge->pass_info->meta_id, kSeason + 1);
  EXPECT_EQ(gauge->pass_info->pass_point, 10);
}

// Premium bought with less than a day of its season left, or settled just after its end, holds for the next season as
// well; bought earlier it is the season's own. At the day's turn what its points reached comes by mail, and the next
// season starts from nothing but the premium that was paid for. Each case is one season, the clock going on.
TEST_F(ServerBattlePass, APassBoughtInItsSeasonsLastDayHoldsForTheNextOne) {
  LogInDemo();
  struct Case {
    const char* name;
    std::int64_t secondsLeft;
    bool nextIsPremium;
  };
  int season = kSeason;
  for (const Case& c : {Case{"two days left", 2 * server::kSecondsPerDay, false},
                        Case{"a day and a minute left", server::kSecondsPerDay + 60, false},
                        Case{"13 minutes left", 13 * 60, true}, Case{"settled after the end", -3, true}}) {
    SCOPED_TRACE(c.name);
    const std::int64_t end = server::SecondsOf(Tables().Pass()[season]->EndAt);
    PassSeconds(static_cast<double>(end - c.secondsLeft - Game().Read([](Call& call) { return call.now; })));
    Game().Edit([&](Call& call) {
      call.account.mail_list.clear();
      std::erase_if(call.account.pass_list, [&](const auto& pass) { return pass->meta_id == season; });
      call.account.pass_list.push_back(Share(PassProto{.meta_id = season, .pass_point = 120, .free_step = 1}));
      call.Raise(server::StorePurchase{.orderId = c.name, .productId = "kest.pass", .rowId = season});
    });
    PassSeconds(static_cast<double>(end + 10 - Game().Read([](Call& call) { return call.now; })));
    Game().Tick();
    const auto [passes, next, leftovers] = Game().Read([&](Call& call) {
      const auto pass = FindBy(call.account.pass_list, &PassProto::meta_id, season + 1);
      const auto mail = FindBy(call.account.mail_list, &MailProto::meta_id, kLeftoverMail);
      return std::tuple{call.account.pass_list.Count(), pass ? std::optional(*pass) : std::nullopt,
                        mail ? mail->item_list.Count() : 0};
    });
    // The second free step and both premium ones, one reward each.
    EXPECT_EQ(leftovers, 3);
    EXPECT_EQ(passes, c.nextIsPremium ? 1 : 0);
    EXPECT_EQ(next && next->is_premium, c.nextIsPremium);
    if (next) EXPECT_EQ(next->pass_point, 0);
    ++season;
  }
}

}  // namespace
}  // namespace kest::test
