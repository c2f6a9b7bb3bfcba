/*
 * Fights boss stages through requests, with the ids of the demo account's boss party, which the
 * fixture collects after its login. That account has won up to stage 10, so a win at 11 is its
 * next progress and an earlier stage is a rematch. The last test uses new accounts instead.
 */
#include "protocol/battle_guild/boss.h"

#include "protocol/battle_guild/story.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "support/server_test.h"

namespace kest::test {
namespace {

class BossHandlers : public ServerTest {
 protected:
  // Stage 11 is open but not yet won, and 12 stays closed until it is. Stage 3 has a rematch for a
  // ticket, while 4 has none.
  static constexpr int kNextStage = 11;
  static constexpr int kRetryStage = 3;

  void SetUp() override {
    LogInDemo();
    Game().Edit([&](server::Call& call) {
      for (const auto& member : PartyOf(call, PartyType::PARTY_BOSS)) party.push_back(member->char_id);
    });
  }

  Ref<BossBattleStartRes> Fight(int stage) { return Ok(BossBattleStartReq{stage, party}); }

  int Tickets() {
    int count = 0;
    Game().Edit([&](server::Call& call) { count = TokenCount(call, TokenType::Boss); });
    return count;
  }

  List<int> party;
};

TEST_F(BossHandlers, AFirstWinIsFreeAndOpensTheNextStage) {
  EXPECT_EQ(Send(BossBattleStartReq{kNextStage + 1, party}).result, KTResult::BadMetaId);
  const int tickets = Tickets();

  const auto res = Fight(kNextStage);
  EXPECT_TRUE(res->first_clear);
  EXPECT_EQ(res->hunt_id, kNextStage);
  EXPECT_FALSE(res->level_change_list.empty());
  EXPECT_EQ(Tickets(), tickets);
  EXPECT_FALSE(Ok(BossBattleInfoReq{kNextStage + 1})->enemy_list.empty());
}

TEST_F(BossHandlers, ARematchTakesATicketAndKeepsTheProgress) {
  for (int left = Tickets(); left > 0; --left) {
    const auto res = Fight(kRetryStage);
    EXPECT_FALSE(res->first_clear);
    // The answer carries the furthest stage won, 10, and not the stage just fought.
    EXPECT_EQ(res->hunt_id, kNextStage - 1);
    EXPECT_GT(res->item_change_list.Count(), 1);
    EXPECT_EQ(Tickets(), left - 1);
  }
  // The loop has used up the tickets. Stage 4 can still be fought, since practice takes none and
  // pays nothing.
  EXPECT_EQ(Send(BossBattleStartReq{kRetryStage, party}).result, KTResult::NeedToken);
  EXPECT_TRUE(Fight(kRetryStage + 1)->item_change_list.empty()) << "a stage without a rematch is only practice";
}

TEST_F(ServerTest, ANewPlayerWinsTheOpeningBattleAndBeatsTheFirstBossAlone) {
  Start(false);
  Ok(LoginReq{.platform_id = "newcomer"});
  EXPECT_EQ(Ok(OpeningTutorialBattleReq{})->battle_start_proto->battle_result, BattleResult::WIN);

  // The party is the new account's main character and nobody else.
  EXPECT_TRUE(Ok(BossBattleStartReq{1, {LogInNew()->main_char_info->char_id}})->first_clear);
}

}  // namespace
}  // namespace kest::test
