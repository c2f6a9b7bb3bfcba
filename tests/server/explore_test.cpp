/*
 * Plays a guild's explore from opening to shared reward, and checks who may act, what a play costs
 * and how shares are rounded. SetUp gives the demo guild points enough to open rows, and Open
 * hands back the index of the run, which the later requests name instead of the row's id. Mates
 * act when the clock is moved and the game is ticked, and their plays reach the test as pushes.
 * The last test calls the shared rounding rules directly, with no server.
 */
#include <algorithm>

#include "protocol/battle_guild/explore.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/core/push.h"
#include "server/handlers/guild_state.h"
#include "shared_rules/explore_share.h"
#include "support/server_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/guild_rows.h"

namespace kest::test {
namespace {

using server::Call;

class ServerExplore : public ServerTest {
 protected:
  void SetUp() override {
    LogInDemo();
    Game().Edit([](Call& call) { call.account.guild->guild_point = 10000; });
  }

  int Open(int metaId) {
    const auto opened = Ok(ExploreOpenReq{.meta_id = metaId});
    return opened->explore_change_list.at(0)->explore_change_add->explore_ing->explore_idx;
  }

  // Takes the pushes out as it counts them, so a second call counts just those that came after the
  // first.
  int MatePushes() {
    return static_cast<int>(std::ranges::count_if(std::exchange(pushes, {}), [](const KTFrame& f) {
      return f.id == ChannelServerProtocol::EXPLORE_PLAY_NOTI_ID;
    }));
  }
};

TEST_F(ServerExplore, StaffOpenMembersPlayAndTheSuccessIsShared) {
  const auto row = Tables().Explore()[1];
  // Only the row after the last completed one can be opened.
  EXPECT_EQ(Send(ExploreOpenReq{.meta_id = 2}).result, KTResult::KTR_EXPLORE_META_ID_WRONG);
  const int idx = Open(1);
  // Opening the run takes the row's cost from the guild's points at once.
  EXPECT_EQ(Ok(ExploreInfoReq{})->guild_point, 10000 - row->CostGuildPoint);
  EXPECT_EQ(Send(ExploreOpenReq{.meta_id = 1}).result, KTResult::KTR_EXPLORE_ALREADY_ING);

  const auto played = Ok(ExplorePlayReq{.explore_idx = idx});
  EXPECT_GE(played->meta_id, 1);
  EXPECT_LE(played->meta_id, 3);
  EXPECT_EQ(played->user_explore_change_list.at(0)->user_explore_change_update->user_explore->play_cnt, 1);
  EXPECT_EQ(Send(ExplorePlayReq{.explore_idx = idx}).result, KTResult::KTR_EXPLORE_PLAY_COOL_TIME);
  // Not over yet: staff cannot close it.
  EXPECT_EQ(Send(ExploreCloseReq{.explore_idx = idx}).result, KTResult::KTR_EXPLORE_ALREADY_ING);

  // Her mates play on the server's clock until the target is reached.
  for (int i = 0; i < 100 && Ok(ExploreInfoReq{})->explore_ing->total_score < row->Score; ++i) {
    // Moving the clock alone plays nothing; the tick lets the mates act on the new time. The limit
    // of 100 rounds ends the loop if the target is never reached, and the check of the score below
    // then fails.
    PassSeconds(200);
    Game().Tick();
  }
  EXPECT_GT(MatePushes(), 0);
  // The total stops at the target exactly, even if the last play would have gone past it.
  EXPECT_EQ(Ok(ExploreInfoReq{})->explore_ing->total_score, row->Score);
  EXPECT_EQ(Send(ExplorePlayReq{.explore_idx = idx}).result, KTResult::KTR_EXPLORE_SCORE_FULL);

  // Read before the close, to compare their number with the records of the closed run.
  const auto records = Ok(ExploreRecordReq{.explore_idx = idx})->member_record_list;
  const auto self = Game().Read([](Call& call) { return call.user.user_idx; });
  const auto mine = std::ranges::find(records, self, &ExploreMemberRecordProto::member_idx);
  ASSERT_NE(mine, records.end());
  Ok(ExploreCloseReq{.explore_idx = idx});
  EXPECT_EQ(Send(ExploreCloseReq{.explore_idx = idx}).result, KTResult::KTR_EXPLORE_ALREADY_CLOSE);

  // Her share is paid once, at the next look, and the next row opens.
  const auto info = Ok(ExploreInfoReq{});
  EXPECT_EQ(info->complete_explore_id, 1);
  // A closed run leaves explore_ing and is found in explore_end.
  EXPECT_EQ(info->explore_ing, nullptr);
  ASSERT_NE(info->explore_end, nullptr);
  EXPECT_TRUE(info->explore_end->closed);
  const auto gold =
      std::ranges::find_if(info->change_list, [](const auto& c) { return c->gold_free_change != nullptr; });
  ASSERT_NE(gold, info->change_list.end());
  // The look above already paid the share, so this one has no changes to report.
  EXPECT_EQ(Ok(ExploreInfoReq{})->change_list.Count(), 0);
  EXPECT_EQ(Ok(ExploreRecordReq{.explore_idx = idx})->member_record_list.Count(), records.Count());
  Open(2);
}

TEST_F(ServerExplore, PlaysGoFreeThenAlongThePriceLadder) {
  const int idx = Open(1);
  const int free = Tables().GameConstant()->ExplorePlayCnt;
  const auto cooldown = Tables().GameConstant()->ExplorePlayCoolTimeSec;
  for (int i = 0; i < free; ++i) {
    Ok(ExplorePlayReq{.explore_idx = idx});
    // Waiting after the last free play too keeps the cool time from being the reason for the
    // refusal below.
    PassSeconds(cooldown);
  }
  const auto diamonds = [&] {
    // Free and paid diamonds are added up, so the check holds whichever of them is spent; widening
    // the first makes the sum 64-bit.
    return Game().Read([](Call& call) { return std::int64_t{call.user.dia_free} + call.user.dia; });
  };
  // The paid play names the step of the ladder it pays for.
  EXPECT_EQ(Send(ExplorePlayReq{.explore_idx = idx, .extra_play_cnt = 0}).result, KTResult::BadCount);
  const auto before = diamonds();
  Ok(ExplorePlayReq{.explore_idx = idx, .extra_play_cnt = 1});
  EXPECT_EQ(before - diamonds(), Tables().ExploreExtraPlay()[1]->CostDia);
  const auto detail = Ok(ExploreDetailReq{.explore_idx = idx});
  // Paid plays count in play_cnt as well as in extra_play_cnt.
  EXPECT_EQ(detail->user_explore->play_cnt, free + 1);
  EXPECT_EQ(detail->user_explore->extra_play_cnt, 1);
  ASSERT_NE(detail->my_member, nullptr);
  EXPECT_GT(detail->my_member->score, 0);
}

// Her mates are in it too, so the guild's mates are drawn before it is written.
TEST_F(ServerExplore, TheDemoGuildsLastPicnicFellShortAndLeavesTheFirstRowToOpen) {
  const auto info = Ok(ExploreInfoReq{});
  ASSERT_NE(info->explore_end, nullptr);
  EXPECT_TRUE(info->explore_end->closed);
  EXPECT_LT(info->explore_end->total_score, Tables().Explore()[info->explore_end->meta_id]->Score);
  // A run that fell short completes no row, so row 1 is still the next to open.
  EXPECT_EQ(info->complete_explore_id, 0);
  EXPECT_EQ(info->change_list.Count(), 0);
  const auto records = Ok(ExploreRecordReq{.explore_idx = info->explore_end->explore_idx})->member_record_list;
  const auto mates = Game().Read([](Call& call) { return call.State<server::GuildState>().mates.Count(); });
  // The mates do not include the player, hence the one more.
  EXPECT_EQ(records.Count(), mates + 1);
  EXPECT_GT(mates, 0);
  // Opening a row again starts a new run with an index of its own.
  EXPECT_NE(Open(1), info->explore_end->explore_idx);
}

TEST_F(ServerExplore, MembersWhoAreNotStaffCannotOpenOrClose) {
  Game().Edit([](Call& call) { call.account.guild_member->member_grade = GuildGradeType::GUILD_GRADE_NORMAL; });
  // No run is open, yet both answers name the grade, so the grade is checked before the run. A
  // play is refused for the missing run instead, not for her grade.
  EXPECT_EQ(Send(ExploreOpenReq{.meta_id = 1}).result, KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
  EXPECT_EQ(Send(ExploreCloseReq{.explore_idx = 1}).result, KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
  EXPECT_EQ(Send(ExplorePlayReq{.explore_idx = 1}).result, KTResult::KTR_EXPLORE_NOT_ING);
}

TEST(ExploreShare, RoundsThePercentHalfToEvenAndEveryRewardUp) {
  // 12.125 and 12.375 are exact in binary, so they are true ties: the first goes down to the even
  // 12.12 and the second up to the even 12.38. Other decimal ties may not be exact and would test
  // nothing.
  EXPECT_FLOAT_EQ(ExploreSharePercent(12.125f), 12.12f);
  EXPECT_FLOAT_EQ(ExploreSharePercent(12.375f), 12.38f);
  EXPECT_FLOAT_EQ(ExploreSharePercent(33.333f), 33.33f);
  // 33.333 percent of 1000 is 333.33, which goes up to 334. A whole result stays as it is, and a
  // reward of 0 stays 0.
  EXPECT_EQ(ExploreShareOf(33.333f, 1000), 334);
  EXPECT_EQ(ExploreShareOf(100.0f, 20000), 20000);
  EXPECT_EQ(ExploreShareOf(50.0f, 0), 0);
}

}  // namespace
}  // namespace kest::test
