/*
 * Drives a game server's guild requests as a client would, using gtest cases on the shared
 * ServerTest fixture. A case logs in as a newcomer or as the demo account, then sends requests
 * through Ok when it wants the reply and through Send when it expects a refusal code. Game().Read
 * and Game().Edit reach into the server's state to take baselines or set up a situation, such as
 * an empty purse or an absent leader. PassSeconds moves the clock and Game().Tick lets waiting
 * work happen. Steps within a case build on each other, so their order matters.
 */
#include <algorithm>

#include "engine/text/strings.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_donation.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_ranking.h"
#include "protocol/core/login.h"
#include "protocol/core/user.h"
#include "protocol/shop_event/mail.h"
#include "protocol/shop_event/shop.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/neighbours.h"
#include "shared_rules/guild_conditions.h"
#include "support/server_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/shop_rows.h"

namespace kest::test {
namespace {

using server::Call;
using ServerGuild = ServerTest;
using Grade = GuildGradeType;

// Gives 0 when the account has no guild, so callers can compare with 0 instead of testing a
// pointer; the waiting loops below rely on this to know when she has been taken in.
std::int64_t OwnGuildIdx(server::Game& game) {
  return game.Read([](Call& call) { return call.account.guild ? call.account.guild->guild_idx : 0; });
}

TEST_F(ServerGuild, ANewcomerFindsAppliesWithdrawsJoinsAndLeaves) {
  LogInNew();
  const auto recommended = Ok(GuildRecommendReq{})->guild_list;
  ASSERT_FALSE(recommended.empty());
  // Each one she may join.
  const std::int64_t power =
      Game().Read([](Call& call) { return server::PartyBattlePoint(call, PartyType::PARTY_NORMAL); });
  for (const auto& guild : recommended) {
    // Strictly less, because a full guild could not take her even if she met its conditions.
    EXPECT_LT(guild->member_cnt, guild->max_member_cnt) << guild->guild_name;
    // Reads as an implication: a guild without a power condition passes outright, and one with a
    // condition must ask for no more than her party has.
    EXPECT_TRUE(!guild->is_cond_battle_point || guild->cond_battle_point <= power) << guild->guild_name;
  }
  // This list is a snapshot from before she joins anything. The iterators taken from it stay valid
  // for the whole test, and its member counts serve as the baseline after she joins.
  const auto guilds = Game().Read([](Call& call) { return server::NeighbourGuilds(call); });
  const auto open = std::ranges::find_if(guilds, [](const auto& g) { return g.guild->auto_join; });
  // Guilds with a power condition are left out, so the application below can't be turned down for
  // her strength and simply stays pending.
  const auto choosy =
      std::ranges::find_if(guilds, [](const auto& g) { return !g.guild->auto_join && !g.guild->is_cond_battle_point; });
  // Both iterators are dereferenced from here on, so the test must stop if either search found
  // nothing.
  ASSERT_TRUE(open != guilds.end() && choosy != guilds.end());

  // By number, and by any part of the name in any case.
  const auto byIdx = Ok(GuildSearchReq{.guild_idx = open->guild->guild_idx})->guild_list;
  ASSERT_EQ(byIdx.Count(), 1);
  EXPECT_EQ(byIdx[0]->guild_name, open->guild->guild_name);
  EXPECT_TRUE(Ok(GuildSearchReq{.guild_idx = 12})->guild_list.empty());
  // Takes four letters from the second one on and lowers them: a name like "Moonrise" is searched
  // as "oonr". A search that matched only prefixes, or minded case, would miss it.
  const auto byName = Ok(GuildSearchReq{.guild_name = ToLower(open->guild->guild_name.substr(1, 4))})->guild_list;
  // Other guilds may contain the same four letters, so the test asks only that the right one is
  // among the results, not that it is alone.
  EXPECT_TRUE(std::ranges::any_of(byName, [&](const auto& g) { return g->guild_idx == open->guild->guild_idx; }));
  // A name of nothing but spaces is refused as a bad parameter instead of matching every guild or
  // none.
  EXPECT_EQ(Send(GuildSearchReq{.guild_name = "   "}).result, KTResult::BadParameter);

  // A guild that chooses keeps the application open until it is withdrawn.
  const std::int64_t choosyIdx = choosy->guild->guild_idx;
  // A guild_idx of 0 in the reply means that the application was filed but she is not a member
  // yet; compare the open guild below, which answers with its own number.
  EXPECT_EQ(Ok(GuildApplyReq{.guild_idx = choosyIdx})->guild_idx, 0);
  EXPECT_EQ(Ok(GuildApplyInfoReq{})->apply_guild->guild_idx, choosyIdx);
  // The pending application already fills her allowance, so even a guild that takes anyone is
  // refused until she withdraws.
  EXPECT_EQ(Send(GuildApplyReq{.guild_idx = open->guild->guild_idx}).result, KTResult::KTR_GUILD_MAX_APPLY_COUNT);
  Ok(GuildApplyCancelReq{.guild_idx = choosyIdx});
  EXPECT_EQ(Ok(GuildApplyInfoReq{})->apply_guild, nullptr);
  // The first withdrawal removed the application, so repeating it finds nothing to cancel.
  EXPECT_EQ(Send(GuildApplyCancelReq{.guild_idx = choosyIdx}).result, KTResult::KTR_GUILD_DATA_EMPTY);

  // One that lets anyone in takes her at once.
  const auto joined = Ok(GuildApplyReq{.guild_idx = open->guild->guild_idx});
  EXPECT_EQ(joined->guild_idx, open->guild->guild_idx);
  const auto info = Ok(GuildInfoReq{});
  EXPECT_EQ(info->member_grade, Grade::GUILD_GRADE_NORMAL);
  // The snapshot in open predates her joining, hence the one extra member; the list and the stored
  // count must agree on it.
  EXPECT_EQ(info->member_list.Count(), open->members.Count() + 1);
  EXPECT_EQ(info->guild_info->member_cnt, open->members.Count() + 1);
  EXPECT_EQ(Send(GuildCreateReq{.guild_name = "Owls"}).result, KTResult::KTR_GUILD_EXIST_GUILD);

  const auto left = Ok(GuildMemberLeaveReq{.guild_idx = open->guild->guild_idx});
  // No time has passed in this test so far, so the leaving date is exactly the starting clock.
  EXPECT_EQ(left->guild_leave_date, ServerTest::kStart);
  EXPECT_EQ(Ok(GuildInfoReq{})->guild_idx, 0);
  // The wait after leaving holds for other guilds too: this is not the guild she left.
  EXPECT_EQ(Send(GuildApplyReq{.guild_idx = choosyIdx}).result, KTResult::KTR_GUILD_CHECK_REJOIN_TIME);

  // After the wait, the choosy guild answers on the server's clock.
  PassSeconds(Tables().GameConstant()->GuildReJoinReqTime * 60.0);
  // The constant is in minutes and has just been waited out in full, so the application refused
  // above now goes through.
  Ok(GuildApplyReq{.guild_idx = choosyIdx});
  // Drops the pushes gathered so far, so that a join notice found after the loop can only come
  // from this application.
  pushes.clear();
  // Steps an hour at a time for at most 96 hours and stops as soon as she has a guild, so a guild
  // that never answers fails the check below instead of looping forever.
  for (int hour = 0; hour < 4 * 24 && OwnGuildIdx(Game()) == 0; ++hour) {
    PassSeconds(server::kSecondsPerHour);
    Game().Tick();
  }
  EXPECT_EQ(OwnGuildIdx(Game()), choosyIdx);
  EXPECT_TRUE(std::ranges::any_of(
      pushes, [](const KTFrame& frame) { return frame.id == ChannelServerProtocol::GUILD_JOIN_NOTI_ID; }));
  // Logging in again shows that the membership is kept in the account and not just in the running
  // session.
  EXPECT_EQ(Relogin()->user_info->guild_idx, choosyIdx);
}

// A guild that chooses answers her once one of its staff is in: not while the list shows them all away since before
// she applied, and a few minutes after the first of them is seen again.
TEST_F(ServerGuild, AChoosyGuildAnswersOnceItsStaffIsIn) {
  LogInNew();
  // Reads the clock afresh at each call, since it moves with every step of the loop below.
  const auto now = [&] { return Game().Read([](Call& call) { return call.now; }); };
  const std::int64_t online = Tables().GameConstant()->DefineOnlineMinute * std::int64_t{server::kSecondsPerMinute};
  // The latest time at which the leader or a sub-leader was seen, or 0 if the list holds neither.
  // It asks the server again each time, so it follows the staff as the clock moves.
  const auto staffSeen = [&](std::int64_t guildIdx) {
    std::int64_t last = 0;
    const auto list = Ok(GuildMemberListReq{.guild_idx = guildIdx});
    for (const auto& member : list->guild_list) {
      if (member->member_grade == Grade::GUILD_GRADE_LEADER || member->member_grade == Grade::GUILD_GRADE_SUB_LEADER) {
        last = std::max(last, member->time);
      }
    }
    return last;
  };
  // The choosy guild whose staff has been away longest.
  std::int64_t choosy = 0;
  for (const auto& guild : Game().Read([](Call& call) { return server::NeighbourGuilds(call); })) {
    if (guild.guild->auto_join || guild.guild->is_cond_battle_point) continue;
    // The first candidate is taken as it is; after that a guild replaces it only if its staff was
    // last seen earlier.
    if (choosy == 0 || staffSeen(guild.guild->guild_idx) < staffSeen(choosy)) choosy = guild.guild->guild_idx;
  }
  ASSERT_NE(choosy, 0);
  const std::int64_t applied = now();
  // If some of the staff counted as online at the start, the guild might answer at once and the
  // wait would prove nothing.
  ASSERT_GE(applied - staffSeen(choosy), online) << "a guild whose staff is all away";
  Ok(GuildApplyReq{.guild_idx = choosy});

  constexpr std::int64_t kStep = 5 * server::kSecondsPerMinute;
  constexpr std::int64_t kAnswered = 2 * server::kSecondsPerMinute;
  std::int64_t staffIn = 0;
  // Four days in steps of five minutes give at most 1,152 rounds, ending early once she is in.
  for (std::int64_t passed = 0; passed < 4 * server::kSecondsPerDay && OwnGuildIdx(Game()) == 0; passed += kStep) {
    PassSeconds(kStep);
    Game().Tick();
    // Keeps the first sighting later than her application. Later sightings must not overwrite it,
    // or the deadline checked below would keep moving away.
    if (staffIn == 0 && staffSeen(choosy) > applied) staffIn = staffSeen(choosy);
    // The answer is due two minutes after the first sighting, but the clock is sampled every five.
    // If staff is seen at time 0, the first sample at or after minute 2 comes before minute 7, so
    // she may still be waiting only until then.
    if (OwnGuildIdx(Game()) == 0) EXPECT_TRUE(staffIn == 0 || now() < staffIn + kAnswered + kStep);
  }
  ASSERT_EQ(OwnGuildIdx(Game()), choosy);
  EXPECT_NE(staffIn, 0) << "taken before any of its staff came back";
  // The lower bound: she must not be taken in before the two minutes after the sighting are over.
  EXPECT_GE(now(), staffIn + kAnswered);
}

// Her mates and applicants belong to no other guild: none of them leads or joins one of the guilds she meets.
TEST_F(ServerGuild, HerMatesAndApplicantsBelongToNoOtherGuild) {
  LogInDemo();
  // Both lists are gathered in a single read, so they describe the same moment, and they hold
  // plain numbers that can be compared after the read has ended.
  const auto [mine, others] = Game().Read([](Call& call) {
    List<std::int64_t> ours;
    for (const auto& mate : call.State<server::GuildState>().mates) ours.push_back(mate->member_idx);
    for (const auto& applicant : call.State<server::GuildState>().applicants) ours.push_back(applicant->member_idx);
    List<std::int64_t> theirs;
    for (const auto& guild : server::BracketGuilds(call)) {
      for (const auto& member : guild.members) theirs.push_back(member->member_idx);
    }
    return std::pair{ours, theirs};
  });
  // Without this, an empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(mine.empty());
  for (const std::int64_t idx : mine) EXPECT_FALSE(others.Contains(idx)) << idx;
}

TEST_F(ServerGuild, AGuildIsCreatedUnderTheNameRulesAtItsCost) {
  LogInNew();
  // Takes the name of the sixth neighbour guild, so the rule against duplicates is tried with a
  // name that is surely in use.
  const std::string taken = Game().Read([](Call& call) { return server::NeighbourGuilds(call)[5].guild->guild_name; });
  const int cost = Tables().GameConstant()->GuildCreateDia;
  // One letter, digits alone and forty characters break the rules for a name in different ways,
  // while the last entry is well formed and fails only because another guild has it.
  const struct {
    std::string name;
    KTResult result;
  } refused[] = {{"a", KTResult::KTR_GUILD_NAME_INVALID},
                 {"12345", KTResult::KTR_GUILD_NAME_INVALID},
                 {std::string(40, 'x'), KTResult::KTR_GUILD_NAME_INVALID},
                 {taken, KTResult::KTR_GUILD_NAME_DUPLICATE}};
  for (const auto& [name, result] : refused) EXPECT_EQ(Send(GuildCreateReq{.guild_name = name}).result, result) << name;

  // Both kinds of dia are set, so that together they fall exactly one short of the cost; leaving
  // the paid balance as it was could cover the gap.
  Game().Edit([&](Call& call) {
    call.user.dia_free = cost - 1;
    call.user.dia = 0;
  });
  EXPECT_EQ(Send(GuildCreateReq{.guild_name = "Owls"}).result, KTResult::NeedDia);
  // Only the free balance is raised by one and dia is still 0, so the price is met exactly and
  // must leave nothing behind.
  Game().Edit([&](Call& call) { call.user.dia_free = cost; });
  const auto created = Ok(GuildCreateReq{.guild_name = "Owls"});
  EXPECT_EQ(created->guild_info->guild_name, "Owls");
  EXPECT_EQ(created->guild_member_info->member_grade, Grade::GUILD_GRADE_LEADER);
  EXPECT_FALSE(created->change_list.empty());
  EXPECT_EQ(Relogin()->user_info->dia_free, 0);
  EXPECT_EQ(Ok(GuildInfoReq{})->guild_info->guild_name, "Owls");
}

TEST_F(ServerGuild, TheLeaderManagesApplicantsGradesAndLeadership) {
  LogInDemo();
  const std::int64_t idx = OwnGuildIdx(Game());
  const auto applicants = Ok(GuildApplyMemberListReq{.guild_idx = idx})->guild_member_list;
  // One applicant is accepted and another rejected, so two are needed.
  ASSERT_GE(applicants.Count(), 2);
  // Counted before anyone is accepted; later checks expect this plus one after accepting, and this
  // number again after the expulsion.
  const int members = Ok(GuildMemberListReq{.guild_idx = idx})->guild_list.Count();

  const auto accepted = Ok(GuildApplyAcceptReq{.guild_idx = idx, .guild_member_idx = applicants[0]->member_idx});
  EXPECT_EQ(accepted->guild_info->member_cnt, members + 1);
  Ok(GuildApplyRejectReq{.guild_idx = idx, .guild_member_idx = applicants[1]->member_idx});
  // Accepting and rejecting both take the applicant off the list, so handling either of them a
  // second time finds no application.
  for (const auto& gone : {applicants[0], applicants[1]}) {
    EXPECT_EQ(Send(GuildApplyRejectReq{.guild_idx = idx, .guild_member_idx = gone->member_idx}).result,
              KTResult::KTR_GUILD_NOT_APPLLY);
  }
  // The leader's rights end at her own guild: a request that names another number is refused for
  // that number.
  EXPECT_EQ(Send(GuildApplyAcceptReq{.guild_idx = idx + 1, .guild_member_idx = 1}).result,
            KTResult::KTR_GUILD_IDX_WRONG);

  // Sub-leaders up to the constant, then the newcomer waits.
  auto list = Ok(GuildMemberListReq{.guild_idx = idx})->guild_list;
  const auto subLeaders =
      std::ranges::count_if(list, [](const auto& m) { return m->member_grade == Grade::GUILD_GRADE_SUB_LEADER; });
  const std::int64_t newcomer = applicants[0]->member_idx;
  // Fills only the places still free. With a limit of 2 and one sub-leader already there, a single
  // member is promoted.
  for (auto count = subLeaders; count < Tables().GameConstant()->GuildSubLeaderNum; ++count) {
    // The newcomer is passed over so that he is still an ordinary member when the limit is tried
    // on him.
    const auto normal = std::ranges::find_if(
        list, [&](const auto& m) { return m->member_grade == Grade::GUILD_GRADE_NORMAL && m->member_idx != newcomer; });
    ASSERT_NE(normal, list.end());
    Ok(GuildMemberGradeUpdateReq{
        .guild_idx = idx, .change_user_idx = (*normal)->member_idx, .grade_type = Grade::GUILD_GRADE_SUB_LEADER});
    // Fetched again so that the next search doesn't pick the member who was just promoted.
    list = Ok(GuildMemberListReq{.guild_idx = idx})->guild_list;
  }
  EXPECT_EQ(Send(GuildMemberGradeUpdateReq{
                     .guild_idx = idx, .change_user_idx = newcomer, .grade_type = Grade::GUILD_GRADE_SUB_LEADER})
                .result,
            KTResult::KTR_GUILD_MAX_SUB_LEADER_COUNT);

  // Expelling needs the guild's points.
  Game().Edit([](Call& call) { call.account.guild->guild_point = 0; });
  // With no points the expulsion fails and the newcomer stays, which is why the same request can
  // succeed once points are given.
  EXPECT_EQ(Send(GuildMemberOutReq{.guild_idx = idx, .guild_member_idx = newcomer}).result,
            KTResult::KTR_GUILD_POINT_NEED);
  Game().Edit([](Call& call) { call.account.guild->guild_point = 1'000; });
  EXPECT_EQ(Ok(GuildMemberOutReq{.guild_idx = idx, .guild_member_idx = newcomer})->guild_info->member_cnt, members);

  // The leader neither leaves nor disbands a guild with members; she hands over first.
  EXPECT_EQ(Send(GuildMemberLeaveReq{.guild_idx = idx}).result, KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
  // Disbanding is refused because others are still in the guild, and leaving because she is its
  // leader, so the two refusals carry different codes.
  EXPECT_EQ(Send(GuildDeleteReq{.guild_idx = idx}).result, KTResult::KTR_GUILD_MEMBER_COUNT_WRONG);
  const auto sub =
      std::ranges::find_if(list, [](const auto& m) { return m->member_grade == Grade::GUILD_GRADE_SUB_LEADER; });
  ASSERT_NE(sub, list.end());
  const auto handed = Ok(GuildMasterUpdateReq{.guild_idx = idx, .change_user_idx = (*sub)->member_idx});
  EXPECT_EQ(handed->guild_info->guild_leader_idx, (*sub)->member_idx);
  // Handing over makes her an ordinary member, not a sub-leader, so she loses sight of the
  // applicants but becomes free to leave.
  EXPECT_EQ(Ok(GuildInfoReq{})->member_grade, Grade::GUILD_GRADE_NORMAL);
  EXPECT_EQ(Send(GuildApplyMemberListReq{.guild_idx = idx}).result, KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
  Ok(GuildMemberLeaveReq{.guild_idx = idx});
  EXPECT_EQ(Relogin()->user_info->guild_idx, 0);
}

TEST_F(ServerGuild, ALeaderDisbandsOnlyWhenAloneAndASubLeaderTakesOverFromAnAbsentOne) {
  LogInDemo();
  const std::int64_t idx = OwnGuildIdx(Game());
  Game().Edit([](Call& call) {
    // She is a sub-leader under a leader long away.
    auto& state = call.State<server::GuildState>();
    // The order of these edits doesn't matter, but together they must leave a single leader: the
    // mate is raised and she is lowered.
    state.mates[0]->member_grade = Grade::GUILD_GRADE_LEADER;
    // The absence is made one minute shorter than the limit. For a limit of 1,440 minutes, or
    // 86,400 seconds, he has been away 86,340.
    state.mates[0]->time = call.now - 60 * call.constants.GuildLeaderChangeMinute + 60;
    call.account.guild_member->member_grade = Grade::GUILD_GRADE_SUB_LEADER;
  });
  const std::int64_t leader =
      Game().Read([](Call& call) { return call.State<server::GuildState>().mates[0]->member_idx; });
  EXPECT_EQ(Send(GuildMasterAcquireReq{.guild_idx = idx, .change_user_idx = leader}).result,
            KTResult::BadGuildLeaderChangeMinute);
  // Two more minutes put the absence one minute past the limit, 86,460 seconds in that example, so
  // the same request now succeeds.
  Game().Edit([](Call& call) { call.State<server::GuildState>().mates[0]->time -= 120; });
  // The request names the leader being replaced, not the one taking over; the new leader is the
  // caller.
  EXPECT_EQ(Ok(GuildMasterAcquireReq{.guild_idx = idx, .change_user_idx = leader})->guild_info->guild_leader_idx,
            Game().Read([](Call& call) { return call.user.user_idx; }));

  const auto members = Ok(GuildMemberListReq{.guild_idx = idx})->guild_list;
  for (const auto& mate : members) {
    // She is the leader by now and is skipped by her grade; the one she replaced is expelled with
    // the rest, since disbanding needs her to be alone.
    if (mate->member_grade != Grade::GUILD_GRADE_LEADER)
      Ok(GuildMemberOutReq{.guild_idx = idx, .guild_member_idx = mate->member_idx});
  }
  Ok(GuildDeleteReq{.guild_idx = idx});
  EXPECT_EQ(Ok(GuildInfoReq{})->guild_idx, 0);
}

TEST_F(ServerGuild, SettingsNoticeAndHistoryAreKept) {
  LogInDemo();
  const std::int64_t idx = OwnGuildIdx(Game());
  // The type says which setting an update changes. The two updates that follow leave the power
  // condition out, and it must still read 12,345 afterwards.
  Ok(GuildCondUpdateReq{.guild_idx = idx,
                        .guild_cond_type = GuildCondUpdateType::GUILD_COND_UPDATE_BATTLE_POINT,
                        .is_cond_battle_point = true,
                        .cond_battle_point = 12'345});
  Ok(GuildCondUpdateReq{
      .guild_idx = idx, .guild_cond_type = GuildCondUpdateType::GUILD_COND_UPDATE_AUTO_JOIN, .auto_join = false});
  Ok(GuildCondUpdateReq{
      .guild_idx = idx, .guild_cond_type = GuildCondUpdateType::GUILD_COND_UPDATE_CONCEPT, .concept_ = 3});
  // The refused value must not replace the concept of 3 accepted just before, which is checked
  // after logging in again.
  EXPECT_EQ(
      Send(GuildCondUpdateReq{
               .guild_idx = idx, .guild_cond_type = GuildCondUpdateType::GUILD_COND_UPDATE_CONCEPT, .concept_ = 5})
          .result,
      KTResult::BadParameter);
  // Tries the first value past the limit, and one too large for 32 bits that would look acceptable
  // if it were cut short.
  for (const std::int64_t least : {kMostLeastPower + 1, std::int64_t{999'999'999'999}}) {
    EXPECT_EQ(Send(GuildCondUpdateReq{.guild_idx = idx,
                                      .guild_cond_type = GuildCondUpdateType::GUILD_COND_UPDATE_BATTLE_POINT,
                                      .is_cond_battle_point = true,
                                      .cond_battle_point = least})
                  .result,
              KTResult::BadParameter);
  }
  EXPECT_EQ(Ok(GuildInfoReq{})->guild_info->cond_battle_point, 12'345);
  Ok(GuildNoticeUpdateReq{.guild_idx = idx, .notice = "Tea at noon"});
  EXPECT_EQ(Send(GuildNoticeUpdateReq{.guild_idx = idx, .notice = std::string(500, 'a')}).result,
            KTResult::BadParameter);

  const auto& k = *Tables().GameConstant();
  // Sets dia to the price of exactly three donations, so that a fourth is refused for lack of it.
  Game().Edit([&](Call& call) { call.user.dia = 3 * k.GuildDonateDia; });
  const auto before = Ok(GuildInfoReq{})->guild_info;
  const int point = before->guild_point;
  // The client sends the total it expects to pay along with the count, and the two must agree; a
  // count of 1 with a price of 0 is refused below.
  const auto donated = Ok(GuildDonateReq{.donate_count = 3, .dia = 3 * k.GuildDonateDia});
  EXPECT_FALSE(donated->change_list.empty());
  ASSERT_EQ(donated->guild_change_list.Count(), 1);
  EXPECT_EQ(donated->guild_change_list[0]->guild_change_point->guild_point, point + 3 * k.GuildDonateRwdGuildPoint);
  EXPECT_EQ(donated->guild_member_change_list[0]->guild_member_change_contribute->delta,
            3 * k.GuildDonateRwdGuildPoint);
  EXPECT_EQ(Send(GuildDonateReq{.donate_count = 1, .dia = k.GuildDonateDia}).result, KTResult::NeedDia);
  // A count whose price passes the wire's integers is refused, not wrapped round.
  const int huge = std::numeric_limits<int>::max() / k.GuildDonateDia + 1;
  // At a price of 100 the count is 21,474,837 and the total 2,147,483,700, just past the largest
  // int. The wrapped total is sent on purpose, because a server multiplying in 32 bits would
  // arrive at the same number and accept it.
  EXPECT_EQ(
      Send(GuildDonateReq{.donate_count = huge, .dia = static_cast<int>(std::int64_t{huge} * k.GuildDonateDia)}).result,
      KTResult::BadCount);
  EXPECT_EQ(Send(GuildDonateReq{.donate_count = 1, .dia = 0}).result, KTResult::BadCount);

  Relogin();
  const auto after = Ok(GuildInfoReq{})->guild_info;
  EXPECT_TRUE(after->is_cond_battle_point);
  EXPECT_EQ(after->cond_battle_point, 12'345);
  EXPECT_FALSE(after->auto_join);
  EXPECT_EQ(after->concept_, 3);
  EXPECT_EQ(after->notice, "Tea at noon");
  // Level and experience are joined into one number, so that a level gained with the experience
  // starting over still counts as growth: level 3 with 900 gives 3,000,900, and level 4 with 50
  // gives 4,000,050.
  EXPECT_GT(after->guild_exp + after->guild_lv * 1'000'000, before->guild_exp + before->guild_lv * 1'000'000);
  const auto history = Ok(GuildDonateGiftHistoryReq{})->donate_gift_history_list;
  // Three donations in one request make one entry with their total; the refused requests leave
  // none.
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history[0]->history_type, GuildDonateGiftHistoryType::Donate);
  EXPECT_EQ(history[0]->guild_crystal, 3 * k.GuildDonateDia);
}

TEST_F(ServerGuild, GiftsCostCrystalForEachItemAndReceiver) {
  LogInDemo();
  const std::int64_t idx = OwnGuildIdx(Game());
  const auto row = Tables().ShopResource().Find([](const auto& r) { return r->ShopTab == EShopType::GUILD_GIFT; });
  ASSERT_TRUE(row);
  const auto members = Ok(GuildMemberListReq{.guild_idx = idx})->guild_list;
  const std::int64_t self = Game().Read([](Call& call) { return call.user.user_idx; });
  const List<std::int64_t> two{self, members[1]->member_idx};
  // A known balance, from which both purchases below are paid.
  Game().Edit([](Call& call) { call.account.guild->guild_crystal = 1'000; });

  // Count times price times receivers: two of an item costing 10, sent to two members, come to 40.
  const int price = 2 * row->ReqVal * 2;
  EXPECT_EQ(Send(ShopGuildGiftBuyReq{
                     .shop_id = row->Id, .buy_count = 2, .target_member_list = two, .guild_crystal = price - 1})
                .result,
            KTResult::BadCount);
  EXPECT_EQ(Send(ShopGuildGiftBuyReq{
                     .shop_id = row->Id, .buy_count = 1, .target_member_list = {12}, .guild_crystal = row->ReqVal})
                .result,
            KTResult::KTR_GUILD_MEMBER_DATA_EMPTY);
  // The 32-bit product of count, price and receivers would wrap round to a small number.
  const int wraps = static_cast<int>((std::int64_t{1} << 32) / (row->ReqVal * 2)) + 1;
  // With an item costing 10, the count is 214,748,365 and the true total 4,294,967,300, which
  // wraps round to 4. Sending that 4 would pay for the whole lot if the server compared 32-bit
  // products.
  EXPECT_EQ(Send(ShopGuildGiftBuyReq{.shop_id = row->Id,
                                     .buy_count = wraps,
                                     .target_member_list = two,
                                     .guild_crystal = static_cast<int>(std::int64_t{wraps} * row->ReqVal * 2)})
                .result,
            KTResult::BadCount);

  const int mails = Ok(MailInfoReq{})->mail_list.Count();
  const auto bought =
      Ok(ShopGuildGiftBuyReq{.shop_id = row->Id, .buy_count = 2, .target_member_list = two, .guild_crystal = price});
  EXPECT_EQ(bought->guild_change_list[0]->guild_change_crystal->guild_crystal, 1'000 - price);
  // Two members receive the gift, but only her own share lands in her mailbox, so it grows by one.
  EXPECT_EQ(Ok(MailInfoReq{})->mail_list.Count(), mails + 1);
  const int all = row->ReqVal * members.Count();
  Ok(ShopGuildGiftBuyReq{.shop_id = row->Id, .buy_count = 1, .is_target_all = true, .guild_crystal = all});

  const auto history = Ok(GuildDonateGiftHistoryReq{})->donate_gift_history_list;
  // Only the two purchases that went through are recorded, with the newest first.
  ASSERT_EQ(history.Count(), 2);
  EXPECT_EQ(history[0]->history_type, GuildDonateGiftHistoryType::GiftAll);
  EXPECT_EQ(history[1]->history_type, GuildDonateGiftHistoryType::GiftTarget);
  EXPECT_EQ(history[1]->target_member_list.Count(), 2);

  // The request below is the one that just succeeded, so her lowered grade is what it is now
  // refused for.
  Game().Edit([](Call& call) { call.account.guild_member->member_grade = Grade::GUILD_GRADE_NORMAL; });
  EXPECT_EQ(
      Send(ShopGuildGiftBuyReq{.shop_id = row->Id, .buy_count = 1, .is_target_all = true, .guild_crystal = all}).result,
      KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
}

}  // namespace
}  // namespace kest::test
