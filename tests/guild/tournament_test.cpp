#include <algorithm>

#include "core/utils/number_extensions.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "engine/text/date_time.h"
#include "engine/text/format.h"
#include "guild/tournament/guild_battle32_prev_result.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_war.h"
#include "server/handlers/guild_war_state.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest {
namespace {

using server::Call;

constexpr int kTextEntriesOpen = 2002870;
constexpr int kTextRound16 = 2000926;
constexpr int kTextSaved = 2000936;
constexpr int kTextFinal = 2000929;
constexpr int kTextNotLoaded = 2000937;
constexpr int kTextSomethingWentWrong = 2100001;
constexpr int kTextRunnerUp = 2002662;
// The row of the tournament's rewards for its winner.
constexpr int kChampionRow = 6;
// A Monday, when a week's tournament takes its entries; its rounds follow every half day from Tuesday on.
const double kMonday = DateTime(2027, 3, 8, 6).ToUnixSeconds();
constexpr double kHour = 3600;

class Tournament : public test::GameTest {
 protected:
  Tournament() {
    Clock::SetUtcSeconds(kMonday);
    Login();
  }

  void OpenTournament() {
    Tap("OnBtnAcademy");
    Wait("Guild_Main");
    Tap("OnBtnGuildBattle");
    Wait("GuildBattle32_Main");
  }
  // Wednesday morning: the rounds of 32 and of 16 have been fought, the group finals not yet.
  void GoToWednesday() {
    Clock::SetUtcSeconds(kMonday + 48 * kHour);
    Restart();
  }
  List<std::int64_t> EntryOrder() {
    return Server().game.Read([](Call& call) { return call.State<server::GuildWarState>().entry_order; });
  }
};

TEST_F(Tournament, TheBracketIsDrawnAndAdvancesWithTheClock) {
  OpenTournament();
  WaitForText(GetString(kTextEntriesOpen));
  Wait("m_goReadyState");
  // The entries so far are drawn into the first round, none of it fought, and the bracket waits for them to close.
  WaitUntil([] { return Data().m_GuildWarInfos.Count() == 16; }, "the first round as drawn so far");
  for (const auto& match : Data().m_GuildWarInfos) EXPECT_EQ(match->match_result, BattleResult::BATTLE_RESULT_NONE);
  EXPECT_FALSE(Visible("m_goMySlot"));

  // The countdown to the round of 32 runs out while she watches; the window asks again by itself.
  Clock::SetUtcSeconds(kMonday + 31 * kHour);
  WaitForText(GetString(kTextRound16));
  WaitUntil([] { return Data().m_GuildWarInfos.Count() == 16 + 8; }, "both rounds listed");
  EXPECT_EQ(Data().GuildWar->CurrentRoundType.Value(), GuildWarRoundType::Round16);
  EXPECT_FALSE(Visible("m_goReadyState"));
  // Her group is shown first, her guild marked in it.
  Wait("m_goMySlot");
}

TEST_F(Tournament, StaffSortTheEntryOrderAndSaveIt) {
  OpenTournament();
  Tap("EntryOrder");
  Wait("GuildBattle32_MemberSetting");
  Wait("BtnConfirm_Dis");
  // Highest first, then nothing as it turns off, then lowest first: she is the strongest, so last.
  for (int i = 0; i < 3; ++i) Tap("SortBp");
  Tap("BtnConfirm");
  WaitForText(GetString(kTextSaved));
  Wait("BtnConfirm_Dis");
  const auto order = EntryOrder();
  ASSERT_EQ(order.Count(), Data().Guild->MemberCount.Value());
  EXPECT_EQ(order.back(), Data().User->UserIdx);

  // Everyone else sees the order, and nothing to change it with.
  Server().game.Edit([](Call& call) { call.account.guild_member->member_grade = GuildGradeType::GUILD_GRADE_NORMAL; });
  Restart();
  OpenTournament();
  Tap("EntryOrder");
  Wait("TextDis");
  EXPECT_FALSE(Visible("Btn_ChangeOrder"));
  EXPECT_FALSE(Visible("SortBp"));
}

// A success without a body is a fault of the server: the bracket is not drawn from defaults, whose next round would be
// long past and asked about again.
TEST_F(Tournament, AnAnswerWithoutABodyIsAFailureAskedOnce) {
  test::ExpectError("The answer to GuildWarInfoReq cannot be read");
  const Disposable empty = Hooks().Add(GuildWarInfoReq::kName, [](const auto&) { return server::Answer{}; });
  OpenTournament();
  WaitForText(GetString(kTextSomethingWentWrong, static_cast<int>(KTResult::KTR_INVALID_PACKET_DATA)));
  WaitForText(GetString(kTextNotLoaded));
  Tap("OnBtnOk");
  Back();
  WaitUntil([this] { return !Visible("GuildBattle32_Main") && !KTApiServer::Instance().WaitInfo.ShouldBlockInput(); },
            "the guild's hall");
  EXPECT_EQ(Hooks().Count<GuildWarInfoReq>(), 1);
}

TEST_F(Tournament, MatchesOpenTheirBattlesReplaysAndMembers) {
  GoToWednesday();
  OpenTournament();
  Tap("Records");
  Wait("GuildBattle32_Popup_Replay");
  Tap("OnBtnShowDetail");
  Wait("GuildBattle32_Replay");
  Tap("Watch");
  Wait("GuildBattle32_Battle_Main");
  // The exit leaves at once, without a result.
  Tap("OnBtnExit");
  Wait("GuildBattle32_Replay");
  Tap("Watch");
  // The replay plays the whole fight.
  Wait("m_goResult", kLongestFight);
  // Played to its end, the replay is left by its OK.
  Tap("m_goResult/Ok");
  Wait("GuildBattle32_Replay");

  // A match still to be fought shows the members that either guild sends.
  Back();
  Wait("GuildBattle32_Popup_Replay");
  Tap("OnBtnShowGuildInfo");
  Wait("GuildBattle32_Defense_List_Main");
  Tap("OnBtnInfo");
  Wait("Popup_BattleUserInfo");
}

// The replay's panel crowns the side that won, and neither when the fight ran out of turns.
TEST_F(Tournament, AReplayCrownsItsWinnerAndNeitherSideWhenTheTurnsRanOut) {
  struct Case {
    BattleResult result;
    bool attacker;
    bool defender;
  };
  GoToWednesday();
  OpenTournament();
  Tap("Records");
  Tap("OnBtnShowDetail");
  for (const Case& c : {Case{BattleResult::WIN, true, false}, Case{BattleResult::LOSE, false, true},
                        Case{BattleResult::TURN_OVER_LOSE, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.result));
    const Disposable amended =
        Hooks().Amend<GuildWarReplayReq>([&](GuildWarReplayRes& res) { res.battle_info->battle_result = c.result; });
    Tap("Watch");
    Wait("m_goResult", kLongestFight);
    EXPECT_EQ(Visible("m_goResult/m_goAttackWin") != nullptr, c.attacker);
    EXPECT_EQ(Visible("m_goResult/m_goTargetWin") != nullptr, c.defender);
    Tap("m_goResult/Ok");
    Wait("GuildBattle32_Replay");
  }
}

// On the entry day too the last tournament is there to look back on.
TEST_F(Tournament, TheLastTournamentShowsWhileTheEntriesAreOpen) {
  OpenTournament();
  WaitUntil([] { return !Data().m_GuildWarInfos.empty(); }, "this week's draw");
  Tap("Previous");
  Wait("GuildBattle32_PrevResult");
  WaitForText(GetString(kTextFinal));
  EXPECT_EQ(Ui().FindByClass<KeUIGuildBattle32PrevResult>()->Matches().Count(), 31);
}

TEST_F(Tournament, TheLastTournamentItsRewardsAndThePlacementPay) {
  GoToWednesday();
  OpenTournament();
  WaitUntil([] { return !Data().m_GuildWarInfos.empty(); }, "this week's matches");
  const std::int64_t firstMatch = Data().m_GuildWarInfos.front()->match_idx;
  Tap("Previous");
  Wait("GuildBattle32_PrevResult");
  WaitForText(GetString(kTextFinal));
  // The window shows last week's matches; the player's data keeps this week's.
  EXPECT_EQ(Ui().FindByClass<KeUIGuildBattle32PrevResult>()->Matches().Count(), 31);
  EXPECT_EQ(Data().m_GuildWarInfos.front()->match_idx, firstMatch);
  Back();

  // Each placement says how much it gives: the champion's medals and guild experience among them.
  Tap("RankRewards");
  WaitForText(GetString(kTextRunnerUp));
  const auto& tables = KeTableManager::Instance();
  const auto champion = tables.GuildWar()[kChampionRow];
  const auto medals = tables.RewardElement()[tables.RewardFix()[champion->Reward]->Rwd[0]];
  WaitForText(ToNumberString(champion->RwdGuildExp));
  WaitForText(ToNumberString(medals->ValMax));
  // The ranking's ranges: one of a single rank is that rank.
  for (const auto& band : tables.GuildWarRankReward()) {
    WaitForText(band->RankMin == band->RankMax ? std::to_string(band->RankMin)
                                               : Format("{0}~{1}", band->RankMin, band->RankMax));
  }
  EXPECT_THAT(Texts(), testing::Not(testing::Contains("1~1")));
  Back();

  // Last week's placement pays once: the popup shows what it gave, the guild's experience beside the rest, and the
  // button goes.
  const int guildExp = Data().Guild->Exp.Value();
  const int guildLv = Data().Guild->Lv.Value();
  Tap("OnBtnMyRankReward");
  const Handle<Node> guildGain = Wait("PopUp_Com_GetReward/Icon_Item_Guild_Exp");
  ASSERT_EQ(Data().Guild->Lv.Value(), guildLv) << "the guild was to stay at its level";
  const std::string gained = ToNumberString(Data().Guild->Exp.Value() - guildExp);
  EXPECT_GT(Data().Guild->Exp.Value(), guildExp);
  const auto counts = guildGain->GetAllInChildren<Text>();
  EXPECT_TRUE(std::ranges::any_of(counts, [&](const auto& text) { return text->GetText() == gained; })) << gained;
  Tap("PopUp_Com_GetReward/Ok");
  WaitUntil([this] { return !Visible("m_goBtnReward"); }, "the reward button gone");
  EXPECT_EQ(Server().game.Read([](Call& call) { return call.State<server::GuildWarState>().rewarded_turn; }),
            Data().GuildWar->TurnIdx.Value() - 1);
}

}  // namespace
}  // namespace kest
