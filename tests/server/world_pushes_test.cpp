#include <algorithm>
#include <filesystem>

#include "protocol/battle_guild/explore.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_raid.h"
#include "protocol/battle_guild/party_raid.h"
#include "protocol/core/notice.h"
#include "protocol/core/push.h"
#include "server/handlers/explore_state.h"
#include "server/handlers/guild_raid_state.h"
#include "server/handlers/guild_state.h"
#include "server/handlers/party_raid_state.h"
#include "server/server_rules/neighbours.h"
#include "support/saved_rows.h"
#include "support/server_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/guild_rows.h"

namespace kest::test {
namespace {

using server::Call;
using server::kSecondsPerDay;
using server::kSecondsPerHour;
using enum ChannelServerProtocol;

// What the world tells her on its own, pushed as it happens. The world rests twelve hours after a picnic or a raid
// before a mate opens the next, and a neighbour asks her to a party raid every half hour.
class WorldPushes : public ServerTest {
 protected:
  void SetUp() override {
    LogInDemo();
    Game().Edit([](Call& call) { call.account.guild->guild_point = 100'000; });
    Tick();
    pushes.clear();
  }

  void Tick() { Game().Tick(); }
  // Lets the time pass without her, and ticks once.
  void TickAfter(double seconds) {
    pushes.clear();
    PassSeconds(seconds);
    Tick();
  }
  template <class Noti>
  Ref<Noti> Heard(ChannelServerProtocol id) {
    const auto found = std::ranges::find(pushes, id, &KTFrame::id);
    if (found == pushes.end()) return nullptr;
    return records::Decode<Noti>(found->bytes);
  }
};

TEST_F(WorldPushes, APicnicOpenedByHerOrByAStaffMateIsAnnouncedWithItsEnd) {
  const auto opened = Ok(ExploreOpenReq{.meta_id = 1})->explore_change_list[0]->explore_change_add->explore_ing;
  const auto hers = Heard<ExploreOpenNoti>(EXPLORE_OPEN_NOTI_ID);
  ASSERT_TRUE(hers);
  EXPECT_EQ(hers->end_at, opened->end_at);

  // Once it is over and closed, the sub-leader opens the next after a rest.
  PassSeconds(static_cast<double>(opened->end_at - kStart));
  Ok(ExploreCloseReq{.explore_idx = opened->explore_idx});
  Game().Edit(
      [](Call& call) { call.State<server::GuildRaidState>().next_mate_open_at = call.now + 9 * kSecondsPerDay; });
  TickAfter(12 * kSecondsPerHour - 60);
  EXPECT_FALSE(Heard<ExploreOpenNoti>(EXPLORE_OPEN_NOTI_ID)) << "the guild rests first";
  const int points = Ok(ExploreInfoReq{})->guild_point;
  TickAfter(60);
  const auto mates = Heard<ExploreOpenNoti>(EXPLORE_OPEN_NOTI_ID);
  ASSERT_TRUE(mates);
  const auto running = Ok(ExploreInfoReq{})->explore_ing;
  ASSERT_TRUE(running);
  EXPECT_EQ(mates->end_at, running->end_at);
  EXPECT_EQ(Ok(ExploreInfoReq{})->guild_point, points - Tables().Explore()[running->meta_id]->CostGuildPoint);

  // Without staff among her mates, nobody opens one.
  Game().Edit([](Call& call) {
    call.State<server::ExploreState>().ing->end_at = call.now;
    for (const auto& mate : call.State<server::GuildState>().mates) {
      mate->member_grade = GuildGradeType::GUILD_GRADE_NORMAL;
    }
  });
  Ok(ExploreCloseReq{.explore_idx = running->explore_idx});
  TickAfter(2 * kSecondsPerDay);
  EXPECT_FALSE(Heard<ExploreOpenNoti>(EXPLORE_OPEN_NOTI_ID));
  EXPECT_FALSE(Ok(ExploreInfoReq{})->explore_ing);
}

TEST_F(WorldPushes, ARaidOpenedByHerOrByAStaffMateIsAnnouncedWithItsEnd) {
  const auto opened = Ok(GuildRaidOpenReq{})->guild_raid;
  const auto hers = Heard<GuildRaidOpenNoti>(GUILD_RAID_OPEN_NOTI_ID);
  ASSERT_TRUE(hers);
  EXPECT_EQ(hers->end_at, opened->end_at);

  PassSeconds(static_cast<double>(opened->end_at - kStart));
  TickAfter(12 * kSecondsPerHour - 60);
  EXPECT_FALSE(Heard<GuildRaidOpenNoti>(GUILD_RAID_OPEN_NOTI_ID)) << "the guild rests first";
  TickAfter(60);
  const auto mates = Heard<GuildRaidOpenNoti>(GUILD_RAID_OPEN_NOTI_ID);
  ASSERT_TRUE(mates);
  const auto running = Ok(GuildRaidInfoReq{})->guild_raid;
  ASSERT_TRUE(running);
  EXPECT_NE(running->raid_idx, opened->raid_idx);
  EXPECT_EQ(mates->end_at, running->end_at);
}

TEST_F(WorldPushes, ANeighbourAsksHerToAnOpenPartyRaidNowAndThenWhileSheWaitsInNoRoom) {
  TickAfter(30 * 60 - 60);
  EXPECT_FALSE(Heard<PartyRaidOpenNoti>(PARTY_RAID_OPEN_NOTI_ID));
  TickAfter(60);
  const auto invite = Heard<PartyRaidOpenNoti>(PARTY_RAID_OPEN_NOTI_ID);
  ASSERT_TRUE(invite);
  const auto inviter = Game().Read([&](Call& call) { return server::FindNeighbour(call, invite->user_idx); });
  ASSERT_TRUE(inviter);
  EXPECT_EQ(invite->user_name, inviter->user_name);
  EXPECT_EQ(invite->portrait_id, inviter->portrait_id);
  const auto raid = Tables().PartyRaid()[invite->meta_id];
  ASSERT_TRUE(raid);
  EXPECT_GE(inviter->battle_point, raid->NeedAtt);
  EXPECT_TRUE(Ok(PartyRaidInfoReq{})->wait_meta_id_list.Contains(invite->meta_id));

  TickAfter(30 * 60);
  EXPECT_TRUE(Heard<PartyRaidOpenNoti>(PARTY_RAID_OPEN_NOTI_ID)) << "and again later";
  Game().Edit(
      [](Call& call) { call.State<server::PartyRaidState>().room = Share(server::PartyRaidRoom{.meta_id = 1}); });
  TickAfter(2 * kSecondsPerHour);
  EXPECT_FALSE(Heard<PartyRaidOpenNoti>(PARTY_RAID_OPEN_NOTI_ID)) << "not while she waits in a room";
}

// She hears of leaving a guild; a neighbours' guild never puts her out by itself, though she gives nothing.
TEST_F(WorldPushes, SheHearsOfLeavingAGuildAndAGuildKeepsHerWhoGaveNothing) {
  Game().Edit([](Call& call) {
    call.account.guild = nullptr;
    call.account.guild_member = nullptr;
    call.user.guild_idx = 0;
    call.State<server::GuildState>() = {};
  });
  const auto guilds = Game().Read([](Call& call) { return server::NeighbourGuilds(call); });
  const auto open = std::ranges::find_if(guilds, [](const auto& g) {
    return g.guild->auto_join && !g.guild->is_cond_battle_point && g.guild->member_cnt < g.guild->max_member_cnt;
  });
  ASSERT_NE(open, guilds.end());
  const std::int64_t idx = open->guild->guild_idx;
  Ok(GuildApplyReq{.guild_idx = idx});
  Ok(GuildMemberLeaveReq{.guild_idx = idx});
  const auto left = Heard<GuildOutNoti>(GUILD_OUT_NOTI_ID);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->guild_idx, idx);

  // She comes back and gives nothing for a week: the guild keeps her.
  PassSeconds(Tables().GameConstant()->GuildReJoinReqTime * 60.0);
  Ok(GuildApplyReq{.guild_idx = idx});
  TickAfter(7 * kSecondsPerDay);
  EXPECT_FALSE(Heard<GuildOutNoti>(GUILD_OUT_NOTI_ID));
  EXPECT_EQ(Ok(GuildInfoReq{})->guild_idx, idx);
}

TEST_F(WorldPushes, TheCalendarsNoticesScrollAtTheirHourOnce) {
  // Wednesday noon: the fair is on Saturday at ten.
  TickAfter(3 * kSecondsPerDay - 2 * kSecondsPerHour - 60);
  EXPECT_FALSE(Heard<NoticeNoti>(NOTICE_NOTI_ID));
  TickAfter(90);
  const auto fair = Heard<NoticeNoti>(NOTICE_NOTI_ID);
  ASSERT_TRUE(fair);
  ASSERT_TRUE(fair->notice);
  EXPECT_EQ(fair->notice->start_at, kStart + 3 * kSecondsPerDay - 2 * kSecondsPerHour);
  EXPECT_GT(fair->notice->end_at, Game().Read([](Call& call) { return call.now; }));
  ASSERT_EQ(fair->notice->content_list.Count(), 1);
  EXPECT_FALSE(fair->notice->content_list[0]->message.empty());
  TickAfter(60);
  EXPECT_FALSE(Heard<NoticeNoti>(NOTICE_NOTI_ID)) << "told once";

  // The festival's notice is old news a day after.
  TickAfter(2 * kSecondsPerDay);
  EXPECT_FALSE(Heard<NoticeNoti>(NOTICE_NOTI_ID));
}

// A tick writes only what she would miss were it lost: what it told her. Quiet ticks write nothing, so an idle hour
// does not sync a line every second.
TEST_F(WorldPushes, AQuietTickWritesNothing) {
  const auto saved = [&] { return ReadSavedRows(folder / "accounts"); };
  // The world's talk draws its seed once, in its first minute.
  TickAfter(60);
  int quiet = 0;
  int written = 0;
  for (int second = 0; second < 600; ++second) {
    const SavedRows before = saved();
    TickAfter(1);
    if (!pushes.empty()) continue;
    ++quiet;
    if (saved() != before) ++written;
  }
  EXPECT_GT(quiet, 500);
  EXPECT_EQ(written, 0);
}

}  // namespace
}  // namespace kest::test
