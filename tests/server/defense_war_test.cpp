/*
 * Plays the defense war against a test server: a set of characters is opened for a group, its
 * stages are asked for and fought in turn, and the run is lost, won or given up. SetUp logs in and
 * builds the set that the tests send. Requests do the rest, except where a state is awkward to
 * reach by play, such as a hurt or fallen character, which is written straight into the server's
 * state. Refusals are checked by their result code, and most tests open the group first because
 * the later requests need a run under way.
 */
#include "protocol/battle_guild/defense_war.h"

#include "protocol/core/account.h"
#include "server/handlers/defense_war_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "support/server_test.h"

namespace kest::test {
namespace {

constexpr int kGroup = 1;
// These bound the loop that plays a whole run, so they must agree with what the server allows for
// the group.
constexpr int kStages = 3;
constexpr int kRetries = 3;

class DefenseWarHandlers : public ServerTest {
 protected:
  void SetUp() override {
    LogInDemo();
    Game().Edit([&](server::Call& call) {
      // The main character must come first and the subs after it, since a set that starts with a
      // sub is refused. The account needs at least three subs.
      plan = {MainChar(call)->char_id};
      for (int i = 0; i < 3; ++i) plan.push_back(call.account.sub_char_info[i]->char_id);
    });
  }

  int Tickets() {
    int count = 0;
    Game().Edit([&](server::Call& call) { count = TokenCount(call, TokenType::DefenseWar); });
    return count;
  }
  DefenseWarProto Progress() {
    DefenseWarProto war;
    Game().Edit([&](server::Call& call) { war = *call.account.defense_war; });
    return war;
  }
  // The rate is the share of full life left: 0.5 is half, 0 is fallen. An entry is added when the
  // character has none, so this works before any battle.
  void SetRate(int charId, float rate) {
    Game().Edit([=](server::Call& call) {
      FindOrAdd(call.State<server::DefenseWarState>().lives, &server::DefenseWarLife::char_id, charId)->rate = rate;
    });
  }

  List<int> plan;
};

TEST_F(DefenseWarHandlers, ASetIsTheMainCharacterAndOwnedSubCharactersWithinTheGroupsLimit) {
  const List<int> alone{plan[0]};
  const List<int> subFirst{plan[1], plan[0]};
  const List<int> twice{plan[0], plan[1], plan[1]};
  List<int> tooMany{plan[0]};
  Game().Edit([&](server::Call& call) {
    for (const auto& sub : call.account.sub_char_info) tooMany.push_back(sub->char_id);
  });
  // The sets differ in size, so the printed count tells which one failed.
  for (const auto& set : {alone, subFirst, twice, tooMany}) {
    EXPECT_NE(Send(DefenseWarOpenReq{kGroup, set}).result, KTResult::KTR_SUCCESS) << set.Count();
  }
  // The next group waits for this one, and there is none after it.
  EXPECT_EQ(Send(DefenseWarOpenReq{kGroup + 1, plan}).result, KTResult::BadOpenCondition);
  EXPECT_EQ(Send(DefenseWarOpenReq{kGroup + 2, plan}).result, KTResult::BadMetaId);

  // Counted after the refusals, so the difference of one belongs to the opening that succeeds.
  const int tickets = Tickets();
  const auto res = Ok(DefenseWarOpenReq{kGroup, plan});
  EXPECT_EQ(res->defense_war_change_list[0]->grp_change->grp_id, kGroup);
  EXPECT_EQ(Tickets(), tickets - 1);
  EXPECT_EQ(Send(DefenseWarOpenReq{kGroup, plan}).result, KTResult::AlreadyPlay);
}

TEST_F(DefenseWarHandlers, LivesCarryOverAndTheFallenCannotFight) {
  Ok(DefenseWarOpenReq{kGroup, plan});
  EXPECT_EQ(Send(DefenseWarBattleInfoReq{kGroup, 2}).result, KTResult::BadStep);
  SetRate(plan[1], 0.5F);
  SetRate(plan[2], 0);
  const auto info = Ok(DefenseWarBattleInfoReq{kGroup, 1});
  ASSERT_EQ(info->plan_char_list.Count(), plan.Count());
  EXPECT_FALSE(info->enemy_list.empty());
  const auto lifeOf = [&](int charId) { return FindBy(info->plan_char_list, &EntryProto::char_id, charId); };
  EXPECT_FLOAT_EQ(lifeOf(plan[0])->life_play, lifeOf(plan[0])->life);
  // The margin of one leaves room for rounding when an odd life is halved.
  EXPECT_NEAR(lifeOf(plan[1])->life_play, lifeOf(plan[1])->life / 2, 1);
  EXPECT_EQ(lifeOf(plan[2])->life_play, 0);

  // One fallen member refuses the whole party, even beside a healthy main character.
  EXPECT_EQ(Send(DefenseWarBattleStartReq{kGroup, 1, {plan[0], plan[2]}}).result, KTResult::BadCharMetaId);
  const auto fought = Ok(DefenseWarBattleStartReq{kGroup, 1, {plan[0], plan[1], plan[3]}});
  const float half = FindBy(fought->battle_start->ally_list, &EntryProto::char_id, plan[1])->life_play;
  EXPECT_NEAR(half, lifeOf(plan[1])->life / 2, 1) << "the hurt come to the battle hurt";
}

// Plays the run out: every win moves one stage on, every loss uses a retry, and the end clears the run.
TEST_F(DefenseWarHandlers, ARunEndsWithItsLastStageItsRetriesOrItsSet) {
  Ok(DefenseWarOpenReq{kGroup, plan});
  int wins = 0, losses = 0;
  bool allDead = false;
  // The battles' outcome is not fixed, so the loop counts it. Each pass adds a win or a loss,
  // which ends it after five battles at most, as in win, loss, win, loss, win.
  while (wins < kStages && losses < kRetries && !allDead) {
    const auto info = Ok(DefenseWarBattleInfoReq{kGroup, wins + 1});
    List<int> party;
    for (const auto& entry : info->plan_char_list) {
      if (entry->life_play > 0 && party.Count() < 4) party.push_back(entry->char_id);
    }
    const auto res = Ok(DefenseWarBattleStartReq{kGroup, wins + 1, party});
    const auto change = res->defense_war_change_list[0]->battle_change;
    res->game_result == BattleResult::WIN ? ++wins : ++losses;
    // The step is the number of stages won, not the stage just fought: a win on stage 1 gives 1,
    // and a loss on stage 2 leaves it there.
    EXPECT_EQ(change->step, wins);
    EXPECT_EQ(change->lose_count, losses);
    allDead = res->is_all_dead;
  }
  const auto war = Progress();
  if (wins == kStages) {
    EXPECT_EQ(war.complete_grp_id, kGroup);
    EXPECT_EQ(war.step, kStages);
  } else {
    EXPECT_EQ(war.grp_id, 0) << "a run without lives or retries is over";
  }
  EXPECT_NE(Send(DefenseWarBattleStartReq{kGroup, wins + 1, {plan[0]}}).result, KTResult::KTR_SUCCESS);
}

TEST_F(DefenseWarHandlers, GivingUpEndsTheRunAndForgetsItsLives) {
  EXPECT_EQ(Send(DefenseWarResetReq{kGroup}).result, KTResult::BadMetaId);
  Ok(DefenseWarOpenReq{kGroup, plan});
  // Felled before giving up, so a rate that outlived the run would show as zero life in the last
  // check.
  SetRate(plan[1], 0);
  const auto res = Ok(DefenseWarResetReq{kGroup});
  EXPECT_EQ(res->defense_war_change_list[0]->grp_change->grp_id, 0);
  EXPECT_EQ(res->defense_war_change_list[0]->grp_change->last_open_grp_id, kGroup);
  // Opening takes a ticket, so the refill keeps the second one from failing for want of it.
  Game().Edit([](server::Call& call) { RefillTokens(call); });
  Ok(DefenseWarOpenReq{kGroup, plan});
  const auto info = Ok(DefenseWarBattleInfoReq{kGroup, 1});
  EXPECT_GT(FindBy(info->plan_char_list, &EntryProto::char_id, plan[1])->life_play, 0);
}

}  // namespace
}  // namespace kest::test
