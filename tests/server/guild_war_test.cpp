/*
 * Checks the weekly guild tournament through the server's own requests: how its bracket is drawn
 * and fought, its battle lists and replays, entry orders, rewards and rankings. Most cases start
 * from the demo account, whose guild is in the bracket, while the last logs in a newcomer who
 * joins a guild just before its round. Rounds follow the clock, so tests move it with PassSeconds
 * and ask for the bracket again to see what was fought and drawn. The fixture's helpers pick out
 * one round's matches and compare its pairings with the winners of the round before.
 */
#include <gmock/gmock.h>

#include <set>

#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_ranking.h"
#include "protocol/battle_guild/guild_war.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/neighbours.h"
#include "support/server_test.h"

namespace kest::server {
namespace {

using Round = GuildWarRoundType;

// The start stands on a Wednesday: three rounds of this week's bracket have been fought, and last week's is done.
class GuildWarServer : public test::ServerTest {
 protected:
  void SetUp() override { LogInDemo(); }

  // Reads through the guild pointer without a check, so it may be called only while the account
  // belongs to a guild, as the demo does after SetUp.
  std::int64_t OwnGuild() {
    return Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  }

  // Keeps the matches in the order they came in; ExpectWinnersGoOn relies on that when it finds a
  // match by its place in the result.
  static List<Ref<GuildWarMatchProto>> Of(const List<Ref<GuildWarMatchProto>>& matches, Round round) {
    List<Ref<GuildWarMatchProto>> found;
    for (const auto& match : matches) {
      if (match->round_type == round) found.push_back(match);
    }
    return found;
  }

  // The result is told from the attacker's side. A match not yet fought also counts for the
  // defender here, so ask only about rounds that are over.
  static std::int64_t Winner(const GuildWarMatchProto& match) {
    return match.match_result == BattleResult::WIN ? match.attack_guild_idx : match.defense_guild_idx;
  }

  // Each round holds the winners of the one before, in slot order; a match that ran out of turns is the defender's.
  static void ExpectWinnersGoOn(const List<Ref<GuildWarMatchProto>>& matches, Round from, Round to) {
    const auto before = Of(matches, from);
    const auto after = Of(matches, to);
    // Checked before any indexing below. A failed ASSERT leaves only this helper, and the calling
    // test carries on.
    ASSERT_EQ(after.Count() * 2, before.Count());
    for (const auto& match : after) {
      // Slots count from 1 and each takes two neighbouring matches: slot 1 draws from places 0 and
      // 1, slot 3 from 4 and 5. The earlier winner attacks and the later one defends.
      EXPECT_EQ(match->attack_guild_idx, Winner(*before[match->match_slot * 2 - 2]));
      EXPECT_EQ(match->defense_guild_idx, Winner(*before[match->match_slot * 2 - 1]));
    }
  }
};

TEST_F(GuildWarServer, TheBracketOfThirtyTwoGuildsIsFoughtRoundByRoundOnTheClock) {
  const auto info = Ok(GuildWarInfoReq{});
  // The current round is the one already drawn; its matches carry no result yet, as checked
  // further down.
  EXPECT_EQ(info->round_type, Round::Round4);
  EXPECT_TRUE(info->round_complete);
  EXPECT_EQ(info->next_round_type, Round::RoundFinal);
  EXPECT_GT(info->next_round_time, kStart);

  const auto first = Of(info->match_list, Round::Round32);
  ASSERT_EQ(first.Count(), 16);
  // A set drops repeats, so 32 entries from 16 matches prove that no guild was drawn twice.
  std::set<std::int64_t> guilds;
  for (const auto& match : first) {
    guilds.insert(match->attack_guild_idx);
    guilds.insert(match->defense_guild_idx);
    EXPECT_NE(match->match_result, BattleResult::BATTLE_RESULT_NONE);
  }
  EXPECT_EQ(guilds.size(), 32u);
  EXPECT_TRUE(guilds.contains(OwnGuild()));
  ExpectWinnersGoOn(info->match_list, Round::Round32, Round::Round16);
  ExpectWinnersGoOn(info->match_list, Round::Round16, Round::Round8);
  ExpectWinnersGoOn(info->match_list, Round::Round8, Round::Round4);
  for (const auto& match : Of(info->match_list, Round::Round4)) {
    EXPECT_EQ(match->match_result, BattleResult::BATTLE_RESULT_NONE);
  }

  // When the round's time comes, it is fought and the final drawn.
  PassSeconds(static_cast<double>(info->next_round_time - kStart));
  // The clock stood at kStart until now, so the wait ended exactly at the round's time, which must
  // already be enough for it to be fought.
  const auto later = Ok(GuildWarInfoReq{});
  EXPECT_EQ(later->round_type, Round::RoundFinal);
  ExpectWinnersGoOn(later->match_list, Round::Round4, Round::RoundFinal);

  // Last week's bracket was fought out whole.
  const auto previous = Ok(GuildWarPreviousInfoReq{})->match_list;
  // A whole bracket has 16 + 8 + 4 + 2 + 1 = 31 matches.
  EXPECT_EQ(previous.Count(), 31);
  ExpectWinnersGoOn(previous, Round::Round4, Round::RoundFinal);
  EXPECT_NE(Of(previous, Round::RoundFinal).front()->match_result, BattleResult::BATTLE_RESULT_NONE);
}

// A rename reaches this week's bracket and last week's alike.
TEST_F(GuildWarServer, TheBracketsNameHerGuildAsItIsCalledNow) {
  // Asked for once before the rename, so the bracket has already been given out under the old name
  // and must not keep it.
  Ok(GuildWarInfoReq{});
  Game().Edit([](Call& call) { call.account.guild->guild_name = "Glowworms"; });
  const std::int64_t own = OwnGuild();
  for (const auto& matches : {Ok(GuildWarInfoReq{})->match_list, Ok(GuildWarPreviousInfoReq{})->match_list}) {
    int named = 0;
    for (const auto& match : matches) {
      // Her guild may stand on either side of a match, so both sides are paired with their names
      // and checked alike.
      for (const auto& [idx, name] : {std::pair{match->attack_guild_idx, match->attack_guild_name},
                                      std::pair{match->defense_guild_idx, match->defense_guild_name}}) {
        if (idx != own) continue;
        EXPECT_EQ(name, "Glowworms");
        ++named;
      }
    }
    // Without this count, a bracket that never mentions her guild would pass unnoticed.
    EXPECT_GT(named, 0);
  }
}

TEST_F(GuildWarServer, ABattleListAgreesWithItsMatchAndEachBattleReplaysAsListed) {
  const auto info = Ok(GuildWarInfoReq{});
  const auto match = Of(info->match_list, Round::Round32).front();
  const auto battles = Ok(GuildWarBattleInfoReq{.match_idx = static_cast<int>(match->match_idx)})->battle_list;
  ASSERT_FALSE(battles.empty());
  int attackWins = 0;
  for (const auto& battle : battles) {
    // Adds 1 for a battle won by the attackers and 0 for any other result.
    attackWins += battle->battle_result == BattleResult::WIN;
    const auto replay =
        Ok(GuildWarReplayReq{.match_idx = static_cast<int>(match->match_idx), .battle_idx = battle->battle_idx});
    ASSERT_NE(replay->battle_info, nullptr);
    EXPECT_EQ(replay->battle_info->battle_result, battle->battle_result);
  }
  // The attackers need more than half of the battles. Three of five win, since 6 > 5, but two of
  // four don't, since 4 > 4 fails, and the match goes to the defenders.
  EXPECT_EQ(match->match_result == BattleResult::WIN, attackWins * 2 > battles.Count());
  EXPECT_EQ(Send(GuildWarBattleInfoReq{.match_idx = 7}).result, KTResult::BadParameter);
  EXPECT_EQ(Send(GuildWarReplayReq{.match_idx = static_cast<int>(match->match_idx), .battle_idx = 99}).result,
            KTResult::BadParameter);
}

TEST_F(GuildWarServer, StaffSetTheWholeEntryOrderAndOthersCannot) {
  const auto members = Ok(GuildWarMemberInfoReq{.guild_idx = OwnGuild()})->member_list;
  ASSERT_GE(members.Count(), 3);
  List<std::int64_t> reversed;
  // Turning the order round keeps the same members but gives a list that differs from the stored
  // one, so the saved order can be told from the old.
  for (int i = members.Count() - 1; i >= 0; --i) reversed.push_back(members[i]->member_idx);

  auto partial = reversed;
  partial.pop_back();
  auto doubled = reversed;
  // Has the right length but names one member twice and leaves another out, so comparing lengths
  // alone would not catch it.
  doubled.back() = doubled.front();
  for (const auto& wrong : {partial, doubled, List<std::int64_t>{}}) {
    EXPECT_EQ(Send(GuildWarMemberUpdateReq{.member_idx_list = wrong}).result, KTResult::BadParameter);
  }
  Ok(GuildWarMemberUpdateReq{.member_idx_list = reversed});
  // Read back from the server, place by place, since the order is what the update is meant to
  // change.
  const auto saved = Ok(GuildWarMemberInfoReq{.guild_idx = OwnGuild()})->member_list;
  ASSERT_EQ(saved.Count(), reversed.Count());
  for (int i = 0; i < saved.Count(); ++i) EXPECT_EQ(saved[i]->member_idx, reversed[i]);

  // The same list was accepted a moment ago, so only her lowered grade can make the difference.
  Game().Edit([](Call& call) { call.account.guild_member->member_grade = GuildGradeType::GUILD_GRADE_NORMAL; });
  EXPECT_EQ(Send(GuildWarMemberUpdateReq{.member_idx_list = reversed}).result, KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
}

TEST_F(GuildWarServer, LastWeeksPlacementPaysOnce) {
  // The flag says that a reward waits; collecting clears it, and a second attempt is refused.
  ASSERT_TRUE(Ok(GuildWarInfoReq{})->reward);
  const auto collected = Ok(GuildWarRewardCollectReq{});
  EXPECT_FALSE(collected->change_list.empty());
  EXPECT_FALSE(Ok(GuildWarInfoReq{})->reward);
  EXPECT_EQ(Send(GuildWarRewardCollectReq{}).result, KTResult::BadTime);
}

TEST_F(GuildWarServer, AnyBracketGuildShowsItsMembersAndTheirParties) {
  const auto info = Ok(GuildWarInfoReq{});
  const std::int64_t rival = Of(info->match_list, Round::Round32).back()->defense_guild_idx;
  const auto members = Ok(GuildWarMemberInfoReq{.guild_idx = rival})->member_list;
  ASSERT_FALSE(members.empty());
  const auto party = Ok(GuildWarPartyInfoReq{.guild_idx = rival, .member_idx = members.front()->member_idx})->char_list;
  // The short party list, the detailed one and the count shown in the member list must all agree
  // for the same member.
  EXPECT_EQ(party.Count(), members.front()->char_count);
  const auto detail = Ok(GuildWarPartyDetailReq{.guild_idx = rival, .member_idx = members.front()->member_idx});
  EXPECT_EQ(detail->char_list.Count(), party.Count());
  EXPECT_EQ(Send(GuildWarMemberInfoReq{.guild_idx = 12345}).result, KTResult::KTR_GUILD_IDX_WRONG);

  const auto ranking = Ok(GuildRankingWeeklyInfoReq{.guild_ranking_type = GuildRankingWeeklyType::GuildPoint});
  // The ranking holds the neighbour guilds, the far ones and her own, which is the one added at
  // the end.
  EXPECT_EQ(ranking->ranking_list.Count(), kNeighbourGuildCount + kFarGuildCount + 1);
  EXPECT_GT(ranking->my_guild_rank, 0);
  EXPECT_GT(ranking->turn_end_at, kStart);
}

using GuildWarNewcomer = test::ServerTest;

// She joins a guild of the bracket two minutes before its round is fought: that round's line-up was drawn without
// her, so her guild fights it without her, and she is on its list for the next.
TEST_F(GuildWarNewcomer, FightsFromTheRoundDrawnAfterSheJoined) {
  LogInNew();
  // Numbers of the guilds that would take her at once: no approval, no power condition and a free
  // place.
  const auto open = Game().Read([](Call& call) {
    List<std::int64_t> idxs;
    for (const auto& other : NeighbourGuilds(call)) {
      const GuildProto& guild = *other.guild;
      if (guild.auto_join && !guild.is_cond_battle_point && guild.member_cnt < guild.max_member_cnt)
        idxs.push_back(guild.guild_idx);
    }
    return idxs;
  });
  // The first round to come that a guild she may join at once still has to fight.
  std::int64_t now = kStart;
  Ref<GuildWarMatchProto> pending;
  std::int64_t chosen = 0;
  // Each try looks at the bracket as it stands and, if no unfought match has a suitable guild,
  // moves past the next round; twelve tries bound the search.
  for (int tries = 0; tries < 12 && !pending; ++tries) {
    const auto info = Ok(GuildWarInfoReq{});
    for (const auto& match : info->match_list) {
      // Once a match is found the rest are skipped, so the first one in the list is kept.
      if (match->match_result != BattleResult::BATTLE_RESULT_NONE || pending) continue;
      for (const std::int64_t idx : {match->attack_guild_idx, match->defense_guild_idx}) {
        if (!pending && open.Contains(idx)) std::tie(pending, chosen) = std::pair{match, idx};
      }
    }
    if (pending) {
      // Stops two minutes before the round. If it is 3,600 seconds away, 3,480 pass, which leaves
      // time to join after the line-up was drawn.
      PassSeconds(static_cast<double>(info->next_round_time - now - 120));
      now = info->next_round_time - 120;
    } else {
      // Goes one second past the round, so that the next look at the bracket finds the following
      // draw. The local now has to be moved along with the server's clock, or later waits would
      // come out wrong.
      PassSeconds(static_cast<double>(info->next_round_time - now + 1));
      now = info->next_round_time + 1;
    }
  }
  ASSERT_TRUE(pending) << "no round to come holds a guild that takes anyone";

  ASSERT_EQ(Ok(GuildApplyReq{.guild_idx = chosen})->guild_idx, chosen);
  const std::int64_t self = Game().Read([](Call& call) { return call.user.user_idx; });
  // From two minutes before the round to one minute after it, so it is due by the time the bracket
  // is asked for.
  PassSeconds(180);
  Ok(GuildWarInfoReq{});
  const auto battles = Ok(GuildWarBattleInfoReq{.match_idx = static_cast<int>(pending->match_idx)})->battle_list;
  // An empty list would make the checks for her absence pass without meaning anything.
  ASSERT_FALSE(battles.empty());
  for (const auto& battle : battles) {
    EXPECT_NE(battle->attack_member_idx, self);
    EXPECT_NE(battle->defense_member_idx, self);
  }
  const auto entries = Ok(GuildWarMemberInfoReq{.guild_idx = chosen})->member_list;
  // She was left out of the round just fought but stands on the entry list now, so her joining was
  // delayed and not lost.
  EXPECT_TRUE(std::ranges::any_of(entries, [&](const auto& member) { return member->member_idx == self; }));
}

}  // namespace
}  // namespace kest::server
