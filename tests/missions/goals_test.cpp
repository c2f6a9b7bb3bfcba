#include "missions/goals/achieve_mission_main.h"

#include "missions/goals/achieve_mission_item.h"

#include "character/tab/character_tab.h"
#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/missions/mission_data.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "protocol/character_item/sub_char_training.h"
#include "protocol/core/login.h"
#include "server/call.h"
#include "server/events.h"
#include "server/server_rules/holdings.h"
#include "support/game_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/kinds.h"
#include "tables/client/text.h"
#include "ui/utils/shortcuts.h"

namespace kest::test {
namespace {

constexpr int kLoginMission = 1;
constexpr int kBossWinMission = 2;
constexpr int kTextEveryStarLit = 2001425;
constexpr int kTextWhereTicketsComeFrom = 9010136;

Ref<KeMissionItemData> MissionOf(int id) {
  return FindBy(KeDataManager::Instance().Mission->Items, &KeMissionItemData::Id, id);
}

// The demo player has logged in today, which is the daily login mission done; she is on her fourth day.
class Goals : public GameTest {
 protected:
  Goals() { Login(); }

  void OpenMissions() {
    Tap("OnBtnAchieveMission");
    Wait("AchieveMission/AchieveMission_Cell");
    WaitUntil([] { return MissionOf(kLoginMission) != nullptr; }, "the missions");
  }

  // Presses the Go button of the mission of that title.
  void TapGoOf(std::string_view title) {
    for (const Handle<Text> label : Ui().Get("AchieveMission_Main").GetNode()->GetAllInChildren<Text>()) {
      if (label->GetText() == title)
        label->GetNode()->GetInParents<KeUISAchieveMissionItem>()->GetNode()->SetName("Chosen");
    }
    Tap("Chosen/OnBtnGo");
  }
};

TEST_F(Goals, AClaimedMissionFillsTheGaugeWhoseStepPaysAndBothOutlastARestartUntilMidnight) {
  OpenMissions();
  Tap("OnBtnReward");
  WaitUntil([] { return Data().Mission->Point.Value() == 20; }, "the mission points");
  EXPECT_TRUE(MissionOf(kLoginMission)->IsComplete);

  // Only the first step is reached: the second shows what it would give.
  Tap("Btn_InActive");
  Wait("RwdPreview");
  Back();
  const int passPoints = Data().ShopPass->ShopPassUserDataList.front()->pass_point;
  Tap("Btn_Active");
  Wait("PopUp_Com_GetReward/Icon_Item_Gold");
  EXPECT_EQ(Data().Mission->GaugeStep, 2);
  EXPECT_EQ(Data().ShopPass->ShopPassUserDataList.front()->pass_point, passPoints + 10);
  Tap("PopUp_Com_GetReward/Ok");
  EXPECT_FALSE(Visible("Btn_Active"));

  // A boss win counts at once.
  Server().game.Edit([](server::Call& call) { call.Raise(server::Progress{AchieveMissionType::AMT_BOSS_WIN_COUNT}); });
  Restart();
  OpenMissions();
  EXPECT_EQ(Data().Mission->Point.Value(), 20);
  EXPECT_EQ(Data().Mission->GaugeStep, 2);
  EXPECT_TRUE(MissionOf(kLoginMission)->IsComplete);
  EXPECT_EQ(MissionOf(kBossWinMission)->Value, 1);
  Tap("OnBtnClose");

  Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kSecondsPerDay);
  WaitUntil([] { return Data().Mission->Point.Value() == 0 && !MissionOf(kLoginMission)->IsComplete; },
            "the day's missions to start over");
  EXPECT_EQ(MissionOf(kBossWinMission)->Value, 0);
  EXPECT_EQ(Data().Mission->GaugeStep, 1);
}

// A count that has passed its goal reads as the goal reached.
TEST_F(Goals, ACountPastItsGoalShowsTheGoal) {
  Server().game.Edit([](server::Call& call) {
    for (int win = 0; win < 2; ++win) call.Raise(server::Progress{AchieveMissionType::AMT_BOSS_WIN_COUNT});
  });
  Restart();
  OpenMissions();
  ASSERT_EQ(MissionOf(kBossWinMission)->Value, 2);
  WaitForText("1/1");
  EXPECT_THAT(Texts(), testing::Not(testing::Contains("2/1")));
}

// With no snack to train with, the mission's road ends at her friend's training, whose grey snacks each tell where
// they come from when tapped; nothing opens over the training by itself.
TEST_F(Goals, TrainingFriendsWithoutSnacksShowsWhereTheyComeFromOnATap) {
  Edit([](server::Call& call) {
    const auto& constants = *call.tables.GameConstant();
    for (const int id : {constants.TrainingMatItemID_1, constants.TrainingMatItemID_2, constants.TrainingMatItemID_3,
                         constants.TrainingMatItemID_4}) {
      if (const auto held = server::CountOf(call, RwdType::Material, id); id != 0 && held > 0)
        server::Spend(call, RwdType::Material, id, held);
    }
  });
  Restart();
  OpenMissions();
  TapGoOf("Rising Star");
  Wait("Training_Main");
  Linger(1);
  EXPECT_FALSE(Visible("Popup_Tooltip_ItemMethod"));
  Tap("Icon_Item_Mat_Training");
  Wait("Popup_Tooltip_ItemMethod");
  EXPECT_EQ(Hooks().Count<CharSubStarAddReq>(), 0);
  Back();
  WaitUntil([&] { return !Visible("Popup_Tooltip_ItemMethod"); }, "the sources to close");
  EXPECT_TRUE(Visible("Training_Main"));
}

// A mission to train her friends leads by its button to the training of a friend who has a star still to light, though
// no character's tab was open (the demo's first friend has every star lit); the training left, the tab shows that
// friend and stays.
TEST_F(Goals, TrainingFriendsLeadsToAFriendsTraining) {
  const int topStar = Tables().GameConstant()->StarLvMax;
  ASSERT_EQ(Data().SubChars.front()->StarLevel, topStar);
  OpenMissions();
  TapGoOf("Rising Star");
  Wait("Training_Main");
  const auto chosen = Ui().FindByClass<KeUICharacter>()->SelectCharInfo();
  EXPECT_TRUE(KeUtils::IsSubChar(chosen->CharId));
  EXPECT_LT(chosen->StarLevel, topStar);
  EXPECT_THAT(Texts(), testing::Not(testing::Contains(GetString(kTextEveryStarLit))));
  Tap("Icon_Item_Mat_Training");
  Tap("BtnTraining");
  WaitUntil([&] { return Hooks().Count<CharSubStarAddReq>() == 1; }, "a training");
  Back();
  Wait("OnBtnAllEquip");
  Linger(0.5);
  EXPECT_FALSE(Visible("Training_Main"));
  EXPECT_EQ(Ui().FindByClass<KeUICharacter>()->SelectCharInfo()->CharId, chosen->CharId);

  // Back from her page leads to the book of characters, not to a screen gone black.
  Back();
  Wait("CharCollection_Main");
  Linger(0.5);
  EXPECT_TRUE(Visible("CharCollection_Main"));
  EXPECT_FALSE(Visible("OnBtnAllEquip"));
}

// A mission to use fast battles leads to their box; without a ticket it says where tickets come from, as the box of the
// hunt does, and with no fast battle left and no ticket it says why there is none to fight.
TEST_F(Goals, FastBattlesLeadToTheirBoxOrSayWhyNoneIsLeft) {
  KeUIUtils::GoShortcut(ShortCutType::SC_Battle_FastHunt);
  Wait("Com_Adventure");
  EXPECT_FALSE(Visible("m_goNoTicket"));

  Server().game.Edit([](server::Call& call) {
    for (const auto& ticket : call.tables.ItemMat().GetItemMatList(ItemMatType::FAST_TICKET)) {
      const std::int64_t held = CountOf(call, RwdType::Material, ticket->Id);
      if (held > 0) Charge(call, CostType::Material, held, ticket->Id);
    }
    call.TakeChanges();
  });
  Restart();
  const std::string whereTicketsComeFrom = GetString(kTextWhereTicketsComeFrom);
  KeUIUtils::GoShortcut(ShortCutType::SC_Battle_FastHunt);
  WaitForText(whereTicketsComeFrom);
  Linger(0.5);
  EXPECT_FALSE(Visible("Com_Adventure"));
  Tap("FastHunt");
  Wait("Com_Adventure/m_goNoTicket");
  Tap("OnBtnClose");

  Server().game.Edit([](server::Call& call) {
    SpendToken(call, TokenType::FastHunt, TokenCount(call, TokenType::FastHunt));
    call.TakeChanges();
  });
  Restart();
  KeUIUtils::GoShortcut(ShortCutType::SC_Battle_FastHunt);
  WaitForText("No fast battles are left for today.");
  Linger(0.5);
  EXPECT_FALSE(Visible("Com_Adventure"));
}

// The window left open over midnight redraws with the new day's missions that the day's turn fetched, and the new
// day's visit is counted for a player who plays on into it without logging in again.
TEST_F(Goals, TheOpenWindowFollowsTheTurnOfTheDay) {
  OpenMissions();
  const auto shownPoints = [this] {
    const auto label = Visible("Pane/Row/m_txMissionPoint");
    return label ? label->Get<Text>()->PlainText() : std::string();
  };
  Tap("OnBtnReward");
  WaitUntil([&] { return shownPoints() == "20"; }, "the points of the claim");

  Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kSecondsPerDay);
  WaitUntil([&] { return shownPoints() == "0"; }, "the new day's points");
  EXPECT_TRUE(Ui().FindByClass<KeUIAchieveMissionMain>()->IsOpened());
  const int logins = Hooks().Count<UserLoginReq>();
  Tap("OnBtnReward");
  WaitUntil([&] { return shownPoints() == "20"; }, "the points of the new day's visit");
  EXPECT_EQ(Hooks().Count<UserLoginReq>(), logins);
}

TEST_F(Goals, StarterClaimsEarnPointsThatPayTheSpecialTrackInOrder) {
  Tap("OnBtnStarterMission");
  Wait("AchieveMission/StarterMission_Cell");
  WaitUntil([] { return Data().StarterMission->DayIndex == 4; }, "the starter missions");
  // Her fourth day is shown first; the first day is a tap away.
  Tap("OnBtnReward");
  Tap("PopUp_Com_GetReward/Ok");
  Tap("Day 1");
  Tap("OnBtnReward");
  Tap("PopUp_Com_GetReward/Ok");
  WaitUntil([] { return Data().StarterMission->RwdPoint == 2; }, "two reward points");

  Tap("goNew");
  Wait("PopUp_Com_GetReward");
  WaitUntil([] { return Data().StarterMission->SpecialRewardStep == 1; }, "the first special step");
  Tap("PopUp_Com_GetReward/Ok");

  Restart();
  Tap("OnBtnStarterMission");
  WaitUntil([] { return Data().StarterMission->RwdPoint == 2 && Data().StarterMission->SpecialRewardStep == 1; },
            "the claims to be kept");
  EXPECT_EQ(Data().StarterMission->missionRwdIds, (List<int>{4, 1}));
}

}  // namespace
}  // namespace kest::test
