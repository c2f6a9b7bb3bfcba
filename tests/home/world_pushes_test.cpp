#include <functional>

#include "data/user_data.h"
#include "engine/text/date_time.h"
#include "home/lobby/home.h"
#include "server/call.h"
#include "server/handlers/explore_state.h"
#include "server/handlers/guild_raid_state.h"
#include "server/handlers/guild_state.h"
#include "server/handlers/notice_state.h"
#include "server/handlers/party_raid_state.h"
#include "support/game_test.h"
#include "ui/messages/notices.h"

namespace kest::test {
namespace {

using server::Call;

// What the local world does on its own clock reaches the lobby as its pushes.
class WorldInTheLobby : public GameTest {
 protected:
  static std::int64_t Now() { return DateTime::UtcNow().ToUnixSeconds(); }
  // Makes it due now; the server's next tick sends it.
  void Due(const std::function<void(Call&)>& edit) {
    Server().game.Edit(edit);
    Server().game.Tick();
  }
};

TEST_F(WorldInTheLobby, AMatesPicnicAndRaidLightTheirBadges) {
  Login();
  EXPECT_FALSE(Visible("OnBtnExploreBadge"));
  EXPECT_FALSE(Visible("OnBtnGuildRaidBadge"));
  Due([](Call& call) {
    call.account.guild->guild_point = 10'000;
    call.State<server::ExploreState>().next_mate_open_at = call.now;
  });
  Wait("OnBtnExploreBadge");
  EXPECT_GT(Data().GuildExploreEndAt, Now());
  EXPECT_FALSE(Data().GuildExploreClosed);

  Due([](Call& call) { call.State<server::GuildRaidState>().next_mate_open_at = call.now; });
  Wait("OnBtnGuildRaidBadge");
  EXPECT_GT(Data().GuildRaidEndAt, Now());
}

TEST_F(WorldInTheLobby, ANeighboursPartyRaidInvitationShowsItsBanner) {
  Login();
  Due([](Call& call) { call.State<server::PartyRaidState>().next_invite_at = call.now; });
  WaitForText("is gathering a party for");
}

// A mate comes online at the moment a neighbour invites her: the invitation is the banner, and a tap opens its raid.
TEST_F(WorldInTheLobby, AnInvitationThatComesWithAMatesGreetingIsTheBannerSheTaps) {
  Login();
  Due([](Call& call) {
    call.State<server::PartyRaidState>().next_invite_at = call.now;
    call.State<server::GuildState>().next_mate_login_at = call.now;
  });
  Tap("txtPartyRaidJoin");
  Wait("PartyRaid_Main");
}

// Only an expulsion, which the leader confirms, puts anyone out: a member who has given nothing for days stays.
TEST_F(WorldInTheLobby, ANeighbourLeaderKeepsAMemberWhoHasGivenNothing) {
  Login();
  const std::int64_t guildIdx = Data().User->GuildIdx.Value();
  ASSERT_NE(guildIdx, 0);
  Due([](Call& call) {
    // She serves under her sub-leader, and has given nothing for days.
    const auto& leader = call.State<server::GuildState>().mates[0];
    leader->member_grade = GuildGradeType::GUILD_GRADE_LEADER;
    call.account.guild->guild_leader_idx = leader->member_idx;
    call.account.guild_member->member_grade = GuildGradeType::GUILD_GRADE_NORMAL;
    call.account.guild_member->contribute = 0;
    call.account.guild_member->join_date = call.now - 4 * server::kSecondsPerDay;
  });
  PassTime(4 * server::kSecondsPerDay);
  Linger(3);
  EXPECT_EQ(Data().User->GuildIdx.Value(), guildIdx);
  EXPECT_EQ(Server().game.Read([](Call& call) { return call.user.guild_idx; }), guildIdx);
}

TEST_F(WorldInTheLobby, ANoticeOfTheCalendarScrolls) {
  Login();
  // The festival's notice falls on Sunday at six in the evening.
  const double untilFestival = Server().game.Read([](Call& call) {
    const int daysOn = (7 - static_cast<int>(call.Weekday())) % 7;
    std::int64_t at = call.StartOfToday() + daysOn * server::kSecondsPerDay + 18 * server::kSecondsPerHour;
    if (at <= call.now) at += 7 * server::kSecondsPerDay;
    return static_cast<double>(at - call.now);
  });
  PassTime(untilFestival + 5);
  WaitForText("lanterns are lit");
  EXPECT_TRUE(Ui().FindByClass<KeUIRealTimeNotice>());
}

}  // namespace
}  // namespace kest::test
