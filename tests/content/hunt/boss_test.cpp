#include "protocol/battle_guild/boss.h"

#include "battle/modes/boss_battle.h"
#include "content/hunt/hunt_map.h"
#include "core/game_lifecycle_manager.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "items/icons/icon.h"
#include "items/icons/icon_counters.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/client/table_manager.h"
#include "tools/driver/game.h"
#include "ui/utils/shortcuts.h"

namespace kest::test {
namespace {

using testing::Contains;
using testing::Not;

class Boss : public GameTest {
 protected:
  // The demo account, edited before it logs in. Its notice goes, or it would take the first press of the back key.
  void LoginWith(const std::function<void(server::Call&)>& edit) {
    GameTest::LoginWith([&](server::Call& call) {
      edit(call);
      call.account.notice = nullptr;
    });
  }

  void HuntAfter(int clearedStage) {
    LoginWith([&](server::Call& call) { call.user.hunt_id = clearedStage; });
    Tap("OnBtnBattle");
  }

  void StartFight() {
    Wait("Com_PartySetting_Enemy");
    Tap("OnBtnBattleStart");
    Wait("BossTitle");
  }

  // The game ends in the middle of a boss fight, and starts again.
  void CutShort() {
    Tap("OnBtnTryBoss");
    StartFight();
    WaitUntil([] { return State() == EBattleState::InBattle; });
    KeGameLifecycleManager::QuitGame();
    Frame();
    EnterGame(*this);
  }

  static int Cleared() { return Data().User->ClearHuntId.Value(); }
  static EBattleState State() { return Ui().FindByClass<KeUIBossBattle>()->m_BattleManager->CurrentState(); }
};

TEST_F(Boss, AWinThatEndsAGroundOpensTheNextAndLasts) {
  HuntAfter(4);
  Tap("OnBtnTryBoss");
  StartFight();
  WaitUntil([] { return State() == EBattleState::InBattle; });
  // The back key leaves the fight alone, and it plays to its end.
  Back();
  const Handle<Node> panel = Wait("Com_BattleResult/Win", kLongestFight);
  EXPECT_THAT(Texts(), Contains("Poppy"));
  EXPECT_TRUE(panel->GetInChildren<KeUISIconExp>());
  Tap("OnBtnOk");

  const Handle<Node> map = Wait("HuntMap_Main");
  // The next ground's opening keeps the map's buttons out of reach until it ends.
  EXPECT_FALSE(TryTap("OnClickChangeView"));
  WaitUntil([&] { return !map->IsActive(); }, "the end of the opening");
  WaitForText("2-1");

  Restart();
  EXPECT_EQ(Cleared(), 5);
  Tap("OnBtnBattle");
  Tap("HuntMap");
  WaitForText("Willow Lake");
  // On the valley, the beaten ground's friend face says what it stands for.
  Tap("OnClickChangeView");
  WaitForText("Pip's Piece drops here");
}

// The hunt's list and its map try a boss as its own button does: the party setting opens above the hunt, for the
// stage that was chosen, and leads back to the hunt.
TEST_F(Boss, TheListAndTheMapTryTheBossAboveTheHunt) {
  HuntAfter(4);
  const std::tuple<const char*, const char*, int> routes[] = {{"HuntList", "Boss", 1}, {"HuntMap", "LastBoss", 4}};
  for (const auto& [screen, button, stage] : routes) {
    SCOPED_TRACE(screen);
    Tap(screen);
    Tap(button);
    Wait("Com_PartySetting_Enemy");
    EXPECT_EQ(Hooks().Last<BossBattleInfoReq>()->try_hunt_id, stage);
    EXPECT_FALSE(Visible(screen));
    Back();
    Wait("Chest");
  }
}

// The server settled the fight as it began; a game ended in the middle of it tells the outcome at the next login, once.
TEST_F(Boss, AFightCutShortIsToldAtTheNextLogin) {
  HuntAfter(4);
  CutShort();
  const Handle<Node> popup = Wait("PopUp_Com_GetReward");
  WaitForText("Won while you were away");
  EXPECT_TRUE(popup->GetInChildren<KeUIIcon>());
  EXPECT_FALSE(Visible("Char_Levelup"));
  LogIn(*this);

  Restart();
  Linger(2);
  EXPECT_FALSE(Visible("PopUp_Com_GetReward"));
  EXPECT_FALSE(Visible("While you were away"));

  const Disposable lost = Hooks().Amend<BossBattleStartReq>(
      [](BossBattleStartRes& res) { res.battle_start->battle_result = BattleResult::LOSE; });
  Tap("OnBtnBattle");
  CutShort();
  WaitForText("your party had to fall back");
}

// The login brings the level; the notice that the fight's end would have opened opens over the lobby instead, once.
TEST_F(Boss, ALevelReachedInAFightCutShortIsCelebratedOnceAtTheNextLogin) {
  LoginWith([](server::Call& call) {
    call.user.hunt_id = 4;
    call.user.exp = call.tables.UserLv()[call.user.lv]->Exp - 1;
  });
  const int level = Data().User->Lv.Value();
  Tap("OnBtnBattle");
  CutShort();
  Wait("Char_Levelup/Ok");
  EXPECT_EQ(Data().User->Lv.Value(), level + 1);
  WaitForText("Level " + std::to_string(level + 1));
  Tap("Char_Levelup/Ok");
  Wait("PopUp_Com_GetReward");
  LogIn(*this);

  Restart();
  Linger(2);
  EXPECT_FALSE(Visible("Char_Levelup"));
  EXPECT_FALSE(Visible("PopUp_Com_GetReward"));
}

// The level reached in a fight of the hunt is cheered with a whole line, which keeps its time while the hunt's own
// fights go on behind the notice.
TEST_F(Boss, TheLevelUpAfterAFightSaysItsWholeLine) {
  LoginWith([](server::Call& call) {
    call.user.hunt_id = 4;
    call.user.exp = call.tables.UserLv()[call.user.lv]->Exp - 1;
  });
  Tap("OnBtnBattle");
  Tap("OnBtnTryBoss");
  StartFight();
  const Handle<Text> line = Wait("Char_Levelup/m_txTalk", kLongestFight)->Get<Text>();
  const double start = Clock::Time();
  WaitUntil(
      [&] {
        EXPECT_TRUE(line->IsActiveAndEnabled()) << "gone at " << line->VisibleCharacters();
        return line->VisibleCharacters() < 0 || !line->IsActiveAndEnabled();
      },
      "the whole line");
  WaitUntil([&] { return !line->IsActiveAndEnabled(); }, "the bubble's end");
  EXPECT_GE(Clock::Time() - start, 4.5) << "the bubble kept its time";
  Tap("Char_Levelup/Ok");
  Wait("Com_BattleResult/Win");
}

TEST_F(Boss, TheFightNamesTheStageOfItsOwnRecord) {
  HuntAfter(4);
  Tap("OnBtnTryBoss");
  StartFight();
  EXPECT_EQ(Hooks().Last<BossBattleStartReq>()->try_hunt_id, 5);
  const Handle<Node> title = Visible("BossBattle_Main/StageName");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->Get<Text>()->GetText(), "1-5 Meadow Lantern");
}

TEST_F(Boss, TheOpeningEndsForAGroundWithoutAPiece) {
  HuntAfter(5);
  for (const auto& stage : KeTableManager::Instance().Hunt()) stage->CharPiece = 0;
  KeUIBattleHuntMap::Show(HUNTMAP_MODE::FX_BOSS);
  const Handle<Node> map = Wait("HuntMap_Main");
  WaitUntil([&] { return !map->IsActive(); }, "the end of the opening");
}

TEST_F(Boss, ASkippedDefeatPaysNothingAndOffersTheGuide) {
  LoginWith([](server::Call& call) {
    call.user.hunt_id = 14;
    call.user.lv = 10;
    call.user.exp = 0;
    for (const auto& party : call.account.party_info) party->char_id_list.resize(OpenPartySlots(call));
  });
  Tap("OnBtnBattle");
  Tap("OnBtnTryBoss");
  StartFight();
  Tap("OnBtnBossSkip");
  Wait("Com_BattleResult/Lose");
  Step(2);
  EXPECT_EQ(State(), EBattleState::BattleEnd) << "the title that was cut short must not start the turns";
  EXPECT_THAT(Texts(), Not(Contains("Rewards")));
  EXPECT_EQ(Cleared(), 14);

  Tap("OnBtnUpgrade");
  WaitForText("Lessons");
  Back();
  Tap("OnBtnOk");

  // The pooled windows serve the next fight too.
  Tap("OnBtnTryBoss");
  StartFight();
  Tap("OnBtnBossSkip");
  Tap("OnBtnUpgrade");
  KeUIUtils::GoShortcut(ShortCutType::SC_Home_Main);
  Wait("Home_Main");
  EXPECT_FALSE(Ui().FindByClass<KeUIBossBattle>());
  Tap("OnBtnBattle");
  Tap("OnBtnTryBoss");
}

TEST_F(Boss, ALoneBeginnerFightsAtOnceCannotSkipAndLevelsUp) {
  LoginWith([](server::Call& call) {
    call.user.hunt_id = 1;
    call.user.vip_lv = 1;
    call.user.exp = call.tables.UserLv()[call.user.lv]->Exp - 1;
    call.account.sub_char_info.clear();
    for (const auto& party : call.account.party_info) party->char_id_list.resize(1);
  });
  const int level = Data().User->Lv.Value();
  Tap("OnBtnBattle");
  Tap("OnBtnTryBoss");
  WaitForText("run faster");
  Back();
  Tap("OnBtnBossSkip");
  WaitForText("To skip this battle");
  EXPECT_NE(State(), EBattleState::BattleEnd);

  // The fight is drawn anew each time, and may last all its turns.
  WaitUntil([] { return State() == EBattleState::BattleEnd; }, "the end of the fight", kLongestFight);
  Tap("Char_Levelup/Ok");
  Tap("OnBtnOk");
  EXPECT_EQ(Data().User->Lv.Value(), level + 1);
  EXPECT_EQ(Cleared(), 2);
  WaitForText("1-3");
  EXPECT_FALSE(Visible("HuntMap_Main"));
}

// A beginner's lone fight chose no party: once heroes have joined, the boss's party screen starts with her strongest,
// and the fight starts without asking about an empty slot.
TEST_F(Boss, HerFirstBossPartyAfterALoneFightIsHerStrongest) {
  List<Ref<CharProto>> heroes;
  LoginWith([&](server::Call& call) {
    call.user.hunt_id = 1;
    heroes = std::exchange(call.account.sub_char_info, {});
    std::erase_if(call.account.party_info,
                  [](const auto& party) { return party->party_type == PartyType::PARTY_BOSS; });
  });
  Tap("OnBtnBattle");
  Tap("OnBtnTryBoss");
  WaitUntil([] { return Ui().FindByClass<KeUIBossBattle>() && State() == EBattleState::BattleEnd; },
            "the end of the fight", kLongestFight);
  Tap("OnBtnOk");
  Edit([&](server::Call& call) { call.account.sub_char_info = heroes; });
  Restart();

  Tap("OnBtnBattle");
  Tap("OnBtnTryBoss");
  StartFight();
  EXPECT_FALSE(Visible("Com_Msg_OkCancel"));
  EXPECT_GT(Hooks().Last<BossBattleStartReq>()->char_id_list.Count(), 1);
}

TEST_F(Boss, ARematchWithoutTicketsGoesThroughTheRefill) {
  LoginWith([](server::Call& call) {
    SpendToken(call, TokenType::Boss, TokenCount(call, TokenType::Boss));
    call.TakeChanges();
  });
  Tap("OnBtnQuest");
  Tap("BossRetry/Open");
  WaitForText("Boss tickets 0/7");
  EXPECT_TRUE(Visible("Hunt past this ground to unlock its boss."));
  Tap("OnBtnBossRetryReward");
  WaitForText("Win this battle for a chance");
  Back();

  Tap("OnBtnBossRetry");
  for (const char* button : {"Fewer", "Plus", "OnBtnUse"}) Tap(button);
  WaitForText("Boss tickets 2/7");

  Tap("OnBtnBossRetry");
  StartFight();
  Tap("OnBtnBossSkip");
  Tap("OnBtnOk");
  WaitForText("Boss tickets 1/7");
  EXPECT_EQ(Cleared(), 10);
}

// The map open over the hunt draws the next ground once the hunt fights off the ground that it shows, as after a
// boss's win that another window took in.
TEST_F(Boss, TheOpenMapFollowsTheHuntToAnotherGround) {
  HuntAfter(0);
  Tap("HuntMap");
  WaitForText("Clover Meadow");
  Data().User->ClearHuntId.Set(5);
  WaitForText("Willow Lake");
}

TEST_F(Boss, TheListUnfoldsAGroundAndTriesItsBoss) {
  HuntAfter(0);
  Tap("HuntList");
  WaitForText("1-5");
  Tap("Clover Meadow");
  Frame();
  EXPECT_FALSE(Visible("Hunt_Hunt"));
  Tap("Clover Meadow");
  Tap("OnBtnHuntBoss");
  StartFight();
  EXPECT_EQ(Hooks().Last<BossBattleStartReq>()->try_hunt_id, 1);
}

TEST_F(Boss, TheMapFollowsADragToItsEdgeAndOpensOnlyThePresentGround) {
  HuntAfter(7);
  KeUIUtils::GoShortcut(ShortCutType::SC_Battle_HuntList);
  const Handle<Node> valley = Wait("World/Valley");
  Drag("World", {340, 0});
  Drag("World", {340, 0});
  Step(2);
  EXPECT_NEAR(valley->WorldRect().min.x, -360, 0.5);

  Tap("OnClickWorldMap(1)");
  EXPECT_FALSE(Visible("Maps/Stages"));
  Drag("World", {-340, 0});
  Step(1);
  Tap("OnClickWorldMap(2)");
  Step(2);
  EXPECT_NEAR(CenterOf("2-3").x, 360, 1);

  Tap("OnClickBossSpot");
  StartFight();
  EXPECT_EQ(Hooks().Last<BossBattleStartReq>()->try_hunt_id, 7);
}

}  // namespace
}  // namespace kest::test
