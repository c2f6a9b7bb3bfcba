/*
 * Checks the generated world of neighbours and their guilds: that it comes out alike later and
 * after a restart, and that its levels, parties, equipment, faces, guild records and words agree
 * with one another. Each test logs the demo account in first, then looks at the world through a
 * Call inside Game().Read or Game().Edit, or asks for member lists by request as a client would.
 * Tests about time take a print or a map of the world, move the clock with PassSeconds or call
 * Start, and compare. After Start they log in again before reading.
 */
#include "server/server_rules/neighbours.h"

#include <gmock/gmock.h>

#include <map>
#include <ranges>
#include <set>

#include "engine/text/strings.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "server/battle/simulator.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/characters.h"
#include "support/markup_neighbours.h"
#include "support/server_test.h"
#include "tables/catalogue/character_rows.h"

namespace kest::server {
namespace {

using Neighbours = test::ServerTest;

// What two draws of the same world must agree on.
std::string Fingerprint(const List<Neighbour>& everyone) {
  // The order of the list counts too: the same neighbours listed in another order give another
  // print. Fields left out here, such as avatar_id and introduce, may differ unnoticed.
  std::string print;
  for (const Neighbour& neighbour : everyone) {
    print += neighbour.user_name + "|" + std::to_string(neighbour.lv) + "|" + std::to_string(neighbour.portrait_id) +
             "|" + std::to_string(neighbour.battle_point) + "|" + std::to_string(neighbour.guild_idx) + "|";
    for (const auto& member : neighbour.party) print += records::Encode(*member);
    for (const auto& equip : neighbour.equips) print += records::Encode(*equip);
    print += "\n";
  }
  return print;
}

TEST_F(Neighbours, AreTheSameOnEveryRequestAndAfterARestart) {
  LogInDemo();
  // Each call draws afresh and hands back a string, so the first print can still be compared once
  // the server has been started again.
  const auto draw = [&] { return Game().Read([](Call& call) { return Fingerprint(server::Neighbours(call)); }); };
  const std::string first = draw();
  PassSeconds(3 * kSecondsPerDay);
  EXPECT_EQ(draw(), first);
  Start(true);
  LogInDemo();
  EXPECT_EQ(draw(), first);
  // The checks above would also hold for a print that never changes; this one shows that the print
  // does tell two worlds apart.
  EXPECT_NE(Fingerprint(server::Neighbours(Tables(), 7, kStart)), first) << "another seed, another world";
}

TEST_F(Neighbours, HaveDressedPartiesThatCanFight) {
  LogInDemo();
  Game().Edit([&](Call& call) {
    const List<Neighbour> everyone = server::Neighbours(call);
    // An ASSERT leaves only this lambda. It stands before front(), back() and the pick of a rival,
    // which need a list that isn't empty.
    ASSERT_EQ(everyone.Count(), kNeighbourCount);
    std::set<std::string> names;
    int lowest = everyone.front().lv;
    for (const Neighbour& neighbour : everyone) {
      SCOPED_TRACE(neighbour.user_name);
      names.insert(neighbour.user_name);
      lowest = std::min(lowest, neighbour.lv);
      // Looking a neighbour up by user_idx must lead back to the one in the list.
      EXPECT_EQ(FindNeighbour(call, neighbour.user_idx)->user_name, neighbour.user_name);
      EXPECT_GT(neighbour.portrait_id, 0);
      EXPECT_GT(neighbour.avatar_id, 0);
      EXPECT_GT(neighbour.main_job, 0);
      // The first place in a party belongs to the main character.
      EXPECT_EQ(call.tables.Character()[neighbour.party.front()->char_id]->Type, CharType::CT_CHAR_MAIN);
      EXPECT_EQ(neighbour.battle_point, BattlePoint(neighbour.party));

      // Gathers the pieces worn by the whole party, to be held against the neighbour's own list of
      // equipment.
      std::set<std::string> worn;
      for (const auto& member : neighbour.party) {
        EXPECT_GT(member->char_param->battle_point, 0);
        EXPECT_FALSE(member->act_skill_list.empty());
        EXPECT_FALSE(member->char_equip.empty()) << "everyone holds a weapon at least";
        for (const auto& piece : member->char_equip) worn.insert(piece->equip_idx);
      }
      // The equal sizes and the loop below work as a pair: with three pieces worn and three
      // listed, each listed one being worn, nothing worn is missing from the list and nothing
      // listed lies idle.
      EXPECT_EQ(worn.size(), neighbour.equips.size());
      for (const auto& equip : neighbour.equips) EXPECT_TRUE(worn.contains(equip->equip_idx));
    }
    // The set drops repeats, so equal sizes mean that no two neighbours share a name.
    EXPECT_EQ(names.size(), everyone.size());
    EXPECT_LE(lowest, 3);
    // The number of rows in UserLv serves as the top level, which the last neighbour in the list
    // must have reached.
    EXPECT_EQ(everyone.back().lv, call.tables.UserLv().Count());
    EXPECT_GT(everyone.back().party.Count(), everyone.front().party.Count());

    // Whole division keeps the index inside the list: of 10 neighbours it takes index 5, of 11
    // also 5.
    const auto& rival = everyone[everyone.Count() / 2];
    const auto record =
        Fight(call.tables, {.type = BattleType::PVP_BATTLE,
                            .allies = PartySide(call, PartyOf(call, PartyType::PARTY_NORMAL), BattleType::PVP_BATTLE),
                            .enemies = NeighbourSide(call.tables, rival, BattleType::PVP_BATTLE),
                            .seed = 1});
    // Who wins doesn't matter here, only that both sides could be built and took turns.
    EXPECT_FALSE(record->battle_turns.empty());
  });
}

// None wears the daughter's face, which the player knows as hers, and the friends' faces go round evenly. No guild,
// hers among them, has two members of one face, and nobody on a list of the neighbours looks like another, the same
// face in the same outfit, while the friends have faces enough.
TEST_F(Neighbours, WearFriendsFacesThatNoMateNorNeighbourShares) {
  LogInDemo();
  // Compares the number of different faces with the number of people: portraits 4, 9 and 4 make
  // two faces for three people, so false. An empty range gives true, which is why the callers
  // check the count of members first.
  const auto distinct = [](const auto& people, auto face) {
    std::set<decltype(face(*people.begin()))> faces;
    for (const auto& person : people) faces.insert(face(person));
    return static_cast<int>(faces.size()) == static_cast<int>(std::ranges::distance(people));
  };
  const std::int64_t ownGuild = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  // The end of iota is left out, so the last guild asked for is kFirstNeighbourGuildIdx +
  // kNeighbourGuildCount - 1.
  for (const std::int64_t guildIdx :
       std::views::iota(kFirstNeighbourGuildIdx, kFirstNeighbourGuildIdx + kNeighbourGuildCount)) {
    const auto members = Ok(GuildMemberListReq{.guild_idx = guildIdx})->guild_list;
    SCOPED_TRACE(guildIdx);
    EXPECT_GE(members.Count(), 2);
    EXPECT_TRUE(distinct(members, [](const auto& member) { return member->portrait_id; }));
  }
  // Her mates, whom she sees beside her own face, even those she took in under a face that an older dealing gave.
  Game().Edit([](Call& call) {
    // Gives all mates one and the same face, so the check after Relogin can pass only if they have
    // been dealt new ones by then.
    for (const auto& mate : call.State<GuildState>().mates) mate->portrait_id = 1;
  });
  Relogin();
  const auto own = Ok(GuildMemberListReq{.guild_idx = ownGuild})->guild_list;
  // The first entry is dropped from the comparison below, so more than two are needed to leave at
  // least two faces to compare.
  EXPECT_GT(own.Count(), 2);
  EXPECT_TRUE(distinct(own | std::views::drop(1), [](const auto& member) { return member->portrait_id; }));

  Game().Edit([&](Call& call) {
    // The number of friends is the most faces there can be, and caps what the checks below expect.
    const int friends =
        call.tables.Character().FindAll([](const auto& row) { return row->Type == CharType::CT_CHAR_SUB; }).Count();
    for (const NeighbourGuild& guild : BracketGuilds(call)) {
      SCOPED_TRACE(guild.guild->guild_name);
      EXPECT_TRUE(distinct(guild.members, [](const auto& member) { return member->portrait_id; }));
    }
    for (const auto& people : {SharedNeighbours(call), SharedFarNeighbours(call)}) {
      std::map<int, int> worn;
      for (const Neighbour& neighbour : *people) {
        SCOPED_TRACE(neighbour.user_name);
        const auto portrait = call.tables.Portrait()[neighbour.portrait_id];
        ASSERT_TRUE(portrait);
        EXPECT_EQ(call.tables.Character()[portrait->Char]->Type, CharType::CT_CHAR_SUB);
        // Only faces that someone wears get an entry, so a face nobody wears is not seen by the
        // minimum below; the check on the size of the map covers it.
        ++worn[portrait->Id];
      }
      const auto [fewest, most] = std::ranges::minmax(worn | std::views::values);
      // Ten people over four faces make 3, 3, 2 and 2, a difference of one. The next check then
      // wants four faces for those ten, but three for a list of three people.
      EXPECT_LE(most - fewest, 1);
      EXPECT_EQ(static_cast<int>(worn.size()), std::min(friends, people->Count()));
      // Of those in one outfit, as many faces as there are people, or as the friends have.
      std::map<int, std::pair<int, std::set<int>>> byOutfit;
      for (const Neighbour& neighbour : *people) {
        // The first wearer of an outfit creates its entry, with a count of zero and no faces.
        auto& [wearers, faces] = byOutfit[neighbour.avatar_id];
        ++wearers;
        faces.insert(neighbour.portrait_id);
      }
      for (const auto& [outfit, wearersAndFaces] : byOutfit) {
        const auto& [wearers, faces] = wearersAndFaces;
        // With eight friends, three people in one outfit must show three faces, and ten must show
        // all eight.
        EXPECT_EQ(static_cast<int>(faces.size()), std::min(wearers, friends)) << "outfit " << outfit;
      }
    }
  });
}

// Markup-like words belong in the tests that show them as typed; the default world speaks plainly.
TEST_F(Neighbours, AreNamedPlainlyUnlessATestNamesThemLikeMarkup) {
  LogInDemo();
  // Gathers the names, introductions, guild texts and chat lines into one string, so that a single
  // search covers them all. It reads them anew on each call, which lets the test compare the words
  // before and after they are changed.
  const auto words = [&] {
    return Game().Read([](Call& call) {
      std::string all;
      for (const Neighbour& neighbour : server::Neighbours(call))
        all += neighbour.user_name + "\n" + neighbour.introduce;
      for (const NeighbourGuild& entry : BracketGuilds(call)) {
        all += entry.guild->guild_name + "\n" + entry.guild->notice + "\n" + entry.guild->introduce;
      }
      const NeighbourWords& words = server::Words();
      // The braces hold addresses, so the lists themselves aren't copied.
      for (const auto* lines : {&words.chatter, &words.guildChatter, &words.onlineGreetings}) {
        for (const ChatterLine& line : *lines) all += line.text + "\n" + line.answer + "\n";
      }
      for (const auto* lines :
           {&words.welcomes, &words.newcomerWelcomes, &words.leaderCheers, &words.newcomerHellos,
            &words.greetingAnswers, &words.openAnswers, &words.yesNoAnswers, &words.invitationAnswers,
            &words.thanksAnswers, &words.otherAnswers, &words.presenceAnswers}) {
        for (const std::string& line : *lines) all += line + "\n";
      }
      return all;
    });
  };
  const std::string plain = words();
  // Finds any one of these characters, not the whole sequence.
  EXPECT_EQ(plain.find_first_of("<>{}$[]"), std::string::npos) << plain;
  // The game's word for it.
  EXPECT_EQ(ToLower(plain).find("gacha"), std::string::npos);

  // Encodes the party members alone, leaving out the neighbours' names and introductions, which
  // are about to change.
  const auto parties = [&] {
    return Game().Read([](Call& call) {
      std::string print;
      for (const Neighbour& neighbour : server::Neighbours(call)) {
        for (const auto& member : neighbour.party) print += records::Encode(*member);
      }
      return print;
    });
  };
  // Must be taken before the object below is made; otherwise the last check would compare the
  // marked world with itself.
  const std::string before = parties();
  const test::MarkupNeighbours markup;
  const std::string marked = words();
  for (const std::string_view mark : {"<b>Sunny</b>", "<color", "$Daughter.Name", "{Pebble}", "<b>Bold</b> Bakers",
                                      "$Guild.Name", "{Xylo}", "<size=90>"}) {
    EXPECT_NE(marked.find(mark), std::string::npos) << mark;
  }
  EXPECT_EQ(parties(), before) << "only the words change";
}

TEST_F(Neighbours, BelongToGuildsWithALeader) {
  LogInDemo();
  Game().Edit([&](Call& call) {
    const auto everyone = server::Neighbours(call);
    const auto guilds = NeighbourGuilds(call);
    ASSERT_EQ(guilds.Count(), kNeighbourGuildCount);
    int members = 0;
    for (const NeighbourGuild& entry : guilds) {
      SCOPED_TRACE(entry.guild->guild_name);
      // Also makes sure that there is a front() to take as the leader.
      ASSERT_GE(entry.members.Count(), 2);
      members += entry.members.Count();
      EXPECT_EQ(entry.guild->member_cnt, entry.members.Count());
      EXPECT_LE(entry.guild->member_cnt, entry.guild->max_member_cnt);
      // The leader comes first in the list, and the guild's own record repeats that member's idx
      // and name.
      const auto& leader = entry.members.front();
      EXPECT_EQ(leader->member_grade, GuildGradeType::GUILD_GRADE_LEADER);
      EXPECT_EQ(leader->member_idx, entry.guild->guild_leader_idx);
      EXPECT_EQ(leader->member_name, entry.guild->guild_leader_name);
      for (const auto& member : entry.members) {
        EXPECT_EQ(member->guild_idx, entry.guild->guild_idx);
        // The tie is checked from both ends: the member names the guild, and the neighbour found
        // by member_idx names it too.
        EXPECT_EQ(GuildNameOf(*FindNeighbour(call, member->member_idx)), entry.guild->guild_name);
        if (member != leader) EXPECT_NE(member->member_grade, GuildGradeType::GUILD_GRADE_LEADER);
      }
      EXPECT_EQ(FindNeighbourGuild(call, entry.guild->guild_idx)->guild->guild_name, entry.guild->guild_name);
    }
    // Strictly fewer, so at least one neighbour is in no guild.
    EXPECT_LT(members, everyone.Count()) << "some belong to none";
  });
}

// Another guild's members were last seen at times on the server's clock, the same on every request and after a
// restart: one who has not come back since reads older, two days later, by those two days.
TEST_F(Neighbours, OtherGuildsMembersAgeOnTheServersClock) {
  LogInDemo();
  const auto seen = [&] {
    std::map<std::int64_t, std::int64_t> times;
    // The guilds are read first, and Read has returned before the first request is sent.
    for (const auto& guild : Game().Read([](Call& call) { return NeighbourGuilds(call); })) {
      const auto list = Ok(GuildMemberListReq{.guild_idx = guild.guild->guild_idx});
      for (const auto& member : list->guild_list) times[member->member_idx] = member->time;
    }
    return times;
  };
  const auto now = [&] { return Game().Read([](Call& call) { return call.now; }); };
  const auto before = seen();
  PassSeconds(30);
  // The times are moments, not ages, so half a minute later they must be the very same numbers.
  EXPECT_EQ(seen(), before);
  Start(true);
  LogInDemo();
  EXPECT_EQ(seen(), before);

  // Two days and four hours. Someone last seen 10 hours before the first look and not back since
  // now reads about 62 hours.
  PassSeconds(52 * kSecondsPerHour);
  const auto after = seen();
  int stayedAway = 0;
  int cameBack = 0;
  for (const auto& [idx, time] : after) {
    EXPECT_LE(time, now());
    // The bound is 73 hours, so whoever was already 21 hours away at the first look must have come
    // back during the 52.
    EXPECT_LT(now() - time, 3 * kSecondsPerDay + kSecondsPerHour) << idx << " comes back within three days";
    // A time may stay or move forward, never back; at() throws if a member wasn't there the first
    // time.
    EXPECT_GE(time, before.at(idx));
    (time == before.at(idx) ? stayedAway : cameBack) += 1;
  }
  // Both kinds must occur, or one half of the rule would go untested.
  EXPECT_GT(stayedAway, 0);
  EXPECT_GT(cameBack, 0);
}

TEST_F(Neighbours, AnyoneElseIsNobody) {
  LogInDemo();
  Game().Edit([&](Call& call) {
    // Nobody at zero, at the player's own idx, or just outside either end of the range: the last
    // neighbour is kFirstNeighbourIdx + kNeighbourCount - 1.
    for (const std::int64_t idx :
         {std::int64_t{0}, call.user.user_idx, kFirstNeighbourIdx - 1, kFirstNeighbourIdx + kNeighbourCount}) {
      EXPECT_FALSE(FindNeighbour(call, idx)) << idx;
    }
    // For the same idx FindNeighbour gives nothing, while NeedNeighbour throws.
    EXPECT_THROW(NeedNeighbour(call, kFirstNeighbourIdx + kNeighbourCount), Refusal);
    EXPECT_FALSE(FindNeighbourGuild(call, kFirstNeighbourGuildIdx + kNeighbourGuildCount));
  });
}

}  // namespace
}  // namespace kest::server
