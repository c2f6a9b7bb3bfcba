/*
 * Plays the arena as the demo account: visiting the ladder, attacking, replaying, collecting the
 * period's reward and being attacked. PvpInfoReq comes first in these tests, since the first visit
 * puts the player on the ladder and its reply supplies the ranks that an attack must quote.
 * Attacks spend a Pvp token, may swap two ranks and leave a record. Periods pass with PassSeconds,
 * and the later tests look at what a new period adds: a reward for the rank held, and defences
 * among the records.
 */
#include <gmock/gmock.h>

#include "protocol/battle_guild/arena.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/schedules.h"
#include "support/server_test.h"

namespace kest::server {
namespace {

class ArenaServer : public test::ServerTest {
 protected:
  void SetUp() override { LogInDemo(); }

  int Tickets() {
    return Game().Read([](Call& call) { return TokenCount(call, TokenType::Pvp); });
  }
  // Multiplied as a double because PassSeconds is given fractional seconds elsewhere too; a
  // constant of 60 minutes makes 3600.0.
  double Period() {
    return Game().Read([](Call& call) { return call.constants.PvpPeriodTurnMinute * double{kSecondsPerMinute}; });
  }
};

TEST_F(ArenaServer, OffersTheRivalsJustAboveAndKeepsTheLadderWhole) {
  const auto info = Ok(PvpInfoReq{});
  // At rank 1 there would be nobody above to offer, and the check on the first rival below could
  // not hold.
  ASSERT_GT(info->rank, 1);
  ASSERT_FALSE(info->target_list.empty());
  for (const auto& rival : info->target_list) {
    EXPECT_TRUE(IsNeighbour(rival->user_idx));
    EXPECT_NE(rival->rank, info->rank);
  }
  // A smaller number is a better rank. The first rival must be above the player; the others need
  // only differ from her.
  EXPECT_LT(info->target_list[0]->rank, info->rank);

  const auto ranking = Ok(PvpRankingListReq{});
  EXPECT_EQ(ranking->my_rank, info->rank);
  // The ladder is the neighbours and the player. Rank i + 1 at index i means no gap and no rank
  // held twice, which a faulty swap would break.
  ASSERT_EQ(ranking->ranking_list.Count(), kNeighbourCount + 1);
  for (int i = 0; i < ranking->ranking_list.Count(); ++i) EXPECT_EQ(ranking->ranking_list[i]->rank, i + 1);
}

// A win over a better rank swaps the two; any attack costs a ticket and leaves a record that replays.
TEST_F(ArenaServer, AnAttackTakesATicketSwapsRanksOnAWinAndCanBeReplayed) {
  const auto info = Ok(PvpInfoReq{});
  const auto rival = info->target_list[0];
  const int tickets = Tickets();

  // The ranks in the request are what the client last saw. Each of the two is put off by one in
  // turn, to get its own refusal, and neither attempt may cost a ticket.
  const auto stale =
      Send(PvpBattleStartReq{.rank = info->rank + 1, .target_user_idx = rival->user_idx, .target_rank = rival->rank});
  EXPECT_EQ(stale.result, KTResult::KTR_PVP_ALREADY_MY_RANK_CHANGE);
  const auto moved =
      Send(PvpBattleStartReq{.rank = info->rank, .target_user_idx = rival->user_idx, .target_rank = rival->rank + 1});
  EXPECT_EQ(moved.result, KTResult::KTR_PVP_ALREADY_TARGET_RANK_CHANGE);
  EXPECT_EQ(Tickets(), tickets);

  const auto fought =
      Ok(PvpBattleStartReq{.rank = info->rank, .target_user_idx = rival->user_idx, .target_rank = rival->rank});
  EXPECT_EQ(Tickets(), tickets - 1);
  // The test does not fix the outcome, so it accepts both: from rank 8 against 7, a win gives 7
  // and a loss leaves 8.
  const bool won = fought->pvp_result_proto->battle_result == BattleResult::WIN;
  EXPECT_EQ(fought->pvp_result_proto->old_rank, info->rank);
  EXPECT_EQ(fought->pvp_result_proto->new_rank, won ? rival->rank : info->rank);
  EXPECT_EQ(Ok(PvpInfoReq{})->rank, fought->pvp_result_proto->new_rank);

  const auto records = Ok(PvpBattleRecordReq{})->battle_record_list;
  // Records also hold fights in which the player defended. A neighbour as defender marks one that
  // she began herself.
  const auto mine = records.Find([](const auto& record) { return IsNeighbour(record->defense_user_idx); });
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->defense_rank, rival->rank);
  const auto replay = Ok(PvpBattleReplayReq{.record_idx = mine->record_idx});
  // Comparing the encoded forms covers the whole start data at once, without naming its fields.
  EXPECT_EQ(records::Encode(*replay->battle_start_proto), records::Encode(*fought->battle_start_proto));
  EXPECT_EQ(Send(PvpBattleReplayReq{.record_idx = 999}).result, KTResult::BadParameter);

  // A revenge names no ranks, and is checked against none.
  Game().Edit([](Call& call) { GrantToken(call, TokenType::Pvp, 1); });
  EXPECT_EQ(Send(PvpBattleStartReq{.target_user_idx = rival->user_idx}).result, KTResult::KTR_SUCCESS);
  Game().Edit([](Call& call) { SpendToken(call, TokenType::Pvp, TokenCount(call, TokenType::Pvp)); });
  EXPECT_EQ(Send(PvpBattleStartReq{.target_user_idx = rival->user_idx}).result, KTResult::NeedToken);
}

TEST_F(ArenaServer, ANewPeriodPaysOnceForTheRankHeldAsItBegan) {
  // This visit also enters the player on the ladder, so there is a rank to pay for when the period
  // turns.
  const int rank = Ok(PvpInfoReq{})->rank;
  EXPECT_EQ(Send(PvpRewardCollectReq{}).result, KTResult::BadParameter) << "the first period pays nothing";

  PassSeconds(Period());
  const auto info = Ok(PvpInfoReq{});
  // prev_reward tells whether the reward has been collected: false while it waits, true once it is
  // paid.
  EXPECT_FALSE(info->prev_reward);
  // The neighbour below may have taken the player's rank meanwhile; the period began before that.
  EXPECT_EQ(info->prev_rank, rank);
  EXPECT_FALSE(Ok(PvpRewardCollectReq{})->change_list.empty());
  EXPECT_TRUE(Ok(PvpInfoReq{})->prev_reward);
  EXPECT_EQ(Send(PvpRewardCollectReq{}).result, KTResult::BadParameter);
}

// Nobody tries her party before her first visit puts her on the ladder, however long she has played; the next period
// brings the first defence, after that visit.
TEST_F(ArenaServer, NoDefenceIsFoughtBeforeHerFirstVisit) {
  // Moves the account's beginning to the present, so that the two periods that follow are time she
  // has played without seeing the ladder.
  Game().Edit([](Call& call) { call.account.created_at = call.now; });
  PassSeconds(2 * Period());
  const std::int64_t firstVisit = Game().Read([](Call& call) { return call.now; });
  Ok(PvpInfoReq{});
  EXPECT_THAT(Ok(PvpBattleRecordReq{})->battle_record_list, testing::IsEmpty());

  PassSeconds(Period());
  const auto records = Ok(PvpBattleRecordReq{})->battle_record_list;
  ASSERT_EQ(records.Count(), 1);
  // The defender is not a neighbour, so this is an attack on the player and not one of hers.
  EXPECT_FALSE(IsNeighbour(records[0]->defense_user_idx));
  EXPECT_GT(records[0]->start_time, firstVisit);
}

// The defence that a new period brings is fought at its start: never before she began to play, nor before a battle
// fought late in the period before, however long she stayed away.
TEST_F(ArenaServer, TheRecordsStayInTheOrderFoughtAndAfterHerStart) {
  Game().Edit([](Call& call) { call.account.created_at = call.now; });
  // Ranks are asked for anew at each attack, because an earlier fight or a defence may have moved
  // them and old ones would be refused.
  const auto attack = [&] {
    const auto info = Ok(PvpInfoReq{});
    const auto rival = info->target_list[0];
    Game().Edit([](Call& call) { GrantToken(call, TokenType::Pvp, 1); });
    Ok(PvpBattleStartReq{.rank = info->rank, .target_user_idx = rival->user_idx, .target_rank = rival->rank});
  };
  const auto untilTurn = [&] {
    return Game().Read([](Call& call) {
      const std::int64_t length = std::int64_t{call.constants.PvpPeriodTurnMinute} * kSecondsPerMinute;
      // Time left in the running period. With a length of 600 and 1450 seconds gone, 1450 % 600 is
      // 250 and 350 remain; exactly on a turn it gives the full length.
      return static_cast<double>(length - (call.now - StartOfSchedules(call)) % length);
    });
  };
  attack();
  PassSeconds(365.0 * kSecondsPerDay);
  // Stops ten minutes before a turn, so the second attack falls late in the period; the twenty
  // minutes after it lead ten minutes into the next one.
  PassSeconds(untilTurn() - 10 * kSecondsPerMinute);
  attack();
  PassSeconds(20 * kSecondsPerMinute);
  Ok(PvpInfoReq{});

  const auto records = Ok(PvpBattleRecordReq{})->battle_record_list;
  // Two of these are the player's attacks, so at least two defences must be there for the order to
  // mean anything.
  ASSERT_GE(records.Count(), 4);
  const std::int64_t createdAt = Game().Read([](Call& call) { return call.account.created_at; });
  for (int i = 0; i < records.Count(); ++i) {
    EXPECT_GE(records[i]->start_time, createdAt) << i;
    // The newest comes first; equal times are allowed.
    if (i > 0) EXPECT_GE(records[i - 1]->start_time, records[i]->start_time) << i;
  }
}

}  // namespace
}  // namespace kest::server
