#include "server/server_rules/land_war.h"

#include <ranges>

#include "data/characters/party_data.h"
#include "data/guild/land_war_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "engine/text/date_time.h"
#include "engine/widgets/button.h"
#include "guild/land_war/land_war_atk_list_main.h"
#include "guild/land_war/land_war_rules.h"
#include "protocol/battle_guild/land_war.h"
#include "protocol/core/push.h"
#include "server/handlers/land_war_state.h"
#include "support/game_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

using server::Call;

// A land of the rim that a neighbours' guild holds at first.
constexpr int kRimLand = 7;

// The screens of the land war, for the demo's guild, which holds a land of the rim and lost a war on the land beside
// it.
class LandWarScreens : public test::GameTest {
 protected:
  server::LandWarRound Round() {
    return Server().game.Read([](Call& call) { return server::LandWarRoundAt(call, call.now); });
  }
  // To a minute into the next round of that kind.
  void PassTo(LandWarRoundType type) {
    const auto round = Round();
    if (round.type != type) Clock::SetUtcSeconds(static_cast<double>(round.end) + 60);
  }

  void OpenMap() {
    Tap("OnBtnAcademy");
    Wait("Guild_Main");
    Step(1);
    Drag("Road", {600, 0});
    Step(1);
    Tap("OnBtnLandWar");
    Wait("LandWar_Main");
  }

  Ref<KeLandWarSpotData> Spot(int idx) { return Data().LandWar->GetSpot(idx); }
  std::int64_t MyGuild() { return Data().User->GuildIdx.Value(); }

  void OpenAttackList(int land = kRimLand) {
    Tap("trSpotRoot/" + std::to_string(land));
    Tap("Popup_LandWar_Spot/btnAttack");
    Wait("LandWarAtk_List_Main");
  }

  void SaveAutoParty() {
    Wait("LandWar_PartySetting");
    Tap("OnBtnAutoSetting");
    Tap("Confirm");
  }
};

class DemoLandWar : public LandWarScreens {
 protected:
  DemoLandWar() { Login(); }
};

// A guild new to the war.
class LandWar : public DemoLandWar {
 protected:
  LandWar() {
    Server().game.Edit([](Call& call) { call.State<server::LandWarState>() = {}; });
  }
};

TEST_F(DemoLandWar, HerLandShowsItsDefendersAndALostWarPlaysAgainWithItsTurnLimit) {
  OpenMap();
  Tap("trSpotRoot/6");
  Tap("Popup_LandWar_Spot/btnDefense");
  Wait("LandWarDefense_List_Main");
  // She and her four mates.
  WaitForText("Standing 5/5");
  Back();
  Back();

  Tap("LandWar_Main/btnBattleLog");
  Tap("trBtnGuild");
  Tap("goBtnView");
  Wait("LandWar_Replay");
  Tap("OnBtnPlayBattle");
  Wait("LandWarBattle_Main");
  const Handle<Node> limit = Wait("LandWarBattle_Main/MaxTurn");
  EXPECT_EQ(limit->Get<Text>()->GetText(), std::to_string(KeTableManager::Instance().GameConstant()->LandWarTurnLimit));
}

// A push that a mate who defends her land was beaten reaches the open defence list through the land war's data.
TEST_F(DemoLandWar, AMateBeatenByPushIsCountedOnTheOpenDefenceList) {
  OpenMap();
  Tap("trSpotRoot/6");
  Tap("Popup_LandWar_Spot/btnDefense");
  Wait("LandWarDefense_List_Main");
  WaitForText("Standing 5/5");
  const auto mate =
      Data().LandWar->Defenders.Find([](const auto& defender) { return defender->member_idx != Data().User->UserIdx; });
  ASSERT_TRUE(mate);

  Server().game.Edit([&](Call& call) {
    call.Push(ChannelServerProtocol::LAND_WAR_DEFENSE_NOTI_ID,
              LandWarDefenseNoti{.guild_idx = MyGuild(), .member_idx = mate->member_idx, .member_dead = true});
  });
  WaitForText("Standing 4/5");
  EXPECT_TRUE(mate->member_dead);
}

TEST_F(LandWar, TheGuildSetsItsDeckDeclaresWarFightsAndWatchesItsRecords) {
  // While ready, the map asks for a defence deck first.
  Server().game.Edit([](Call& call) {
    std::erase_if(call.account.party_info,
                  [](const auto& party) { return party->party_type == PartyType::PARTY_LAND_WAR_DEFENSE; });
  });
  Restart();
  PassTo(LandWarRoundType::LAND_WAR_READY);
  OpenMap();
  Tap("Com_Msg_YesNo/Ok");
  SaveAutoParty();
  WaitUntil([] { return !Data().Party->Get(PartyType::PARTY_LAND_WAR_DEFENSE).empty(); }, "the defence deck");
  EXPECT_FALSE(Visible("goNoDefenseDeck"));

  // The battle round comes by the map's own countdown; staff declare war on a land of the rim.
  PassTo(LandWarRoundType::LAND_WAR_BATTLE);
  WaitUntil([] { return Data().LandWar->CurrentRoundType.Value() == LandWarRoundType::LAND_WAR_BATTLE; },
            "the battle round");
  Tap("LandWar_Main/btnDeclareWar");
  Wait("goDimBG");
  Tap("OnBtnDimBG");
  Tap("trSpotRoot/" + std::to_string(kRimLand));
  Tap("Popup_LandWar_Spot/btnDeclareWar");
  WaitUntil([&] { return Spot(kRimLand)->AttackGuildIdx.Value() == MyGuild(); }, "the declaration");
  Wait("LandWar_Main/btnAttack");

  // Her attack party, then a battle against the first defender.
  OpenAttackList();
  Tap("OnBtnDeckChange");
  SaveAutoParty();
  Wait("LandWarAtk_List_Cell");
  Tap("OnBtnAtk");
  Wait("LandWarBattle_Main");
  Step(120);
  Wait("LandWar_Result");
  Tap("OnBtnOk");
  WaitUntil([] { return Data().LandWar->UserBattleCount == 1; }, "her battle");

  // Back at the land's popup, she opens the list again; a mate beats a defender on the server's clock, and the open
  // list locks that one at once.
  Tap("Popup_LandWar_Spot/btnAttack");
  Wait("LandWarAtk_List_Main");
  // The list asks for its defenders as it opens; the blow comes after that answer, so that only the push can tell it.
  Edit([](Call& call) {
    for (const auto& fight : call.State<server::LandWarState>().fights) fight->next_blow_at = call.now;
  });
  Server().game.Tick();
  WaitUntil([] { return Data().LandWar->DeadMemberIdxList.Count() >= 1; }, "the push");
  WaitForText("Defeated");
  Tap("OnBtnDeckChange");
  WaitForText("cannot be changed after it has fought");
  Back();
  Wait("Popup_LandWar_Spot");
  Back();
  Wait("LandWar_Main/btnBattleLog");

  // The attack runs out; its record opens the battles, and one plays again.
  Server().game.Edit([](Call& call) {
    for (const auto& land : call.State<server::LandWarState>().lands) {
      if (land->land_idx == kRimLand) land->attack_end_time = call.now - 1;
    }
  });
  Tap("btnBattleLog");
  Wait("Popup_LandWar_Record");
  Tap("trBtnGuild");
  EXPECT_FALSE(Visible("Popup_LandWar_Record/trEmpty"));
  Tap("goBtnView");
  Wait("LandWar_Replay");
  Tap("OnBtnPlayBattle");
  Wait("LandWarBattle_Main");
  Tap("OnBtnLandWarBattleSkip");
  Wait("LandWar_Result");
  Tap("OnBtnOk");
  Wait("LandWar_Replay");
}

// The demo begun on some day, and played for hours while the neighbours' guilds are at war.
class DemoLandWarLater : public LandWarScreens {
 protected:
  DemoLandWarLater() {
    Clock::SetUtcSeconds(static_cast<double>(DateTime(2026, 9, 3, 14, 20).ToUnixSeconds()));
    Login();
    for (int minutes = 0; minutes < kPlayedMinutes; minutes += kTickMinutes) {
      Clock::SetUtcSeconds(Clock::UtcSeconds() + kTickMinutes * 60.0);
      Server().game.Tick();
    }
    PassTo(LandWarRoundType::LAND_WAR_BATTLE);
  }
  static constexpr int kPlayedMinutes = 150;
  static constexpr int kTickMinutes = 5;
  // Her guild's land of the rim leads there.
  static constexpr int kNextLand = 2;

  void DeclareWarOnTheNextLand() {
    OpenMap();
    WaitUntil([] { return Data().LandWar->CurrentRoundType.Value() == LandWarRoundType::LAND_WAR_BATTLE; },
              "the battle round");
    WaitUntil([&] { return Spot(kNextLand) != nullptr; }, "the lands");
    Tap("LandWar_Main/btnDeclareWar");
    Wait("goDimBG");
    Tap("trSpotRoot/" + std::to_string(kNextLand));
    Tap("Popup_LandWar_Spot/btnDeclareWar");
    WaitUntil([&] { return Spot(kNextLand)->AttackGuildIdx.Value() == MyGuild(); }, "the declaration");
    WaitUntil([&] { return !Visible("goDimBG"); }, "the map undimmed");
  }
};

TEST_F(DemoLandWarLater, TheLandBesideHersIsFreeToAttackAndBeatenDefendersAreLocked) {
  OpenMap();
  WaitUntil([] { return Data().LandWar->CurrentRoundType.Value() == LandWarRoundType::LAND_WAR_BATTLE; },
            "the battle round");
  WaitUntil([&] { return Spot(kNextLand) != nullptr; }, "the lands");
  EXPECT_FALSE(KeLandWar::IsFighting(*Spot(kNextLand)));
  Tap("LandWar_Main/btnDeclareWar");
  Wait("goDimBG");
  // The dimmed map says what the lit lands are for.
  Wait("goDimHint");
  Tap("trSpotRoot/" + std::to_string(kNextLand));
  Tap("Popup_LandWar_Spot/btnDeclareWar");
  WaitUntil([&] { return Spot(kNextLand)->AttackGuildIdx.Value() == MyGuild(); }, "the declaration");
  // The choice is made: the map is no longer dimmed.
  WaitUntil([&] { return !Visible("goDimBG"); }, "the map undimmed");
  EXPECT_FALSE(Visible("goDimHint"));

  Tap("trSpotRoot/" + std::to_string(kNextLand));
  Tap("Popup_LandWar_Spot/btnAttack");
  const Handle<Node> list = Wait("LandWarAtk_List_Main");
  Wait("LandWarAtk_List_Cell/Atk");
  // A mate beats a defender: that one's cell keeps no attack button.
  Server().game.Edit([](Call& call) {
    for (const auto& fight : call.State<server::LandWarState>().fights) fight->next_blow_at = call.now;
  });
  Server().game.Tick();
  WaitForText("Defeated");
  const int cells = list->GetAllInChildren<KeUILandWarAtkListItem>().Count();
  // The push fills the list again, and each defender keeps one cell.
  const int defenders = Server().game.Read([](Call& call) {
    const auto fight =
        call.State<server::LandWarState>().fights.Find([](const auto& each) { return each->land_idx == kNextLand; });
    return fight ? fight->defenders.Count() : 0;
  });
  EXPECT_GT(defenders, 1);
  EXPECT_EQ(cells, defenders);
  const auto buttons = list->GetAllInChildren<Button>();
  EXPECT_EQ(std::ranges::count(buttons, "Atk", [](const auto& button) { return button->GetNode()->Name(); }),
            cells - 1);

  // She fights one still standing.
  Tap("OnBtnAtk");
  Wait("LandWarBattle_Main");
  Wait("LandWar_Result", 180);
  Tap("OnBtnOk");
  WaitUntil([] { return Data().LandWar->UserBattleCount == 1; }, "her battle");
}

// A land that the map did not have comes by push while it is open, and its marker shows.
TEST_F(DemoLandWarLater, ALandPushedToTheOpenMapShowsOnIt) {
  Ref<LandWarLandProto> held;
  Server().game.Edit([&](Call& call) {
    auto& lands = call.State<server::LandWarState>().lands;
    held = FindBy(lands, &LandWarLandProto::land_idx, kRimLand);
    lands.Remove(held);
  });
  ASSERT_TRUE(held);
  OpenMap();
  WaitUntil([&] { return Spot(kNextLand) != nullptr; }, "the lands");
  const std::string marker = "trSpotRoot/" + std::to_string(kRimLand);
  EXPECT_FALSE(Visible(marker));

  Server().game.Edit([&](Call& call) {
    call.State<server::LandWarState>().lands.push_back(held);
    call.Push(ChannelServerProtocol::LAND_WAR_LAND_NOTI_ID, LandWarLandNoti{{held}});
  });
  Wait(marker);
}

// Her attack's panel says whether she came out standing, not who was left when the turns ran out.
TEST_F(DemoLandWarLater, HerAttackIsWonUnlessHerPartyFellAndTheMapTellsHowItEnded) {
  struct Case {
    BattleResult result;
    bool dead;
    const char* panel;
  };
  DeclareWarOnTheNextLand();

  const std::int64_t me = Data().User->UserIdx;
  for (const Case& c : {Case{BattleResult::TURN_OVER_LOSE, false, "LandWar_Result/Win"},
                        Case{BattleResult::LOSE, true, "LandWar_Result/Lose"}}) {
    SCOPED_TRACE(c.panel);
    const Disposable amended = Hooks().Amend<LandWarBattleStartReq>([&](LandWarBattleStartRes& res) {
      res.battle_start->battle_result = c.result;
      res.dead_member_idx = c.dead ? me : 0;
    });
    Tap("trSpotRoot/" + std::to_string(kNextLand));
    Tap("Popup_LandWar_Spot/btnAttack");
    Wait("LandWarAtk_List_Cell/Atk");
    Tap("OnBtnAtk");
    Wait("LandWarBattle_Main");
    Wait(c.panel, kLongestFight);
    Tap("OnBtnOk");
    Wait("Popup_LandWar_Spot");
    Back();
    WaitUntil([&] { return !Visible("Popup_LandWar_Spot"); }, "the land's popup closed");
  }

  // The attack runs out with defenders standing: the map says so as it ends.
  Clock::SetUtcSeconds(static_cast<double>(Spot(kNextLand)->AttackEndTime.Value().ToUnixSeconds()) + 1);
  WaitForText("Our attack on the Borderland is over: its time ran out");
  EXPECT_NE(Spot(kNextLand)->GuildIdx.Value(), MyGuild());
}

// Her attack ends while she is elsewhere, by the clock or as her mates beat its last defenders: the map tells how at
// its next opening, and only once.
TEST_F(DemoLandWarLater, AnAttackThatEndedWhileTheMapWasClosedIsToldAtItsNextOpening) {
  struct Case {
    bool won;
    const char* told;
  };
  for (const Case& c : {Case{false, "its time ran out with defenders still standing"},
                        Case{true, "every defender has fallen, and the land is ours!"}}) {
    SCOPED_TRACE(c.told);
    DeclareWarOnTheNextLand();
    Back();
    Wait("Guild_Main");
    Server().game.Edit([&](Call& call) {
      const auto& state = call.State<server::LandWarState>();
      for (const auto& land : state.lands) {
        if (land->land_idx == kNextLand && !c.won) land->attack_end_time = call.now;
      }
      for (const auto& fight : state.fights) {
        if (!c.won || fight->land_idx != kNextLand) continue;
        // One defender is left for the blow.
        for (const auto& defender : fight->defenders | std::views::drop(1)) {
          for (const auto& life : defender->chars) life->life_play = 0;
        }
        fight->next_blow_at = call.now;
      }
    });
    Server().game.Tick();
    WaitUntil([&] { return Spot(kNextLand)->AttackGuildIdx.Value() == 0; }, "the end of the attack");
    EXPECT_EQ(Spot(kNextLand)->GuildIdx.Value() == MyGuild(), c.won);

    Tap("OnBtnLandWar");
    WaitForText(c.told);
    Tap("Com_Msg_OkOnly/Ok");
    Back();
    Wait("Guild_Main");
    Tap("OnBtnLandWar");
    Wait("LandWar_Main");
    WaitForAnswers();
    EXPECT_FALSE(Visible("Com_Msg_OkOnly"));
    Back();
    Wait("Guild_Main");
    Back();
    Wait("Home_Main");
  }
}

// The map draws itself afresh as a list of defenders closes, and when a battle start finds the defender taken, though
// no land changed. Her rank changes behind its back, and only a redraw shows or hides the staff's count.
TEST_F(DemoLandWarLater, TheMapRedrawsAsItsListsCloseAndWhenABattleIsRefused) {
  DeclareWarOnTheNextLand();
  const Handle<Node> count = Wait("LandWar_Main/DeclareCount");
  // The list's answer raises the land war's event, which the map follows too: her rank changes once it is in.
  const auto openList = [this] {
    OpenAttackList(kNextLand);
    WaitForAnswers();
  };

  openList();
  Data().User->GuildGrade.Set(GuildGradeType::GUILD_GRADE_NORMAL);
  Back();
  WaitUntil([&] { return !count->IsActive(); }, "the map redrawn at the close");

  Back();
  openList();
  Data().User->GuildGrade.Set(GuildGradeType::GUILD_GRADE_LEADER);
  const Disposable refused = Hooks().Fail<LandWarBattleStartReq>(KTResult::KTR_LAND_WAR_ALREADY_BATTLE_MEMBER);
  Tap("OnBtnAtk");
  WaitForText("That member is already in a battle.");
  WaitUntil([&] { return count->IsActive(); }, "the map redrawn at the refusal");
  EXPECT_TRUE(Visible("LandWarAtk_List_Main"));
}

TEST_F(LandWar, BeforeAnyBattleTheRecordsSaySo) {
  // While the battle round runs, the neighbours' attacks make records of their own.
  PassTo(LandWarRoundType::LAND_WAR_READY);
  OpenMap();
  Tap("btnBattleLog");
  Wait("Popup_LandWar_Record/trEmpty");
  Tap("trBtnGuild");
  Wait("Popup_LandWar_Record/trEmpty");
}

TEST_F(LandWar, TheLandRewardIsCollectedOnce) {
  PassTo(LandWarRoundType::LAND_WAR_BATTLE);
  Server().game.Edit([](Call& call) { call.State<server::LandWarState>().reward_grade = 3; });
  OpenMap();
  Tap("btnReward");
  Wait("PopUp_Com_GetReward");
  Tap("PopUp_Com_GetReward/Ok");
  WaitUntil([] { return Data().LandWar->RewardFixId.Value() == 0; }, "the collected reward");
  EXPECT_FALSE(Visible("btnReward"));
}

}  // namespace
}  // namespace kest
