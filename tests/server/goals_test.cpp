/*
 * Checks how goals met in play turn into claims, points, steps and mail, by sending requests to a
 * test server and reading its answers. Progress is put straight into the game state, through Raise
 * or Game().Edit, and then claimed: Ok is used where the claim must succeed, Send where a
 * refusal's result code is compared. PassSeconds moves the days along, and the request after it
 * shows what the new day reset, kept or mailed. Order matters within a test, since each claim
 * builds on the points and steps left by those before it.
 */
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

// Both ids are fed by the same progress type, AMT_BOSS_WIN_COUNT, but are looked up in separate
// lists, mission_list and achieve_list.
constexpr int kBossWinMission = 2;
constexpr int kBossWinAchievement = 4;

void Raise(server::Game& game, AchieveMissionType type, std::int64_t amount = 1) {
  game.Edit([&](Call& call) { call.Raise(server::Progress{type, amount}); });
}

// Callers dereference the result at once, so the id must be one the list holds.
Ref<MissionProto> MissionOf(const AchieveMissionProto& info, int id) {
  return FindBy(info.mission_list, &MissionProto::meta_id, id);
}

TEST_F(ServerGoals, AWinAdvancesAMissionWhoseClaimFillsTheGaugeUntilMidnight) {
  LogInDemo();
  const MissionCompleteReq claim{.meta_id = kBossWinMission};
  // Both claims are refused before any progress, so their success further down is owed to the win
  // raised in between.
  EXPECT_EQ(Send(claim).result, KTResult::BadCount);
  EXPECT_EQ(Send(MissionGaugeCompleteReq{}).result, KTResult::BadCount);

  Raise(Game(), AchieveMissionType::AMT_BOSS_WIN_COUNT);
  EXPECT_TRUE(Ok(HomeInfoReq{})->new_mark_info->is_achieve_mission);
  const auto claimed = Ok(claim);
  EXPECT_EQ(claimed->mission_point, 20);
  EXPECT_FALSE(claimed->change_list.empty());
  EXPECT_TRUE(MissionOf(*claimed->achieve_mission_info, kBossWinMission)->is_complete);
  EXPECT_EQ(Send(claim).result, KTResult::BadCount);

  // Read before the gauge is claimed, so that the step's 10 pass points can be checked as a
  // difference.
  const int passPoints = Relogin()->pass_list.front()->pass_point;
  const auto step = Ok(MissionGaugeCompleteReq{});
  EXPECT_EQ(step->mission_gauge_step, 2);
  EXPECT_FALSE(step->mission_gauge_complete);
  EXPECT_EQ(step->pass_info->pass_point, passPoints + 10);
  // The 20 points reach the first gauge step only. They are a threshold and are not spent: the
  // info request below still reports 20.
  EXPECT_EQ(Send(MissionGaugeCompleteReq{}).result, KTResult::BadCount);

  Relogin();
  auto info = Ok(AchieveMissionInfoReq{});
  EXPECT_EQ(info->mission_point, 20);
  EXPECT_EQ(info->mission_gauge_step, 2);
  EXPECT_TRUE(MissionOf(*info->achieve_mission_info, kBossWinMission)->is_complete);

  // A whole day's seconds crosses midnight whatever the hour the test started at.
  PassSeconds(kSecondsPerDay);
  info = Ok(AchieveMissionInfoReq{});
  EXPECT_EQ(info->mission_point, 0);
  EXPECT_EQ(info->mission_gauge_step, 1);
  EXPECT_FALSE(MissionOf(*info->achieve_mission_info, kBossWinMission)->is_complete);
  EXPECT_EQ(MissionOf(*info->achieve_mission_info, kBossWinMission)->value, 0);
}

// What was earned and not claimed is not lost without a word as it ends: a day's missions as they start over at
// midnight, a week's mission as it ends, each in a mail of its own, and once.
TEST_F(ServerGoals, WhatWasEarnedButNotClaimedComesByMailAsItEnds) {
  constexpr int kMissionsStartedOverMail = 17;
  constexpr int kEndedUnclaimedMail = 18;
  LogInDemo();
  // Reads the mailbox anew on each call, so the counts below add up over the whole test.
  const auto mails = [this](int id) {
    return Game().Read([id](Call& call) {
      return call.account.mail_list.Where([id](const auto& mail) { return mail->meta_id == id; });
    });
  };
  Game().Edit([](Call& call) {
    call.account.mail_list.clear();
    // The week's mission reached its goal.
    const auto& mission = call.account.time_mission_data_list[0];
    // The goal and the progress live in two lists joined by meta_id; setting the progress to the
    // goal leaves the mission earned but unclaimed.
    FindBy(call.account.time_mission_list, &TimeMissionProto::meta_id, mission->meta_id)->total_cnt =
        mission->total_cnt;
  });
  Raise(Game(), AchieveMissionType::AMT_BOSS_WIN_COUNT);
  // Taken before the week passes, because the mail's items are compared with this mission's after
  // it has ended.
  const Ref<TimeMissionDataProto> week = Game().Read([](Call& call) { return call.account.time_mission_data_list[0]; });

  PassSeconds(kSecondsPerDay);
  // The answer is not used: the request is the visit after which the mailbox is checked.
  Ok(AchieveMissionInfoReq{});
  const auto startedOver = mails(kMissionsStartedOverMail);
  ASSERT_EQ(startedOver.Count(), 1);
  EXPECT_FALSE(startedOver[0]->item_list.empty());
  EXPECT_TRUE(mails(kEndedUnclaimedMail).empty()) << "the week has not ended";

  // Seven days pass with a single visit at their end, and the count goes from 1 to 2: one mail for
  // the day last visited, none for the days between.
  PassSeconds(7 * kSecondsPerDay);
  Ok(AchieveMissionInfoReq{});
  EXPECT_EQ(mails(kMissionsStartedOverMail).Count(), 2) << "the visit of the day after, left unclaimed";
  const auto ended = mails(kEndedUnclaimedMail);
  ASSERT_EQ(ended.Count(), 1);
  EXPECT_EQ(ended[0]->item_list.Count(), week->item_list.Count());
  ASSERT_EQ(ended[0]->msg_param_list.Count(), 1);
  // The parameter is a text's number behind a hash sign, not the text itself: a Name of 12 would
  // give "#12".
  EXPECT_EQ(std::string(ended[0]->msg_param_list[0]), "#" + std::to_string(Tables().TimeMissionText().Get(0)->Name));
  PassSeconds(kSecondsPerDay);
  Ok(AchieveMissionInfoReq{});
  EXPECT_EQ(mails(kEndedUnclaimedMail).Count(), 1);
}

TEST_F(ServerGoals, TheGaugeEndsCompleteOnItsLastStep) {
  LogInDemo();
  // Each row's type is raised by that row's own goal. Rows that share a type add up, which only
  // overshoots, so every claim in the next loop can succeed.
  for (const auto& row : Tables().Mission()) Raise(Game(), static_cast<AchieveMissionType>(row->Type), row->Condi);
  for (const auto& row : Tables().Mission()) Ok(MissionCompleteReq{.meta_id = row->Id});
  for (int step = 1; step < 5; ++step) {
    const auto res = Ok(MissionGaugeCompleteReq{});
    EXPECT_EQ(res->mission_gauge_step, step + 1);
    EXPECT_FALSE(res->mission_gauge_complete);
  }
  // The four claims above moved the step from 1 to 5. This fifth one leaves it at 5, so only the
  // complete flag tells a finished gauge from one waiting on its last step.
  const auto last = Ok(MissionGaugeCompleteReq{});
  EXPECT_EQ(last->mission_gauge_step, 5);
  EXPECT_TRUE(last->mission_gauge_complete);
  EXPECT_EQ(Send(MissionGaugeCompleteReq{}).result, KTResult::BadCount);
  EXPECT_TRUE(Ok(AchieveMissionInfoReq{})->mission_gauge_complete);
}

TEST_F(ServerGoals, AnAchievementStepsUpAndIsCompleteAfterItsLastStep) {
  LogInNew();
  const AchieveCompleteReq claim{.meta_id = kBossWinAchievement};
  // Asks the server again on each call, so the step is the current one and not a copy from before
  // a claim.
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
  // Ten wins meet the goals of 1 and 10, so this second claim needs no new progress; the third is
  // refused, being short of 50.
  Ok(claim);
  EXPECT_EQ(Send(claim).result, KTResult::BadCount);
  // The count runs on through claims: 10 + 40 is exactly the last goal of 50.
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
  // The next day opens at midnight, not a full day after the first login.
  EXPECT_EQ(info->next_day_open_at, Game().Read([](const Call& call) { return call.StartOfToday(); }) + kSecondsPerDay);
  Ok(StarterMissionRewardReq{.meta_id = 1});
  EXPECT_EQ(Send(StarterMissionRewardReq{.meta_id = 1}).result, KTResult::BadCount);
  // Level 7 already meets this mission's 6, so it is the day that holds it back.
  EXPECT_EQ(Send(StarterMissionRewardReq{.meta_id = 2}).result, KTResult::BadCount);  // tomorrow's

  PassSeconds(kSecondsPerDay);
  Ok(StarterMissionRewardReq{.meta_id = 2});
  EXPECT_EQ(Send(StarterMissionRewardReq{.meta_id = 3}).result, KTResult::BadCount);

  // Two claims are the first step's points; steps go in order.
  EXPECT_EQ(Send(StarterMissionSpecialRewardReq{.step = 2}).result, KTResult::BadCount);
  const std::int64_t gems = Game().Read([](const Call& call) { return server::CountOf(call, RwdType::Material, 71); });
  EXPECT_FALSE(Ok(StarterMissionSpecialRewardReq{.step = 1})->item_change_list.empty());
  EXPECT_EQ(Game().Read([](const Call& call) { return server::CountOf(call, RwdType::Material, 71); }), gems + 1);
  // With step 1 taken, order no longer bars step 2; two points are too few for it.
  EXPECT_EQ(Send(StarterMissionSpecialRewardReq{.step = 2}).result, KTResult::BadCount);

  Relogin();
  info = Ok(StarterMissionInfoReq{});
  EXPECT_EQ(info->day, 2);
  // Taking the special reward did not use up the points.
  EXPECT_EQ(info->point, 2);
  EXPECT_EQ(info->special_reward_step, 1);
  EXPECT_EQ(info->mission_reward_list, (List<int>{1, 2}));

  // Eleven days have passed in all, yet the day stops at 7, and a zero opening time means that no
  // further day is to come.
  PassSeconds(10 * kSecondsPerDay);
  info = Ok(StarterMissionInfoReq{});
  EXPECT_EQ(info->day, 7);
  EXPECT_EQ(info->next_day_open_at, 0);
}

}  // namespace
}  // namespace kest::test
