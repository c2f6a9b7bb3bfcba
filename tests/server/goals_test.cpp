#include "protocol/core/home.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/mission.h"
#include "server/events.h"
#include "server/server_rules/holdings.h"
#include "support/server_test.h"
#include "tables/catalogue/mission_rows.h"

namespace kest::test {
namespace {

using server::Call;
using server::kSecondsPerDay;
using ServerGoals = ServerTest;

constexpr int kBossWinMission = 2;
constexpr int kBossWinAchievement = 4;

void Raise(server::Game& game, AchieveMissionType type, std::int64_t amount = 1) {
  game.Edit([&](Call& call) { call.Raise(server::Progress{type, amount}); });
}

Ref<MissionProto> MissionOf(const AchieveMissionProto& info, int id) {
  return FindBy(info.mission_list, &MissionProto::meta_id, id);
}

TEST_F(ServerGoals, AWinAdvancesAMissionWhoseClaimFillsTheGaugeUntilMidnight) {
  LogInDemo();
  const MissionCompleteReq claim{.meta_id = kBossWinMission};
  EXPECT_EQ(Send(claim).result, KTResult::BadCount);
  EXPECT_EQ(Send(MissionGaugeCompleteReq{}).result, KTResult::BadCount);

  Raise(Game(), AchieveMissionType::AMT_BOSS_WIN_COUNT);
  EXPECT_TRUE(Ok(HomeInfoReq{})->new_mark_info->is_achieve_mission);
  const auto claimed = Ok(claim);
  EXPECT_EQ(claimed->mission_point, 20);
  EXPECT_FALSE(claimed->change_list.empty());
  EXPECT_TRUE(MissionOf(*claimed->achieve_mission_info, kBossWinMission)->is_complete);
  EXPECT_EQ(Send(claim).result, KTResult::BadCount);

  const int passPoints = Relogin()->pass_list.front()->pass_point;
  const auto step = Ok(MissionGaugeCompleteReq{});
  EXPECT_EQ(step->mission_gauge_step, 2);
  EXPECT_FALSE(step->mission_gauge_complete);
  EXPECT_EQ(step->pass_info->pass_point, passPoints + 10);
  EXPECT_EQ(Send(MissionGaugeCompleteReq{}).result, KTResult::BadCount);

  Relogin();
  auto info = Ok(AchieveMissionInfoReq{});
  EXPECT_EQ(info->mission_point, 20);
  EXPECT_EQ(info->mission_gauge_step, 2);
  EXPECT_TRUE(MissionOf(*info->achieve_mission_info, kBossWinMission)->is_complete);

  PassSeconds(kSecondsPerDay);
  info = Ok(AchieveMissionInfoReq{});
  EXPECT_EQ(info->mission_point, 0);
  EXPECT_EQ(info->mission_gauge_step, 1);
  EXPECT_FALSE(MissionOf(*info->achieve_mission_info, kBossWinMission)->is_complete);
  EXPECT_EQ(MissionOf(*info->achieve_mission_info, kBossWinMission)->value, 0);
}

TEST_F(ServerGoals, TheGaugeEndsCompleteOnItsLastStep) {
  LogInDemo();
  for (const auto& row : Tables().Mission()) Raise(Game(), static_cast<AchieveMissionType>(row->Type), row->Condi);
  for (const auto& row : Tables().Mission()) Ok(MissionCompleteReq{.meta_id = row->Id});
  for (int step = 1; step < 5; ++step) {
    const auto res = Ok(MissionGaugeCompleteReq{});
    EXPECT_EQ(res->mission_gauge_step, step + 1);
    EXPECT_FALSE(res->mission_gauge_complete);
  }
  const auto last = Ok(MissionGaugeCompleteReq{});
  EXPECT_EQ(last->mission_gauge_step, 5);
  EXPECT_TRUE(last->mission_gauge_complete);
  EXPECT_EQ(Send(MissionGaugeCompleteReq{}).result, KTResult::BadCount);
  EXPECT_TRUE(Ok(AchieveMissionInfoReq{})->mission_gauge_complete);
}

TEST_F(ServerGoals, AnAchievementStepsUpAndIsCompleteAfterItsLastStep) {
  LogInNew();
  const AchieveCompleteReq claim{.meta_id = kBossWinAchievement};
  const auto record = [&] {
    return FindBy(Ok(AchieveMissionInfoReq{})->achieve_mission_info->achieve_list, &AchieveProto::meta_id,
                  kBossWinAchievement);
  };
  EXPECT_EQ(record()->step, 1);
  EXPECT_EQ(Send(claim).result, KTResult::BadCount);

  // Its goals are 1, 10 and 50 wins; a day's turn does not reset it.
  Raise(Game(), AchieveMissionType::AMT_BOSS_WIN_COUNT, 10);
  PassSeconds(kSecondsPerDay);
  EXPECT_EQ(FindBy(Ok(claim)->achieve_mission_info->achieve_list, &AchieveProto::meta_id, kBossWinAchievement)->step,
            2);
  Ok(claim);
  EXPECT_EQ(Send(claim).result, KTResult::BadCount);
  Raise(Game(), AchieveMissionType::AMT_BOSS_WIN_COUNT, 40);
  Ok(claim);
  EXPECT_TRUE(record()->is_complete);
  EXPECT_EQ(Send(claim).result, KTResult::BadCount);
  EXPECT_EQ(Send(AchieveCompleteReq{.meta_id = 999}).result, KTResult::BadMetaId);
}

TEST_F(ServerGoals, StarterDaysOpenOneByOneAndClaimsPayTheSpecialTrackInOrder) {
  LogInNew();
  // The starter rows count levels: 3 on the first day, 6 on the second...
  Game().Edit([](Call& call) { call.user.lv = 7; });
  auto info = Ok(StarterMissionInfoReq{});
  EXPECT_EQ(info->day, 1);
  EXPECT_EQ(info->next_day_open_at, Game().Read([](const Call& call) { return call.StartOfToday(); }) + kSecondsPerDay);
  Ok(StarterMissionRewardReq{.meta_id = 1});
  EXPECT_EQ(Send(StarterMissionRewardReq{.meta_id = 1}).result, KTResult::BadCount);
  EXPECT_EQ(Send(StarterMissionRewardReq{.meta_id = 2}).result, KTResult::BadCount);  // tomorrow's

  PassSeconds(kSecondsPerDay);
  Ok(StarterMissionRewardReq{.meta_id = 2});
  EXPECT_EQ(Send(StarterMissionRewardReq{.meta_id = 3}).result, KTResult::BadCount);

  // Two claims are the first step's points; steps go in order.
  EXPECT_EQ(Send(StarterMissionSpecialRewardReq{.step = 2}).result, KTResult::BadCount);
  const std::int64_t gems = Game().Read([](const Call& call) { return server::CountOf(call, RwdType::Material, 71); });
  EXPECT_FALSE(Ok(StarterMissionSpecialRewardReq{.step = 1})->item_change_list.empty());
  EXPECT_EQ(Game().Read([](const Call& call) { return server::CountOf(call, RwdType::Material, 71); }), gems + 1);
  EXPECT_EQ(Send(StarterMissionSpecialRewardReq{.step = 2}).result, KTResult::BadCount);

  Relogin();
  info = Ok(StarterMissionInfoReq{});
  EXPECT_EQ(info->day, 2);
  EXPECT_EQ(info->point, 2);
  EXPECT_EQ(info->special_reward_step, 1);
  EXPECT_EQ(info->mission_reward_list, (List<int>{1, 2}));

  PassSeconds(10 * kSecondsPerDay);
  info = Ok(StarterMissionInfoReq{});
  EXPECT_EQ(info->day, 7);
  EXPECT_EQ(info->next_day_open_at, 0);
}

}  // namespace
}  // namespace kest::test
