#include "protocol/battle_guild/explore.h"
#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/guild/explore_data.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "engine/audio/audio_source.h"
#include "engine/render/text.h"
#include "guild/explore/explore_main.h"
#include "guild/explore/explore_play.h"
#include "guild/explore/explore_rank.h"
#include "server/handlers/explore_state.h"
#include "support/game_test.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

using server::Call;

class GuildExplore : public test::GameTest {
 protected:
  GuildExplore() {
    Login();
    Server().game.Edit([](Call& call) { call.account.guild->guild_point = 5000; });
    Restart();
  }

  void OpenLobby() {
    Tap("OnBtnAcademy");
    Wait("Guild_Main");
    Tap("OnBtnGuildExplore");
    Wait("Explore_Main");
  }
};

TEST_F(GuildExplore, StaffSetOutTheGuildReachesTheGoalAndTheSharesAreShown) {
  OpenLobby();
  const auto row = KeTableManager::Instance().Explore()[1];
  Tap("OnBtnOpenPicnic");
  Tap("OnBtnOpen");
  WaitForText("for 100 guild points");
  Tap("Com_Msg_YesNo/Ok");
  WaitUntil([] { return Data().Explore->Ing != nullptr; }, "the running picnic");
  EXPECT_EQ(Data().Guild->Point.Value(), 5000 - row->CostGuildPoint);

  // She plays at once; a mate's play on the server's clock reaches her window too.
  Wait("Explore_Play");
  Tap("OnBtnPlay");
  WaitUntil([] { return Data().Explore->Ing->Score.Value() > 0; }, "her score");
  Wait("m_goCool");
  WaitUntil(
      [] {
        const auto talk = KeSoundManager::GetAudioSrc(ESoundType::TALK);
        return talk && talk->GetClip() && talk->GetClip()->name.starts_with("Explore_");
      },
      "her cheer");
  const int afterHers = Data().Explore->Ing->Score.Value();
  Server().game.Edit([](Call& call) { call.State<server::ExploreState>().next_mate_play_at = call.now; });
  Server().game.Tick();
  WaitUntil([&] { return Data().Explore->Ing->Score.Value() > afterHers; }, "a mate's play");
  // The gauge counts up to the new total.
  WaitForText(ToNumberString(Data().Explore->Ing->Score.Value()) + "/" + ToNumberString(row->Score));
  Tap("OnBtnClose");
  Wait("OnBtnView");

  // Her mates reach the goal while the time runs out; staff then finish it and everyone's part is listed.
  Server().game.Edit([&](Call& call) {
    auto& state = call.State<server::ExploreState>();
    state.ing->total_score = row->Score;
    state.ing->end_at = call.now - 1;
    state.members.clear();
    state.members.push_back(Share(ExploreMemberProto{.member_idx = call.user.user_idx, .score = row->Score / 4}));
    state.members.push_back(
        Share(ExploreMemberProto{.member_idx = 77, .user_name = "Mate", .score = row->Score * 3 / 4}));
  });
  Ui().Refresh<KeUIExploreMain>();
  Tap("OnBtnFinish");
  WaitUntil([] { return Data().Explore->End != nullptr && !Data().Explore->Ing; }, "the ended picnic");
  Tap("PopUp_Com_GetReward/Ok");
  Tap("OnBtnResult");
  Wait("PopUp_ExploreRank");
  WaitForText("75%");
  WaitForText("25%");
  Tap("OnBtnExpand");
  // Her own quarter of the shared gold.
  WaitForText("5,000");
}

TEST_F(GuildExplore, APlayAfterTheGoalIsReachedIsRefusedWithWhy) {
  OpenLobby();
  const auto row = KeTableManager::Instance().Explore()[1];
  Tap("OnBtnOpenPicnic");
  Tap("OnBtnOpen");
  Tap("Com_Msg_YesNo/Ok");
  Wait("Explore_Play");
  // The picnic's state is asked for again once it opens; an answer read after the edit would carry the new score.
  Edit([&](Call& call) { call.State<server::ExploreState>().ing->total_score = row->Score; });
  Tap("OnBtnPlay");
  WaitForText("already reached the picnic's goal");
  EXPECT_EQ(Data().Explore->Ing->Score.Value(), 0);
}

// Her own row is pinned below the list: with her rank and share when she played, and saying she has none when she did
// not, whatever an earlier look at the results left in it.
TEST_F(GuildExplore, TheResultsPinHerOwnRow) {
  struct Case {
    bool played;
    std::string rank;
    std::string percent;
    std::string matePercent;
  };
  const auto row = KeTableManager::Instance().Explore()[1];
  OpenLobby();
  for (const Case& c : {Case{true, "2", "25%", "75%"}, Case{false, "-", "0%", "100%"}}) {
    SCOPED_TRACE(c.played ? "she played" : "she did not play");
    Edit([&](Call& call) {
      auto& state = call.State<server::ExploreState>();
      state.ing = nullptr;
      state.end = Share(ExploreProto{
          .explore_idx = 9, .meta_id = row->Id, .total_score = row->Score, .end_at = call.now - 1, .closed = true});
      state.end_members.clear();
      state.end_members.push_back(
          Share(ExploreMemberProto{.member_idx = 77, .user_name = "Mate", .score = row->Score * 3 / 4}));
      if (c.played) {
        state.end_members.push_back(
            Share(ExploreMemberProto{.member_idx = call.user.user_idx, .score = row->Score / 4}));
      }
    });
    Ui().Refresh<KeUIExploreMain>();
    Tap("OnBtnResult");
    Wait("PopUp_ExploreRank");
    EXPECT_EQ(Wait("myRank/Name")->Get<Text>()->GetText(), Data().User->Name.Value());
    EXPECT_EQ(Wait("myRank/m_txRank")->Get<Text>()->GetText(), c.rank);
    EXPECT_EQ(Wait("myRank/m_txPercent")->Get<Text>()->GetText(), c.percent);
    EXPECT_EQ(Visible("myRank/m_goRwdEmpty") != nullptr, !c.played);
    // Best first: the mate heads the list.
    const auto rows = Wait("PopUp_ExploreRank")->GetAllInChildren<KeUISExploreRankInfo>();
    ASSERT_EQ(rows.Count(), c.played ? 3 : 2);
    const auto firstTexts = rows[0]->GetNode()->GetAllInChildren<Text>();
    EXPECT_TRUE(std::ranges::any_of(firstTexts, [&](const auto& text) { return text->GetText() == c.matePercent; }));
    Back();
    WaitUntil([&] { return !Visible("PopUp_ExploreRank"); }, "the results closed");
  }
}

TEST_F(GuildExplore, AMemberWhoIsNotStaffWaitsForTheStaff) {
  // In a guild that has never been on a picnic.
  Server().game.Edit([](Call& call) {
    call.account.guild_member->member_grade = GuildGradeType::GUILD_GRADE_NORMAL;
    call.State<server::ExploreState>() = {};
  });
  Restart();
  OpenLobby();
  Wait("m_goDisableFull");
  // Only the staff may open a picnic: the button is not there to tap.
  EXPECT_FALSE(TryTap("OnBtnOpenPicnic"));
}

}  // namespace
}  // namespace kest
