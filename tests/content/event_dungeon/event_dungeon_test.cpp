/*
 * Plays the festival's dungeon by pressing its buttons, and checks what the windows show, which
 * requests went out and what the client's data holds afterwards. SetUp logs in with the dungeon's
 * server state cleared; a test that needs another start sets prepare and calls Restart, so that
 * the login hook applies it. The usual path is then OpenGroup, a stage's Enter button, Fight and
 * SeeResult, with Win fixing the outcome in the server's answer beforehand. Hooks() counts, amends
 * or holds the requests on their way.
 */
#include "protocol/shop_event/event_dungeon.h"
#include "battle/modes/event_dungeon_battle.h"
#include "content/event_dungeon/event_dungeon_party_setting.h"
#include "content/event_dungeon/event_dungeon_windows.h"
#include "core/game_lifecycle_manager.h"
#include "data/characters/party_data.h"
#include "data/content/event_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "home/rewards/level_openings.h"
#include "missions/story/story_main.h"
#include "protocol/core/home.h"
#include "protocol/shop_event/event.h"
#include "server/handlers/event_dungeon_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/events.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "tools/driver/game.h"

namespace kest::test {
namespace {

// Group ids: they name the "Group1" and "Group2" buttons and serve as dungeon_id in the server's
// state.
constexpr int kMeadow = 1;
constexpr int kMill = 2;
// The level after it opens the party raids.
constexpr int kLevelBeforePartyRaids = 11;

class EventDungeon : public GameTest {
 protected:
  // A week into the festival, with nothing climbed yet.
  void SetUp() override {
    Clock::SetUtcSeconds(DateTime(2027, 3, 10, 6).ToUnixSeconds());
    // Runs at each login, a restart's included, so it must stand before Login. The state is
    // cleared before prepare runs; the other way round, the groups that prepare adds would be
    // lost.
    loginHook = EditAtLogin([this](server::Call& call) {
      call.State<server::EventDungeonState>() = {};
      if (prepare) prepare(call);
      call.account.notice = nullptr;
    });
    Login();
  }

  // Through the festival's window and its dungeon view.
  void OpenGroup(int grpId, std::string_view firstStage) {
    Tap("OnBtnEventDungeon");
    Tap("NotToday");
    Tap("OnBtnDungeonMain");
    Tap("Group" + std::to_string(grpId));
    // A stage's name on screen shows that the group's view is drawn, so callers can press its Step
    // buttons at once.
    WaitForText(firstStage);
  }
  void OpenMeadow() { OpenGroup(kMeadow, "In the Hedge"); }

  // Whatever the fight gives, the stage falls.
  Disposable Win(int step) {
    // The amendment lasts as long as the returned Disposable, so a test keeps it in a variable
    // across its fights. It sets complete_step on each group change in the answer: after Win(1),
    // GetStateByGrpId gives 1.
    return Hooks().Amend<EventDungeonBattleStartReq>([step](EventDungeonBattleStartRes& res) {
      res.battle_start->battle_result = BattleResult::WIN;
      for (const auto& change : res.event_dungeon_change_list) change->grp_change->complete_step = step;
    });
  }

  void Fight() {
    Wait("Com_PartySetting_Enemy");
    Tap("OnBtnEventDungeonEnter");
    // The window is looked up first because State() dereferences it, and it is not there until the
    // start has been answered.
    WaitUntil([] { return Ui().FindByClass<KeUIEventDungeonBattle>() && State() == EBattleState::InBattle; },
              "the fight");
  }

  void SeeResult() {
    // The battle window may already be gone by the time this looks, which counts as the end too
    // and keeps State() from being called without a window.
    WaitUntil([] { return !Ui().FindByClass<KeUIEventDungeonBattle>() || State() == EBattleState::BattleEnd; },
              "the end", kLongestFight);
    Wait("Com_BattleResult/Win");
    Tap("OnBtnOk");
  }

  static EBattleState State() { return Ui().FindByClass<KeUIEventDungeonBattle>()->m_BattleManager->CurrentState(); }
  static void UseTries(server::Call& call, int grpId, int count) {
    auto& state = call.State<server::EventDungeonState>();
    state.round_start = server::EventRoundStart(call);
    // The group counts as cleared up to its first step, whatever the count. A count of 5 out of 5
    // tries leaves "0/5", while a count of 0 gives a cleared stage with its tries untouched.
    state.groups.push_back(Share(
        EventDungeonGrpProto{.dungeon_id = grpId, .complete_step = 1, .use_count = count, .last_use_at = call.now}));
  }

  // Read anew at each login; null means no edit beyond the cleared state. Being a plain function
  // pointer, it takes only lambdas without captures.
  void (*prepare)(server::Call&) = nullptr;
  Disposable loginHook;
};

TEST_F(EventDungeon, AFirstClearOpensTheNextStepAndOffersTheFestivalStory) {
  OpenMeadow();
  WaitForText("5/5");
  EXPECT_TRUE(Visible("Locked")) << "the second step waits for the first";

  // Held to the end of the test, so it covers the repeat fight below as well.
  const Disposable won = Win(1);
  Tap("Step1/Enter");
  Fight();
  EXPECT_FALSE(Visible("Skip")) << "a stage never cleared offers no skip";
  EXPECT_FALSE(Visible("BossBG"));
  // Counted while the fight still runs, so that the one request made after the first clear shows
  // as exactly one more.
  const int homeInfos = Hooks().Count(HomeInfoReq::kName);
  SeeResult();

  WaitForText("A new chapter of the festival story is open");
  Tap("Com_Msg_YesNo/Cancel");
  WaitForText("4/5");
  EXPECT_FALSE(Visible("Locked"));
  EXPECT_EQ(Data().EventDungeon->GetStateByGrpId(kMeadow), 1);
  WaitUntil([&] { return Hooks().Count(HomeInfoReq::kName) == homeInfos + 1; }, "the new marks");
  const auto sent = Hooks().Last<EventDungeonBattleStartReq>();
  EXPECT_EQ(sent->dungeon_stage_id, 1);
  // An id of 0 would be an empty slot; the request carries only real characters.
  EXPECT_FALSE(sent->char_id_list.Contains(0));
  EXPECT_EQ(sent->char_id_list, Data().Party->Get(PartyType::PARTY_EVENT_DUNGEON));

  // A repeat clear asks nothing, and the stage may now be skipped.
  Tap("Step1/Enter");
  Fight();
  Tap("OnBtnBattleSkip");
  SeeResult();
  WaitForText("3/5");
  // Time for a question to appear, since a check made at once could pass too early.
  Linger(1);
  EXPECT_FALSE(Visible("Com_Msg_YesNo"));
  EXPECT_EQ(Hooks().Count(HomeInfoReq::kName), homeInfos + 1);
}

TEST_F(EventDungeon, ALockedStageNamesTheOneThatOpensItAndOpensNothing) {
  OpenMeadow();
  EXPECT_FALSE(Visible("Step2/Enter")) << "a locked stage offers no live Enter";
  EXPECT_FALSE(Visible("Step1/EnterLocked"));
  Tap("Step2/EnterLocked");
  WaitForText("Clear “In the Hedge” first to open this stage.");
  EXPECT_FALSE(Ui().FindByClass<KeUIEventDungeonPartySetting>());
  // The refusal comes before the server is asked for the stage's battle.
  EXPECT_EQ(Hooks().Count<EventDungeonBattleInfoReq>(), 0);
}

// Yes to "Read it now?" reads the chapter that the clear opened, and leaves the chapters' list behind it.
TEST_F(EventDungeon, ReadItNowReadsTheNewChapter) {
  OpenMeadow();
  const Disposable won = Win(1);
  Tap("Step1/Enter");
  Fight();
  SeeResult();
  WaitForText("A new chapter of the festival story is open");
  Tap("Com_Msg_YesNo/Ok");
  // Skipping the chapter asks for a confirmation, which the next Ok gives; the reward request
  // follows it.
  Tap("OnBtn_Skip");
  Tap("Com_Msg_YesNo/Ok");
  WaitUntil([&] { return Hooks().Count<EventStoryRewardReq>() == 1; }, "the chapter read to its end");
  // The chapter is found by the stage it requires, so the test does not depend on its id.
  const auto chapter =
      KeTableManager::Instance().EventStoryMode().Find([](const auto& row) { return row->ReqStage == 1; });
  ASSERT_TRUE(chapter);
  EXPECT_EQ(Hooks().Last<EventStoryRewardReq>()->story_mode_id, chapter->Id);
  WaitUntil([] { return !Ui().FindByClass<KeUIStoryMain>(); }, "the end of the chapter");
  EXPECT_TRUE(Visible("EventStoryMode_Main"));
}

TEST_F(EventDungeon, UsedUpTriesKeepThePartyClosed) {
  prepare = [](server::Call& call) { UseTries(call, kMeadow, 5); };
  Restart();
  OpenMeadow();
  WaitForText("0/5");
  Tap("Step1/Enter");
  WaitForText("You do not have enough tickets for that.");
  EXPECT_FALSE(Ui().FindByClass<KeUIEventDungeonPartySetting>());
  EXPECT_EQ(Data().EventDungeon->CurrentStageId, 0);
}

TEST_F(EventDungeon, AStartAnsweredAfterThePartyClosedStillRecordsTheClearAndTheExperience) {
  OpenMeadow();
  const auto exp = Data().User->Exp.Value();
  const Disposable won = Win(1);
  Tap("Step1/Enter");
  Wait("Com_PartySetting_Enemy");
  // The request goes out but its answer waits until Dispose. The wait for a count of 1 makes sure
  // that the party window closes between the two.
  Disposable held = Hooks().Hold<EventDungeonBattleStartReq>();
  Tap("OnBtnEventDungeonEnter");
  WaitUntil([this] { return Hooks().Count<EventDungeonBattleStartReq>() == 1; }, "the start");
  Ui().FindByClass<KeUIEventDungeonPartySetting>()->Close();
  held.Dispose();
  WaitUntil([] { return Data().EventDungeon->GetStateByGrpId(kMeadow) == 1; }, "the recorded clear");
  // Gives a battle window time to open wrongly before the check that none did.
  Step(1);
  EXPECT_FALSE(Ui().FindByClass<KeUIEventDungeonBattle>());
  EXPECT_NE(Data().User->Exp.Value(), exp);
}

// A win settles her new level as the fight starts, but when the game ends during the fight the level comes only with
// the next login: the notice celebrates it then, and what the level opened is told as the notice closes.
TEST_F(EventDungeon, ALevelWonInAFightCutShortTellsWhatItOpenedAtTheNextLogin) {
  prepare = [](server::Call& call) {
    call.user.lv = kLevelBeforePartyRaids;
    // One point short of the level's Exp, so any experience won lifts her from 11 to 12.
    call.user.exp = call.tables.UserLv()[call.user.lv]->Exp - 1;
    // Parties are cut to the slots open at the lowered level.
    for (const auto& party : call.account.party_info) party->char_id_list.resize(server::OpenPartySlots(call));
  };
  Restart();
  // Without this, the login after the cut-short fight would set her back to level 11 and hide the
  // level she won.
  prepare = nullptr;
  OpenMeadow();
  const Disposable won = Win(1);
  Tap("Step1/Enter");
  Fight();
  KeGameLifecycleManager::QuitGame();
  Frame();
  EnterGame(*this);
  Tap("Char_Levelup/Ok");
  Wait("PopUp_LevelOpenings/Ok");
  EXPECT_THAT(Texts(), testing::Contains(GetString(KeLevelOpenings::TextOf(EContentsOpen::PartyRaid))));
}

TEST_F(EventDungeon, ABossStageShowsItsLevelAndBackdrop) {
  // No tries used, but the first step already cleared, which is why the fight offers Skip from the
  // start.
  prepare = [](server::Call& call) { UseTries(call, kMill, 0); };
  Restart();
  OpenGroup(kMill, "The Miller's Cat");
  WaitForText("2,000");
  WaitForText("Easy");
  Tap("Step1/Enter");
  Wait("BossBG");
  Fight();
  EXPECT_TRUE(Visible("Skip")) << "cleared before";
  WaitForText("The Miller's Cat Easy");
}

}  // namespace
}  // namespace kest::test
