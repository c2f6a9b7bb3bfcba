/*
 * Sends requests as the player and compares the answers with what the server's own rules say about
 * her neighbours. The Players tests start from the demo login and cover profiles, rankings, chat
 * and her battle power; chat is read from the pushes that the requests and ticks leave behind.
 * Roster runs once for a player with her own guild and once for one who joined a guild. It first
 * builds a map from person to guild, and then holds every screen it asks for against that map.
 */
#include <gmock/gmock.h>

#include <map>
#include <set>

#include "engine/async/clock.h"
#include "protocol/battle_guild/arena.h"
#include "protocol/battle_guild/chat.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_ranking.h"
#include "protocol/battle_guild/guild_war.h"
#include "protocol/battle_guild/land_war.h"
#include "protocol/battle_guild/trial_tower.h"
#include "protocol/character_item/job.h"
#include "protocol/core/push.h"
#include "protocol/core/user.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/neighbours.h"
#include "support/server_test.h"

namespace kest::server {
namespace {

using enum KTResult;

class Players : public test::ServerTest {
 protected:
  void SetUp() override { LogInDemo(); }

  // The index counts from the first neighbour. The result is a copy, so it can be compared with
  // answers that come after Read has ended.
  Neighbour Someone(int index = 11) {
    return Game().Read([&](Call& call) { return NeedNeighbour(call, kFirstNeighbourIdx + index); });
  }
  std::int64_t Self() {
    return Game().Read([](Call& call) { return call.user.user_idx; });
  }

  // On every channel, or on one.
  List<Ref<ChatMessageNoti>> Chat(ChatMessageType channel = ChatMessageType::CHAT_MESSAGE_NONE) {
    List<Ref<ChatMessageNoti>> messages;
    // Takes all pushes and leaves the list empty, so a call sees only what came since the last
    // one. Pushes of other kinds, and messages on channels not asked for, are dropped as well.
    for (const KTFrame& push : std::exchange(pushes, {})) {
      if (push.id != ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID) continue;
      auto message = records::Decode<ChatMessageNoti>(push.bytes);
      if (channel == ChatMessageType::CHAT_MESSAGE_NONE || message->chat_message_type == channel)
        messages.push_back(message);
    }
    return messages;
  }
};

TEST_F(Players, ProfilesOfNeighboursAndOfThePlayer) {
  const Neighbour rival = Someone();
  const auto profile = Ok(UserProfileInfoReq{rival.user_idx});
  EXPECT_EQ(profile->user_name, rival.user_name);
  EXPECT_EQ(profile->battle_point, rival.battle_point);
  // The party includes the main character, who is not counted here: a party of 3 gives 2.
  EXPECT_EQ(profile->sub_char_count, rival.party.Count() - 1);
  EXPECT_EQ(profile->guild_name, Game().Read([&](Call& call) { return GuildNameOf(call, rival); }));

  const auto own = Ok(UserProfileInfoReq{Self()});
  EXPECT_EQ(own->guild_name, "Lamplighters");
  EXPECT_GT(own->sub_char_count, 0);

  // The neighbours run from kFirstNeighbourIdx up to kFirstNeighbourIdx + kNeighbourCount - 1, so
  // the last value is the first one past them.
  for (const std::int64_t nobody : {std::int64_t{0}, std::int64_t{12}, kFirstNeighbourIdx + kNeighbourCount}) {
    EXPECT_EQ(Send(UserProfileInfoReq{nobody}).result, UnknownUser);
    EXPECT_EQ(Send(UserProfileDetailReq{nobody}).result, UnknownUser);
    EXPECT_EQ(Send(PvpPartyInfoReq{nobody}).result, UnknownUser);
  }
}

TEST_F(Players, EveryPartyDetailShowsTheSameDressedParty) {
  const Neighbour rival = Someone();
  // The parameter is generic because the answers have different types that share these field
  // names. A failed ASSERT leaves only this lambda, which keeps front() off an empty list and
  // still lets the next answer be checked.
  const auto check = [&](const auto& res) {
    ASSERT_EQ(res->char_list.Count(), rival.party.Count());
    EXPECT_EQ(res->char_list.front()->char_id, rival.party.front()->char_id);
    EXPECT_EQ(res->equip_list.Count(), rival.equips.Count());
    EXPECT_EQ(res->lv, rival.lv);
    EXPECT_EQ(res->main_job, rival.main_job);
    EXPECT_EQ(res->avatar_id, rival.avatar_id);
    EXPECT_EQ(res->edu_total, rival.edu_total);
  };
  check(Ok(UserProfileDetailReq{rival.user_idx}));
  check(Ok(JobRankingPartyDetailReq{rival.user_idx}));
  check(Ok(PvpPartyDetailReq{rival.user_idx}));
  check(Ok(TrialTowerPartyDetailReq{rival.user_idx}));

  const auto brief = Ok(PvpPartyInfoReq{rival.user_idx});
  EXPECT_EQ(brief->lv, rival.lv);
  ASSERT_EQ(brief->char_list.Count(), rival.party.Count());
  // The brief form gives a job to the leading character only; the last one in the list has 0.
  EXPECT_EQ(brief->char_list.front()->job, rival.main_job);
  EXPECT_EQ(brief->char_list.back()->job, 0);
  EXPECT_EQ(brief->char_list.back()->awaken_lv, rival.party.back()->awaken_lv);

  const auto own = Ok(UserProfileDetailReq{Self()});
  EXPECT_GT(own->char_list.Count(), 1);
  EXPECT_FALSE(own->equip_list.empty()) << "the demo party wears its weapons";
  for (const auto& equip : own->equip_list) EXPECT_NE(equip->equip_char_id, 0);
}

TEST_F(Players, TheRankingPutsEveryoneInOrderWithThePlayerAmongThem) {
  EXPECT_EQ(Send(JobRankingInfoReq{JobRankingType::JRT_NONE}).result, BadType);
  const auto all = Ok(JobRankingInfoReq{JobRankingType::JRT_ALL});
  // Every neighbour has a row, and the player adds one.
  ASSERT_EQ(all->ranking_list.Count(), kNeighbourCount + 1);
  EXPECT_EQ(all->guild_name, "Lamplighters");
  for (int i = 0; i < all->ranking_list.Count(); ++i) {
    EXPECT_EQ(all->ranking_list[i]->rank, i + 1);
    // Equal power is allowed between neighbouring rows, but the ranks still count up by one
    // through a tie.
    if (i > 0) EXPECT_GE(all->ranking_list[i - 1]->battle_point, all->ranking_list[i]->battle_point);
    if (all->ranking_list[i]->user_idx == Self()) EXPECT_EQ(all->my_rank, i + 1);
  }
  // The check in the loop does nothing if she has no row, so this one catches a ranking that
  // leaves her out.
  EXPECT_GT(all->my_rank, 0);

  // The demo player is a swordswoman, so she ranks among swordsmen and nowhere else.
  int listed = 0;
  for (const auto type : {JobRankingType::JRT_SWORDMAN, JobRankingType::JRT_ARCHER, JobRankingType::JRT_MAGICIAN}) {
    const auto ranking = Ok(JobRankingInfoReq{type});
    listed += ranking->ranking_list.Count();
    EXPECT_EQ(ranking->my_rank > 0, type == JobRankingType::JRT_SWORDMAN) << EnumName(type);
    // The cast relies on both enums giving these three jobs the same numbers.
    const JobType job = static_cast<JobType>(static_cast<int>(type));
    Game().Edit([&](Call& call) {
      for (const auto& row : ranking->ranking_list) {
        // Her own row is skipped because she is not a neighbour, and the result of FindNeighbour
        // is used without a null check.
        if (row->user_idx != call.user.user_idx) EXPECT_EQ(FindNeighbour(call, row->user_idx)->job_type, job);
      }
    });
  }
  // The three job lists together must be as long as the full one: lists of 10, 8 and 7 would need
  // 25 rows there. A person left out of her job's list makes the sum fall short.
  EXPECT_EQ(listed, all->ranking_list.Count());
}

TEST_F(Players, AMessageComesBackOnlyThroughThePush) {
  // The escape takes exactly four hex digits, so the 3 is a character of its own. The text mixes
  // ASCII with other characters to show that it comes back unchanged.
  const std::string text = "hello \u00aa3\u00aa";
  Ok(ChatMessageReq{ChatMessageType::ServerChat, 7, text});
  const auto echoed = Chat();
  ASSERT_EQ(echoed.Count(), 1);
  EXPECT_EQ(echoed[0]->chat_message, text);
  EXPECT_EQ(echoed[0]->user_idx, Self());
  EXPECT_EQ(echoed[0]->speech_bubble_id, 7);
  // The clock has not been moved since the login, so the message carries the starting time.
  EXPECT_EQ(echoed[0]->send_time, kStart);

  const std::pair<ChatMessageReq, KTResult> refused[] = {
      {{ChatMessageType::CHAT_MESSAGE_NONE, 0, "hi"}, BadType},
      {{ChatMessageType::ServerChat, 0, ""}, BadParameter},
      {{ChatMessageType::ServerChat, 0, std::string(2000, 'a')}, BadParameter},
  };
  for (const auto& [request, result] : refused) EXPECT_EQ(Send(request).result, result);
  // Without a guild the guild channel has nobody to reach, and the request is refused for that and
  // not for its text.
  Game().Edit([](Call& call) { call.account.guild = nullptr; });
  EXPECT_EQ(Send(ChatMessageReq{ChatMessageType::GuildChat, 0, "hi"}).result, KTR_GUILD_NOT_GUILD_MEMBER);
  // Chat was emptied when the echo was read, so this covers every refused message above.
  EXPECT_TRUE(Chat().empty());
}

TEST_F(Players, NeighboursChatOnTheServerClockOnly) {
  // She comes in at some moment of the talk's pace: never the moment she arrives, and within a line's longest wait.
  constexpr std::int64_t kLongestWait = 20 + 330 + 180;
  // Ticks, listens, and moves the clock 5 seconds when nothing was heard. With a longest wait of
  // 20 + 330 + 180 = 530 seconds that makes at most 107 ticks, at 0, 5 and so on up to 530.
  const auto firstLine = [&](std::int64_t from) {
    List<Ref<ChatMessageNoti>> heard;
    for (std::int64_t passed = 0; heard.empty() && passed <= kLongestWait; passed += 5) {
      Game().Tick();
      heard = Chat(ChatMessageType::ServerChat);
      if (heard.empty()) PassSeconds(5);
    }
    EXPECT_EQ(heard.Count(), 1);
    if (!heard.empty()) EXPECT_GE(heard[0]->send_time, from + 20) << "nobody speaks the moment she arrives";
    return heard;
  };
  const auto first = firstLine(kStart);
  // A failed check inside firstLine does not stop the test, so the count is asserted here before
  // the first message is used.
  ASSERT_EQ(first.Count(), 1);
  EXPECT_EQ(first[0]->chat_message_type, ChatMessageType::ServerChat);
  EXPECT_TRUE(IsNeighbour(first[0]->user_idx));
  // Taking away the first idx gives the index that Someone adds back, so the name is checked
  // against that same neighbour.
  EXPECT_EQ(first[0]->user_name, Someone(static_cast<int>(first[0]->user_idx - kFirstNeighbourIdx)).user_name);

  // The server's clock stood still for a day, as while the server was down: nobody said anything then, and the talk
  // starts again a little later.
  PassSeconds(kSecondsPerDay);
  // Read after the day has passed and before the tick, so that the wait is measured from the
  // moment the talk resumes.
  const std::int64_t resumed = Clock::UtcSeconds();
  Game().Tick();
  EXPECT_TRUE(Chat(ChatMessageType::ServerChat).empty()) << "nothing is made up for the time that stood still";
  PassSeconds(5);
  const auto again = firstLine(resumed);
  ASSERT_EQ(again.Count(), 1);
  EXPECT_GE(again[0]->send_time, resumed);
}

// One roster of who is in which guild serves every screen: her guild's members list, the job and arena rankings and
// the profiles name the same guild for each of her mates, whether she leads a guild of her own or joined one; each
// other guild, near or in the tournament's bracket, lists its members and nobody else's; and the league's table, the
// tournament's lists and the lands' defenders agree with them.
class Roster : public test::ServerTest, public testing::WithParamInterface<bool> {};

TEST_P(Roster, EveryScreenNamesTheSameGuildForEachNeighbour) {
  const bool ownGuild = GetParam();
  if (ownGuild) {
    LogInDemo();
  } else {
    LogInNew();
    const auto guilds = Game().Read([](Call& call) { return NeighbourGuilds(call); });
    // Looks for a guild she can enter at once: it takes members without approval, sets no battle
    // power condition and has a free place.
    const auto open = std::ranges::find_if(guilds, [](const auto& g) {
      return g.guild->auto_join && !g.guild->is_cond_battle_point && g.guild->member_cnt < g.guild->max_member_cnt;
    });
    ASSERT_NE(open, guilds.end());
    Ok(GuildApplyReq{.guild_idx = open->guild->guild_idx});
  }
  const auto [guildIdx, guildName] =
      Game().Read([](Call& call) { return std::pair{call.account.guild->guild_idx, call.account.guild->guild_name}; });
  // By idx, and by name as the league's table names a leader.
  std::map<std::int64_t, std::string> guildOf;
  std::map<std::string, std::string> guildOfName;
  const auto join = [&](std::int64_t idx, const std::string& name, const std::string& guild) {
    // emplace never overwrites, so a person listed a second time is reported and keeps the first
    // guild. The map by name has no such check, which is why names are compared for duplicates
    // further down.
    EXPECT_TRUE(guildOf.emplace(idx, guild).second) << name << " is in two guilds";
    guildOfName.emplace(name, guild);
  };
  const auto hall = Ok(GuildMemberListReq{.guild_idx = guildIdx});
  for (const auto& member : hall->guild_list) join(member->member_idx, member->member_name, guildName);
  const auto others = Game().Read([](Call& call) { return BracketGuilds(call); });
  ASSERT_EQ(others.Count(), kNeighbourGuildCount + kFarGuildCount);
  for (const NeighbourGuild& other : others) {
    // A guild she joined is also among the bracket's guilds. Its members were entered from the
    // members list above, and entering them again would count as being in two guilds.
    if (other.guild->guild_idx == guildIdx) continue;
    for (const auto& member : other.members) join(member->member_idx, member->member_name, other.guild->guild_name);
  }
  // Someone in no guild gets an empty name, which the rankings must show too. Asking contains
  // first keeps the lookup from adding an entry to the map.
  const auto named = [&](std::int64_t idx) { return guildOf.contains(idx) ? guildOf[idx] : ""; };
  // With a nearly empty map the comparisons below would prove little.
  ASSERT_GT(guildOf.size(), 5u);

  // Two people of one name would read as one in two guilds.
  const auto [near, far] =
      Game().Read([](Call& call) { return std::pair{*SharedNeighbours(call), *SharedFarNeighbours(call)}; });
  std::set<std::string> names;
  for (const auto* people : {&near, &far}) {
    for (const Neighbour& person : *people) EXPECT_TRUE(names.insert(person.user_name).second) << person.user_name;
  }

  const auto jobRanking = Ok(JobRankingInfoReq{JobRankingType::JRT_ALL});
  for (const auto& row : jobRanking->ranking_list) {
    if (IsNeighbour(row->user_idx)) EXPECT_EQ(row->guild_name, named(row->user_idx)) << row->user_name;
  }
  const auto arenaRanking = Ok(PvpRankingListReq{});
  for (const auto& row : arenaRanking->ranking_list) {
    if (IsNeighbour(row->user_idx)) EXPECT_EQ(row->guild_name, named(row->user_idx)) << row->user_name;
  }
  // Goes the other way from the rankings: each neighbour in the map must have a profile that names
  // the guild, whether or not a ranking lists her.
  for (const auto& [idx, name] : guildOf) {
    if (IsNeighbour(idx)) EXPECT_EQ(Ok(UserProfileInfoReq{.user_idx = idx})->guild_name, name) << idx;
  }

  const auto league = Ok(GuildRankingWeeklyInfoReq{GuildRankingWeeklyType::GuildPoint});
  // Her own guild comes on top of the others, while a guild she joined is already one of them:
  // with 8 others the table has 9 rows or 8.
  ASSERT_EQ(league->ranking_list.Count(), others.Count() + (ownGuild ? 1 : 0));
  for (const auto& row : league->ranking_list) {
    // A leader who is not in the map reads as an empty name, which then fails against the guild's
    // name.
    EXPECT_EQ(guildOfName[row->guild_leader_name], row->guild_name) << row->guild_leader_name << " leads elsewhere";
    const auto entries = Ok(GuildWarMemberInfoReq{.guild_idx = row->guild_idx});
    EXPECT_FALSE(entries->member_list.empty()) << row->guild_name;
    for (const auto& entry : entries->member_list) {
      EXPECT_EQ(named(entry->member_idx), row->guild_name) << entry->member_name;
    }
  }

  int defended = 0;
  const auto lands = Ok(LandWarInfoReq{});
  for (const auto& land : lands->land_list) {
    // A land with guild_idx 0 has no guild whose defenders could be asked for.
    if (land->guild_idx == 0) continue;
    const auto defence = Ok(LandWarBattleInfoReq{.land_idx = land->land_idx, .guild_idx = land->guild_idx});
    for (const auto& defender : defence->defense_list) {
      EXPECT_EQ(named(defender->member_idx), land->guild_name) << defender->member_name << " on " << land->land_idx;
      ++defended;
    }
  }
  // Fails if no land had a defender, as the loop would then have checked nothing.
  EXPECT_GT(defended, 0);
}

// The last argument turns the bool into a readable test name, so a failure shows which of the two
// players it was.
INSTANTIATE_TEST_SUITE_P(, Roster, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OwnGuild" : "JoinedGuild"; });

// Her power in her guild's list, the job ranking and her profile is the header's: the main character always, each
// friend that the hunt party lists, whatever order or gaps the list has.
TEST_F(Players, HerOwnPowerCountsHerWhetherOrNotHerPartyListsHer) {
  const int main = Game().Read([](Call& call) { return MainChar(call)->char_id; });
  const std::int64_t guild = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  const List<int> friends = Game().Read([](Call& call) {
    List<int> ids;
    for (const auto& friendly : call.account.sub_char_info) ids.push_back(friendly->char_id);
    return ids;
  });
  // The parties below index the first two friends.
  ASSERT_GE(friends.Count(), 2);
  // In turn: a party without her, one with her in front of a gap, one that starts with a gap and
  // ends with her, and an empty one.
  const List<int> parties[] = {{friends[0], friends[1]}, {main, 0, friends[1]}, {0, friends[0], main}, {}};
  for (const List<int>& party : parties) {
    SCOPED_TRACE(testing::PrintToString(party));
    Game().Edit([&](Call& call) { SetParty(call, PartyType::PARTY_NORMAL, party); });
    const std::int64_t expected = Game().Read([&](Call& call) {
      // She is counted once at the start and skipped in the party, as are the zero gaps. If she
      // has 500 and the friends 200 and 300, the four parties give 1000, 800, 700 and 500.
      std::int64_t total = MainChar(call)->char_param->battle_point;
      for (const int id : party) {
        if (id > 0 && id != main) total += FindChar(call, id)->char_param->battle_point;
      }
      return total;
    });
    // The list is copied out of the temporary answer, so the iterator found in it stays valid.
    const auto members = Ok(GuildMemberListReq{guild})->guild_list;
    const auto self = std::ranges::find(members, Self(), [](const auto& member) { return member->member_idx; });
    ASSERT_NE(self, members.end());
    EXPECT_EQ((*self)->battle_point, expected);
    const auto ranking = Ok(JobRankingInfoReq{JobRankingType::JRT_ALL})->ranking_list;
    const auto row = std::ranges::find(ranking, Self(), [](const auto& one) { return one->user_idx; });
    ASSERT_NE(row, ranking.end());
    EXPECT_EQ((*row)->battle_point, expected);
    EXPECT_EQ(Ok(UserProfileInfoReq{Self()})->battle_point, expected);
  }
}

}  // namespace
}  // namespace kest::server
