#include "protocol/battle_guild/defense_war.h"

#include <gmock/gmock.h>

#include "battle/modes/defense_battle.h"
#include "battle/party/party_slot.h"
#include "content/defense/defense_main.h"
#include "content/defense/defense_party_setting.h"
#include "data/characters/char_data.h"
#include "data/characters/party_data.h"
#include "data/content/defense_war_data.h"
#include "data/data_rules.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/text/format.h"
#include "protocol/character_item/alba.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "protocol/core/party.h"
#include "server/call.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "support/game_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/screen_rules.h"

namespace kest::test {
namespace {

using testing::Contains;
using testing::Not;

constexpr int kGroup = 1;

class DefenseWarBase : public GameTest {
 protected:
  void SetUp() override { Login(); }
  void OpenMap() {
    Tap("OnBtnQuest");
    Tap("Defense/Open");
    WaitForText("Thimble Hollow");
  }

  static KeDefenseWarData& War() { return *Data().DefenseWar; }
  DefenseWarProto OnServer() {
    return Server().game.Read([](server::Call& call) { return *call.account.defense_war; });
  }

  // From the map to the stage view of a new run, with three companions.
  void StartRun() {
    Tap("OnClickSpot(1)");
    Wait("Defense_PartySetting");
    for (const char* icon : {"Listed0", "Listed1", "Listed2"}) Tap(icon);
    WaitForText("3/7");
    Tap("Confirm");
    WaitForText("There is still room in the set.");
    Tap("OnBtnOK");
    WaitUntil([] { return War().Grp_id == kGroup && !Ui().FindByClass<KeUIDefensePartySetting>(); }, "the run");
  }
};

class DefenseWar : public DefenseWarBase {
 protected:
  void SetUp() override {
    DefenseWarBase::SetUp();
    OpenMap();
  }
};

TEST_F(DefenseWar, ARunIsChosenFoughtStageByStageAndGivenUp) {
  const int tickets = Data().User->DefenseWarCount.Value();
  Tap("OnClickSpot(1)");
  Wait("Defense_PartySetting");
  Tap("Confirm");
  WaitForText("Pick at least one companion.");
  EXPECT_EQ(Hooks().Count<DefenseWarOpenReq>(), 0);
  Back();
  StartRun();
  WaitForText("Retries left: 3");
  // Each stage's tag is numbered.
  const int stages = KeTableManager::Instance().DefenseWarStage().GetStageInfoList(kGroup).Count();
  for (int step = 1; step <= stages; ++step) {
    EXPECT_EQ(Wait(std::to_string(step) + "/Cap")->Get<Text>()->GetText(), std::to_string(step));
  }
  EXPECT_EQ(Data().User->DefenseWarCount.Value(), tickets - 1);
  EXPECT_EQ(War().Plan_char_id_list.Count(), 4);
  EXPECT_EQ(Hooks().Last<DefenseWarOpenReq>()->plan_char_id_list, War().Plan_char_id_list);

  // Only the living members of the set are offered, and the fight is for the next stage.
  Tap("Fight");
  Wait("Com_PartySetting_Enemy");
  EXPECT_EQ(Hooks().Last<DefenseWarBattleInfoReq>()->step, 1);
  Tap("OnBtnAutoSetting");
  Tap("Confirm");
  WaitUntil([] { return Ui().FindByClass<KeUIDefenseBattle>() != nullptr; }, "the fight");
  const auto sent = Hooks().Last<DefenseWarBattleStartReq>();
  EXPECT_EQ(sent->step, 1);
  for (const int charId : sent->char_id_list) EXPECT_TRUE(War().Plan_char_id_list.Contains(charId));
  Wait("Com_BattleResult", kLongestFight);
  // The daughter's row names her by her name, as the log does, as the bosses' results do.
  const std::string job = GetString(KeTableManager::Instance().Job()[Data().MainChar->Job]->Name);
  EXPECT_THAT(Texts(), Contains(Data().User->DaughterName.Value()));
  EXPECT_THAT(Texts(), Not(Contains(job)));
  EXPECT_THAT(Texts(), Not(Contains(GetCharName(Data().MainChar->CharId))));
  Tap("OnBtnOk");
  WaitUntil([] { return !Ui().FindByClass<KeUIDefenseBattle>(); }, "the map");

  // Whatever the outcome, the map shows the server's progress.
  const auto server = OnServer();
  EXPECT_EQ(War().Step, server.step);
  EXPECT_EQ(War().Lose_count, server.lose_count);
  EXPECT_EQ(War().Step + War().Lose_count, 1);

  Tap("GiveUp");
  WaitForText("Give up this group?");
  Tap("OnBtnOK");
  WaitUntil([] { return War().Grp_id == 0; }, "the end of the run");
  EXPECT_EQ(OnServer().grp_id, 0);
  WaitForText("Defence Map");
}

// The next stage's party starts as the last stage's was, less those worn out.
TEST_F(DefenseWar, TheNextStageKeepsThePartyThatFoughtTheLast) {
  StartRun();
  Tap("Fight");
  Wait("Com_PartySetting_Enemy");
  Tap("OnBtnAutoSetting");
  Tap("Confirm");
  Wait("Com_BattleResult", kLongestFight);
  const List<int> fought = Hooks().Last<DefenseWarBattleStartReq>()->char_id_list;
  Tap("OnBtnOk");
  WaitUntil([] { return !Ui().FindByClass<KeUIDefenseBattle>(); }, "the map");

  Tap("Fight");
  Wait("Com_PartySetting_Enemy");
  WaitForAnswers();
  const List<int> offered = Data().Party->Get(PartyType::PARTY_DEFENSE_WAR);
  EXPECT_GT(offered.Count(), 1);
  for (const int charId : offered) EXPECT_TRUE(fought.Contains(charId)) << charId;
}

TEST_F(DefenseWar, AutoFillsTheSetWithTheStrongestCompanions) {
  Tap("OnClickSpot(1)");
  Wait("Defense_PartySetting");
  Tap("OnBtnAutoSetting");
  WaitForText("7/7");
  // The set is marked as such: no party row stands beside it, and nobody is marked as in the party.
  EXPECT_FALSE(Visible("Allies"));
  EXPECT_THAT(Texts(), Contains("In set"));
  EXPECT_THAT(Texts(), Not(Contains("Party")));
  Tap("Confirm");
  WaitForText("The set stays the same until the group ends.");
  Tap("OnBtnOK");
  WaitUntil([] { return War().Grp_id == kGroup; }, "the run");
  const auto sent = Hooks().Last<DefenseWarOpenReq>()->plan_char_id_list;
  ASSERT_EQ(sent.Count(), 8);
  auto companions = Data().SubChars;
  std::ranges::sort(companions, [](const auto& x, const auto& y) { return KeUIUtils::SortBattlePoint(x, y) < 0; });
  for (int i = 1; i < sent.Count(); ++i) EXPECT_EQ(sent[i], companions[i - 1]->CharId) << i;

  // The first stage's party is the set's first members, as many as her slots hold.
  Tap("Fight");
  Wait("Defense_PartySetting");
  const auto party = Ui().FindByClass<KeUIDefensePartySetting>();
  Wait("Com_PartySetting_Enemy");
  int slots = 0;
  while (slots < kPartySlots && KeDataRules::ReqLvPartySet(slots) <= Data().User->Lv.Value()) ++slots;
  EXPECT_EQ(PartyMembers(party->PartySet()), List<int>(sent.begin(), sent.begin() + slots));
  EXPECT_TRUE(Visible("Allies"));
}

// She owns fewer companions than the set holds: once Auto has placed them all, no room is left to speak of.
class DefenseWarFewCompanions : public DefenseWarBase {
 protected:
  void SetUp() override {
    LoginWith([](server::Call& call) {
      List<int> kept = FindBy(call.account.party_info, &PartyProto::party_type, PartyType::PARTY_NORMAL)->char_id_list;
      for (const auto& job : call.account.alba_list)
        kept.insert(kept.end(), job->char_id_list.begin(), job->char_id_list.end());
      std::erase_if(call.account.sub_char_info, [&](const auto& hero) { return !kept.Contains(hero->char_id); });
    });
    OpenMap();
  }
};

TEST_F(DefenseWarFewCompanions, AutoPlacingEveryCompanionFillsTheSet) {
  const int owned = Data().SubChars.Count();
  ASSERT_LT(owned, 7);
  Tap("OnClickSpot(1)");
  Wait("Defense_PartySetting");
  Tap("OnBtnAutoSetting");
  WaitForText(Format("{0}/7", owned));
  Tap("Confirm");
  WaitForText("The set stays the same until the group ends.");
  EXPECT_THAT(Texts(), Not(Contains("There is still room in the set. Start defending anyway?")));
}

TEST_F(DefenseWar, ABackPressInTheStagesReturnsToTheMapAndTheRunResumesFromIt) {
  StartRun();
  Wait("Fight");
  Back();
  WaitForText("Defence Map");
  EXPECT_TRUE(Ui().FindByClass<KeUIDefenseMain>());
  // The spot of the run says so in a small balloon over the daughter's head, not a card over her and the map.
  const Rect spot = Wait("1/EventArea")->WorldRect();
  const Rect balloon = Wait("1/EventArea/Ballon")->WorldRect();
  EXPECT_LT(balloon.Width(), spot.Width() / 2);
  EXPECT_GT(balloon.min.y, Wait("1/EventArea/CharPos")->WorldRect().max.y) << "the balloon covers her";
  // The group in progress opens its stages again, not a new choice.
  Tap("OnClickSpot(1)");
  Wait("Fight");
  EXPECT_FALSE(Ui().FindByClass<KeUIDefensePartySetting>());
}

TEST_F(DefenseWar, WithoutTicketsTheSetLeadsToTheRefill) {
  Server().game.Edit([](server::Call& call) {
    SpendToken(call, TokenType::DefenseWar, TokenCount(call, TokenType::DefenseWar));
    (void)call.TakeChanges();
  });
  Restart();
  OpenMap();
  Tap("OnClickSpot(1)");
  Tap("Listed0");
  Tap("Confirm");
  Tap("OnBtnOK");
  Wait("Defense_TicketRefill");
  EXPECT_EQ(Hooks().Count<DefenseWarOpenReq>(), 0);
}

// A start whose answer comes after the set window closed still begins the run.
TEST_F(DefenseWar, AStartedRunIsKeptWhenItsWindowClosedMeanwhile) {
  Tap("OnClickSpot(1)");
  Tap("Listed0");
  Tap("Confirm");
  Disposable held = Hooks().HoldAnswer<DefenseWarOpenReq>();
  Tap("OnBtnOK");
  WaitUntil([this] { return Hooks().Count<DefenseWarOpenReq>() == 1; }, "the request");
  Ui().FindByClass<KeUIDefensePartySetting>()->Close();
  held.Dispose();
  WaitUntil([] { return War().Grp_id == kGroup; }, "the run");
  Wait("Fight");
}

}  // namespace
}  // namespace kest::test

namespace kest::test {
namespace {

// How a fight of the last stage, with one retry left, ends the run; the answer is made to say so.
struct Ending {
  const char* name;
  BattleResult result;
  bool isAllDead;
  const char* message;  // null when the map plays on without one
};

void PrintTo(const Ending& ending, std::ostream* output) { *output << ending.name; }

class DefenseWarEnding : public DefenseWarBase, public testing::WithParamInterface<Ending> {};

TEST_P(DefenseWarEnding, TheMapFollowsTheEndOfTheRun) {
  const Ending& ending = GetParam();
  Server().game.Edit([](server::Call& call) {
    auto& war = *call.account.defense_war;
    war = {.grp_id = kGroup, .grp_open_at = call.now, .step = 2, .lose_count = 2, .last_open_grp_id = kGroup};
    war.plan_char_id_list = {server::MainChar(call)->char_id, call.account.sub_char_info[0]->char_id};
  });
  Restart();
  const Disposable amended = Hooks().Amend<DefenseWarBattleStartReq>([&](DefenseWarBattleStartRes& res) {
    const bool isWin = ending.result == BattleResult::WIN;
    res.battle_start->battle_result = ending.result;
    res.is_all_dead = ending.isAllDead;
    res.defense_war_change_list = {Share(DefenseWarChangeBaseProto{
        .battle_change = Share(DefenseWarChangeBattleProto{
            .step = isWin ? 3 : 2, .lose_count = isWin ? 2 : 3, .complete_grp_id = isWin ? kGroup : 0})})};
  });
  OpenMap();
  Tap("OnClickSpot(1)");
  Wait("MidBoss");
  Tap("Fight");
  Wait("Com_PartySetting_Enemy");
  Tap("OnBtnAutoSetting");
  Tap("Confirm");
  Wait("Menu_Top/Title");  // the last stage is a boss's
  Wait("Com_BattleResult", kLongestFight);
  Tap("OnBtnOk");
  WaitForText("Defence Map");
  if (ending.message) {
    WaitForText(ending.message);
    EXPECT_EQ(War().Grp_id, 0);
  } else {
    EXPECT_EQ(War().Complete_grp_id, kGroup);
    // The next group comes out of the mist, and may be chosen at once.
    WaitUntil([&] { return !Visible("Block"); }, "the map to answer");
    Tap("OnClickSpot(2)");
    Wait("Defense_PartySetting");
  }
}

INSTANTIATE_TEST_SUITE_P(, DefenseWarEnding,
                         testing::Values(Ending{"AllDead", BattleResult::LOSE, true, "Everyone in the set is worn out"},
                                         Ending{"NoRetries", BattleResult::LOSE, false, "No retries are left"},
                                         Ending{"LastStageWon", BattleResult::WIN, false, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kest::test
