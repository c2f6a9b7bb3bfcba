#include "protocol/battle_guild/explore.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_raid.h"
#include "protocol/battle_guild/guild_war.h"
#include "protocol/battle_guild/story.h"
#include "protocol/core/home.h"
#include "protocol/shop_event/gacha.h"
#include "protocol/shop_event/vip.h"
#include "server/handlers/guild_war_state.h"
#include "support/server_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/catalogue/story_tables.h"

namespace kest::test {
namespace {

using server::Call;
using enum GuildWarRoundType;

// The demo leads a guild that took a rim land in the last battle round; neither a picnic nor a raid runs.
TEST_F(ServerTest, TheHallsTagsCountDownWhatRunsAndItsBuildingsShowTheLastResults) {
  LogInDemo();
  Game().Edit([](Call& call) { call.account.guild->guild_point = 10'000; });
  auto info = Ok(GuildInfoReq{});
  EXPECT_TRUE(info->explore_closed);
  EXPECT_EQ(info->guild_raid_end_at, 0);
  EXPECT_EQ(info->last_land_war_grade, 3) << "the rim";

  const auto picnic = Ok(ExploreOpenReq{.meta_id = 1})->explore_change_list[0]->explore_change_add->explore_ing;
  const auto raid = Ok(GuildRaidOpenReq{})->guild_raid;
  info = Ok(GuildInfoReq{});
  EXPECT_FALSE(info->explore_closed);
  EXPECT_EQ(info->explore_end_at, picnic->end_at);
  EXPECT_EQ(info->guild_raid_end_at, raid->end_at);

  // The tournament's next round is the one that the war's screen names.
  const auto war = Ok(GuildWarInfoReq{});
  EXPECT_EQ(info->guild_war_next_round_type, war->next_round_type);
  EXPECT_EQ(info->guild_war_next_round_time, war->next_round_time);
  EXPECT_GT(info->guild_war_next_round_time, kStart);

  // A week on, the flag shows the furthest round that her guild won in the last tournament she won in.
  PassSeconds(7 * server::kSecondsPerDay);
  const auto guild = Ok(GuildInfoReq{})->guild_idx;
  Game().Edit([guild](Call& call) {
    auto& state = call.State<server::GuildWarState>();
    const auto match = [&](GuildWarRoundType round, BattleResult result) {
      return Share(GuildWarMatchProto{.round_type = round, .attack_guild_idx = guild, .match_result = result});
    };
    state.matches.clear();
    state.previous = {match(Round32, BattleResult::WIN), match(Round16, BattleResult::WIN),
                      match(Round8, BattleResult::LOSE)};
  });
  info = Ok(GuildInfoReq{});
  EXPECT_EQ(info->last_guild_war_win_round_type, Round16);
  EXPECT_TRUE(info->explore_closed || info->explore_end_at == picnic->end_at);
  EXPECT_EQ(info->guild_raid_end_at, 0) << "the raid is over";
}

TEST_F(ServerTest, TheLobbysMarksFollowWhatWaits) {
  LogInDemo();
  const auto marks = [&] { return Ok(HomeInfoReq{})->new_mark_info; };
  auto mark = marks();
  EXPECT_TRUE(mark->is_shop_vip_fund) << "the demo's fund has steps waiting";
  EXPECT_TRUE(mark->is_gacha) << "a free pull";

  // Every fund step taken, and every free pull just made: those marks go off.
  Game().Edit([](Call& call) {
    call.account.shop_vip_fund_info->rewarded_meta_id = call.tables.Fund().Get(call.tables.Fund().Count() - 1)->Id;
    for (const auto& row : call.tables.GachaAd()) {
      FindOrAdd(call.account.gacha_ad_list, &GachaAdProto::meta_id, row->Id)->last_buy_at = call.now;
    }
  });
  mark = marks();
  EXPECT_FALSE(mark->is_shop_vip_fund);
  EXPECT_FALSE(mark->is_gacha);
  PassSeconds(Tables().GachaAd().Get(0)->CoolTime);
  EXPECT_TRUE(marks()->is_gacha) << "once the wait is over";

  // Stories: a story that she may play is new until every one is played.
  EXPECT_TRUE(mark->is_new_story);
  Game().Edit([](Call& call) {
    call.user.hunt_id = 0;
    call.account.relation_story_list.clear();
    for (const auto& story : call.tables.RelationStory()) call.account.relation_story_list.push_back(story->Id);
    for (const auto& story : call.tables.StoryMode()) {
      const auto record = FindOrAdd(call.account.story_mode_list, &StoryModeProto::group_id, story->Group);
      record->meta_id = std::max(record->meta_id, story->Id);
    }
  });
  EXPECT_FALSE(marks()->is_new_story);
}

}  // namespace
}  // namespace kest::test
