/*
 * Walks the ranking by taps and checks both the requests that Hooks() recorded and what the screen
 * shows. The fixture logs in as it is built, so a test body starts in the lobby and opens the list
 * itself. From there the path runs through another player's portrait to the profile, the party and
 * the character details, then back by closing windows.
 */
#include "protocol/character_item/job.h"

#include "character/collection/detail_view.h"
#include "data/characters/char_data.h"
#include "data/user_data.h"
#include "engine/render/display.h"
#include "engine/render/text.h"
#include "protocol/core/user.h"
#include "server/server_rules/neighbours.h"
#include "support/game_test.h"
#include "tools/driver/way_back.h"

namespace kest {
namespace {

class Ranking : public test::GameTest {
 protected:
  Ranking() { Login(); }

  // Returns once a portrait stands in the list, so the caller can read or tap a row straight away.
  void OpenRanking() {
    Tap("OnBtnRank");
    Wait("scv/Com_Icon_User");
  }
  std::string MyRowText(std::string_view field) {
    return Wait(std::string("MyRank/") + std::string(field))->Get<Text>()->PlainText();
  }
};

TEST_F(Ranking, LeadsFromTheLobbyToAnotherPlayersCharacterAndBack) {
  OpenRanking();
  EXPECT_EQ(Hooks().Last<JobRankingInfoReq>()->job_ranking_type, JobRankingType::JRT_ALL);
  EXPECT_EQ(MyRowText("m_txName"), Data().User->Name.Value());
  EXPECT_NE(MyRowText("m_txRank"), "0");

  // Another job's list comes at a tap; the tab already shown asks for nothing.
  Tap("OnBtnTab(JRT_ARCHER)");
  // Two is the request made on opening plus this one. The check mark is awaited as well, so that
  // the next tap falls on a tab already shown.
  WaitUntil([&] { return Hooks().Count<JobRankingInfoReq>() == 2 && Visible("JRT_ARCHER/Check"); });
  EXPECT_EQ(Hooks().Last<JobRankingInfoReq>()->job_ranking_type, JobRankingType::JRT_ARCHER);
  Tap("OnBtnTab(JRT_ARCHER)");
  // A request that must not come cannot be waited for, so the test gives it a second to appear
  // before counting.
  Linger(1);
  EXPECT_EQ(Hooks().Count<JobRankingInfoReq>(), 2);

  Tap("scv/Com_Icon_User");
  Tap("OnBtnDetailView");
  // The id comes from the request itself, so the test does not depend on who leads the list.
  const std::int64_t someone = Hooks().Last<UserProfileInfoReq>()->user_idx;
  EXPECT_NE(someone, Data().User->UserIdx);
  WaitUntil([&] { return Hooks().Count<JobRankingPartyDetailReq>() == 1; });
  EXPECT_EQ(Hooks().Last<JobRankingPartyDetailReq>()->user_idx, someone);

  Tap("OnBtnDetail");
  Wait("UIChar");
  const auto view = Ui().FindByClass<KeUICharacterDetailViewMain>();
  ASSERT_TRUE(view && view->ShownChar());
  const auto party = Server().game.Read([&](server::Call& call) { return server::NeedNeighbour(call, someone).party; });
  const int shown = view->ShownChar()->CharId;
  EXPECT_TRUE(party.Find([&](const auto& member) { return member->char_id == shown; }));
  // A party carries no education total of its own.
  EXPECT_EQ(view->eduTotal, 0);

  Tap("OnBtnClose");
  Tap("OnBtnClose");
  WaitUntil([] { return IsInLobby(); }, "the lobby");
}

// Another player's party opens under the control that asked for it, but wholly on the screen, from every list.
TEST_F(Ranking, AnotherPlayersPartyStaysOnTheScreen) {
  struct Case {
    const char* opener;
    std::vector<const char*> taps;
  };
  const Case cases[] = {
      {"the ranking", {"OnBtnRank", "scv/Com_Icon_User"}},
      {"the arena's ranking", {"OnBtnQuest", "Pvp/Open", "m_tgRank", "Com_Icon_User"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.opener);
    for (const char* tap : each.taps) Tap(tap);
    Tap("OnBtnDetailView");
    const Rect panel = Wait("PopUp_User_Deck/View")->WorldRect();
    // A rectangle equals its intersection with the canvas only when no part of it lies outside.
    EXPECT_EQ(panel.Intersection(kCanvasRect), panel);
    Tap("PopUp_User_Deck/IconButton");
    Tap("OnBtnClose");
    // The next case starts its taps from the lobby.
    FindWayToLobby(*this);
  }
}

TEST_F(Ranking, OwnPortraitTakesNoTap) {
  OpenRanking();
  Tap("MyRank/Com_Icon_User");
  Linger(1);
  EXPECT_EQ(Hooks().Count<UserProfileInfoReq>(), 0);
}

}  // namespace
}  // namespace kest
