#include <set>

#include "protocol/battle_guild/guild_donation.h"
#include "protocol/battle_guild/guild_raid.h"
#include "server/handlers/guild_raid_state.h"
#include "server/server_rules/characters.h"
#include "shared_rules/explore_share.h"
#include "support/server_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/guild_rows.h"

namespace kest::test {
namespace {

using server::Call;

class ServerGuildRaid : public ServerTest {
 protected:
  void SetUp() override {
    LogInDemo();
    Game().Edit([](Call& call) { call.account.guild->guild_point = 1000; });
  }

  Ref<GuildRaidProto> Raid() { return Ok(GuildRaidInfoReq{})->guild_raid; }

  GuildRaidBattleStartReq TryOf(const GuildRaidProto& raid, int extraPlayCnt) {
    return {.raid_idx = raid.raid_idx,
            .enemy_revision = raid.enemy_revision,
            .char_id_list = Party(),
            .extra_play_cnt = extraPlayCnt};
  }

  List<int> Party() {
    return Game().Read([](Call& call) {
      List<int> party;
      for (const auto& member : server::PartyOf(call, PartyType::PARTY_NORMAL)) party.push_back(member->char_id);
      return party;
    });
  }
  std::int64_t UserIdx() {
    return Game().Read([](Call& call) { return call.user.user_idx; });
  }
  std::int64_t Diamonds() {
    return Game().Read([](Call& call) { return std::int64_t{call.user.dia_free} + call.user.dia; });
  }
  int Cost() {
    return Game().Read([](Call& call) { return call.constants.GuildRaidCostGuildPoint; });
  }
};

TEST_F(ServerGuildRaid, TriesGoFreeThenAlongThePriceLadderAndEachPlaysAChain) {
  const auto opened = Ok(GuildRaidOpenReq{});
  ASSERT_TRUE(opened->guild_raid);
  EXPECT_EQ(Ok(GuildRaidInfoReq{})->guild_point, 1000 - Cost());
  // The guild's history says where its points went, and who spent them.
  const auto history = Ok(GuildDonateGiftHistoryReq{})->donate_gift_history_list;
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history[0]->history_type, GuildDonateGiftHistoryType::RaidOpened);
  EXPECT_EQ(history[0]->guild_point, Cost());
  EXPECT_EQ(std::string(history[0]->user_name), Game().Read([](Call& call) { return call.user.user_name; }));
  EXPECT_EQ(Send(GuildRaidOpenReq{}).result, KTResult::AlreadyOpenGuildRaid);

  // The free try may not be passed off as a bought one, nor a bought one as free.
  EXPECT_EQ(Send(TryOf(*Raid(), 1)).result, KTResult::BadCount);
  const auto free = Ok(TryOf(*Raid(), 0));
  EXPECT_FALSE(free->battle_start_list.empty());
  EXPECT_GT(free->raid_point, 0);
  EXPECT_EQ(free->extra_play_cnt, 0);
  EXPECT_EQ(Send(TryOf(*Raid(), 0)).result, KTResult::BadCount);

  // Each round starts from the boss party's wounds of the one before.
  for (int i = 1; i < free->battle_start_list.Count(); ++i) {
    const auto& before = free->battle_start_list[i - 1]->enemy_list;
    const auto& after = free->battle_start_list[i]->enemy_list;
    EXPECT_LT(after.at(0)->life_play, before.at(0)->life_play);
  }

  const auto raid = Raid();
  ASSERT_EQ(raid->member_list.Count(), 1);
  EXPECT_EQ(raid->member_list[0]->raid_point, free->raid_point);
  EXPECT_FLOAT_EQ(raid->member_list[0]->raid_point_ratio, 100);

  // A stale revision is refused before anything is charged.
  const std::int64_t diamonds = Diamonds();
  auto stale = TryOf(*raid, 1);
  --stale.enemy_revision;
  EXPECT_EQ(Send(stale).result, KTResult::BadRevision);
  const auto bought = Ok(TryOf(*raid, 1));
  EXPECT_EQ(bought->extra_play_cnt, 1);
  EXPECT_EQ(diamonds - Diamonds(), Tables().GuildRaidExtraPlay()[1]->CostDia);

  const int ladder = Tables().GuildRaidExtraPlay().Count();
  for (int extra = 2; extra <= ladder; ++extra) Ok(TryOf(*Raid(), extra));
  EXPECT_EQ(Send(TryOf(*Raid(), ladder + 1)).result, KTResult::BadCount);
}

TEST_F(ServerGuildRaid, MatesTryOnTheClockAndTheEndedRaidPaysHerShareOnce) {
  const auto earlier = Ok(GuildRaidRecordReq{});
  Ok(GuildRaidOpenReq{});
  Ok(TryOf(*Raid(), 0));
  for (int i = 0; i < 3; ++i) {
    PassSeconds(20 * 60);
    Game().Tick();
  }
  const auto raid = Raid();
  ASSERT_GT(raid->member_list.Count(), 2);
  // Mates hit as hard as their try goes, not all alike.
  std::set<int> hits;
  for (const auto& member : raid->member_list) {
    if (member->member_idx != UserIdx()) hits.insert(member->raid_point);
  }
  EXPECT_GT(hits.size(), 1u);
  const auto mine = raid->member_list.Find([&](const auto& m) { return m->member_idx == UserIdx(); });
  ASSERT_TRUE(mine);
  EXPECT_LT(mine->raid_point_ratio, 100);

  // Nothing to take while the raid runs, and the record is still that of the raid before it.
  EXPECT_FALSE(Ok(GuildRaidInfoReq{})->can_reward);
  const auto running = Ok(GuildRaidRecordReq{});
  EXPECT_EQ(running->meta_id, earlier->meta_id);
  ASSERT_EQ(running->member_record_list.Count(), earlier->member_record_list.Count());
  for (int i = 0; i < running->member_record_list.Count(); ++i) {
    EXPECT_EQ(running->member_record_list[i]->raid_point, earlier->member_record_list[i]->raid_point);
  }
  EXPECT_EQ(Send(GuildRaidRewardReq{}).result, KTResult::BadCount);

  PassSeconds(24 * 60 * 60);
  const auto info = Ok(GuildRaidInfoReq{});
  EXPECT_FALSE(info->guild_raid);
  EXPECT_TRUE(info->can_reward);
  const auto record = Ok(GuildRaidRecordReq{});
  EXPECT_EQ(record->meta_id, raid->meta_id);
  EXPECT_EQ(record->member_record_list.Count(), raid->member_list.Count());

  const auto row = Tables().GuildRaid()[raid->meta_id];
  const auto gold = [this] { return Game().Read([](Call& call) { return call.user.gold_free + call.user.gold; }); };
  const std::int64_t before = gold();
  const auto paid = Ok(GuildRaidRewardReq{});
  EXPECT_FALSE(paid->can_reward);
  EXPECT_EQ(gold() - before, ExploreShareOf(mine->raid_point_ratio, row->RwdGold));
  EXPECT_EQ(Send(GuildRaidRewardReq{}).result, KTResult::BadCount);
  // Another raid can be opened once this one is over.
  EXPECT_TRUE(Ok(GuildRaidOpenReq{})->guild_raid);
}

// Within the raid's first hour, on a clock that ticks as the server's does, several of her mates have tried the boss.
TEST_F(ServerGuildRaid, SeveralMatesTryTheBossInTheFirstHour) {
  Ok(GuildRaidOpenReq{});
  Ok(TryOf(*Raid(), 0));
  for (int passed = 0; passed < 60 * 60; passed += 10) {
    PassSeconds(10);
    Game().Tick();
  }
  const auto raid = Raid();
  const auto mates = raid->member_list.Where([&](const auto& m) { return m->member_idx != UserIdx(); });
  EXPECT_GE(mates.Count(), 2);
}

}  // namespace
}  // namespace kest::test
