#include "protocol/battle_guild/arena.h"

#include <cmath>

#include "battle/modes/pvp_battle.h"
#include "content/arena/pvp_party_setting.h"
#include "core/time/time.h"
#include "data/characters/party_data.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "home/rank/rank_item.h"
#include "protocol/battle_guild/deck.h"
#include "protocol/core/item.h"
#include "server/handlers/arena_state.h"
#include "server/server_rules/neighbours.h"
#include "support/game_test.h"
#include "tables/client/table_manager.h"

namespace kest::test {
namespace {

constexpr int kTicketItem = 13;

class Arena : public GameTest {
 protected:
  void SetUp() override { Login(); }

  void OpenArena() {
    Tap("OnBtnQuest");
    Tap("Pvp/Open");
    Wait("OnBtnBattleStart");
  }

  // She has been in the arena before, and a period has turned since: the neighbour below has tried her party.
  void OpenArenaAfterAPeriod() {
    Server().game.Edit([](server::Call& call) { call.State<server::ArenaState>().period = -1; });
    OpenArena();
  }

  static int Tickets() { return Data().User->PvpTicket.Value(); }
  static Handle<KeUIPvpBattle> Battle() { return Ui().FindByClass<KeUIPvpBattle>(); }

  // Skips to the result, and closes it.
  void FinishBattle() {
    WaitUntil([] { return Battle() && Battle()->m_BattleManager->CurrentState() == EBattleState::InBattle; },
              "the fight");
    Tap("OnBtnPvpBattleSkip");
    Wait("Pvp_Result");
  }
};

TEST_F(Arena, AnAttackSpendsATicketAndABetterRankIsAnnounced) {
  OpenArena();
  const int tickets = Tickets();
  // Whatever the fight gives, this one is won from rank 14 to 3.
  const Disposable won = Hooks().Amend<PvpBattleStartReq>([](PvpBattleStartRes& res) {
    res.battle_start_proto->battle_result = BattleResult::WIN;
    *res.pvp_result_proto = {.battle_result = BattleResult::WIN, .old_rank = 14, .new_rank = 3};
  });
  const int infos = Hooks().Count(PvpInfoReq::kName);

  Tap("OnBtnBattleStart");
  Wait("PvpBattle_PartySetting");
  Tap("OnBtnApplyPartySetting");
  FinishBattle();
  EXPECT_EQ(Tickets(), tickets - 1);
  EXPECT_EQ(Hooks().Count(PartyUpdateReq::kName), 0) << "the stored party needed no saving";
  EXPECT_FALSE(Ui().FindByClass<KeUIPvpBattlePartySetting>());

  Wait("Pvp_Rank_Effect");
  EXPECT_TRUE(Visible("RankIcons"));
  WaitForText("Lv. ");
  Tap("Pvp_Rank_Effect/Ok");
  Tap("OnBtnOk");
  WaitUntil([] { return !Battle(); }, "the battle's end");
  EXPECT_GT(Hooks().Count(PvpInfoReq::kName), infos) << "the opponents are asked for again";
  Wait("OnBtnBattleStart");
}

TEST_F(Arena, APartyThatCouldNotBeSavedStartsNoBattle) {
  OpenArena();
  const int tickets = Tickets();
  Tap("OnBtnBattleStart");
  Wait("PvpBattle_PartySetting");
  // Taking the strongest out leaves a slot empty, which is asked about.
  Tap("Listed1");
  const Disposable refused = Hooks().Fail<PartyUpdateReq>(KTResult::BadParameter);
  Tap("OnBtnApplyPartySetting");
  Tap("OnBtnOK");
  WaitUntil([&] { return Hooks().Count(PartyUpdateReq::kName) == 1; }, "the save");
  Linger(2);
  EXPECT_EQ(Hooks().Count(PvpBattleStartReq::kName), 0);
  EXPECT_EQ(Tickets(), tickets);
  EXPECT_TRUE(Ui().FindByClass<KeUIPvpBattlePartySetting>());
  EXPECT_FALSE(Battle());
}

// Her first visit finds no battle yet, and the records say so rather than show a blank page.
TEST_F(Arena, TheRecordsOfAFirstVisitSayThereAreNoneYet) {
  OpenArena();
  Tap("OnBtnPvpRecord");
  WaitForText("No battles yet.");
  EXPECT_FALSE(Visible("Replay"));
}

// A neighbour who beat the player's party can be fought again from the records, and any record replays for free.
TEST_F(Arena, ARecordReplaysAndALostDefenceIsAvenged) {
  OpenArenaAfterAPeriod();
  Server().game.Edit([](server::Call& call) {
    auto& arena = call.State<server::ArenaState>();
    const auto rival = server::FindNeighbour(call, arena.ladder[2]);
    arena.records.insert(arena.records.begin(),
                         Share(PvpBattleRecordProto{.record_idx = ++arena.last_record_idx,
                                                    .start_time = call.now - server::kSecondsPerHour,
                                                    .attack_user_idx = rival->user_idx,
                                                    .defense_user_idx = call.user.user_idx,
                                                    .attack_rank = 3,
                                                    .defense_rank = 7,
                                                    .battle_result = BattleResult::WIN,
                                                    .target_user_name = rival->user_name,
                                                    .target_user_portrait_id = rival->portrait_id,
                                                    .target_user_lv = rival->lv}));
    arena.replays.insert(arena.replays.begin(), arena.replays[0]);
  });
  const int tickets = Tickets();
  Tap("OnBtnPvpRecord");
  Wait("Replay");
  WaitForText("Defence lost");
  EXPECT_FALSE(Visible("m_goNoRecord"));

  // The newest record is drawn first, so the topmost replay is an older one.
  Tap("Replay");
  FinishBattle();
  EXPECT_TRUE(Battle()->isReplay());
  EXPECT_EQ(Tickets(), tickets);
  Tap("OnBtnOk");
  WaitUntil([] { return !Battle(); }, "the replay's end");

  Tap("Revenge");
  Tap("OnBtnOK");
  FinishBattle();
  EXPECT_FALSE(Battle()->isReplay());
  EXPECT_EQ(Tickets(), tickets - 1);
  const auto sent = Hooks().Last<PvpBattleStartReq>();
  EXPECT_EQ(sent->rank, 0);
  EXPECT_EQ(sent->target_rank, 0);
}

TEST_F(Arena, AReplayTooOldToKeepIsNotAskedFor) {
  OpenArenaAfterAPeriod();
  // Six whole days is the first age not kept, but the client knows the server's clock only to within its login's round
  // trip and a second, so the records are aged by an hour more.
  Server().game.Edit([](server::Call& call) {
    for (const auto& record : call.State<server::ArenaState>().records) {
      record->start_time = call.now - 6 * server::kSecondsPerDay - server::kSecondsPerHour;
    }
  });
  Tap("OnBtnPvpRecord");
  Tap("Replay");
  WaitForText("This replay is no longer kept.");
  EXPECT_EQ(Hooks().Count(PvpBattleReplayReq::kName), 0);
}

// A period has ended since the last visit, so its reward is due.
TEST_F(Arena, ThePeriodRewardIsCollectedOnceAndTicketItemsRefillTickets) {
  Server().game.Edit([](server::Call& call) {
    call.State<server::ArenaState>().period = -1;
    FindOrAdd(call.account.materials, &MaterialProto::material_id, kTicketItem)->count = 3;
  });
  Restart();
  OpenArena();
  Tap("Collect");
  Wait("PopUp_Com_GetReward");
  EXPECT_EQ(Hooks().Count(PvpRewardCollectReq::kName), 1);
  Tap("PopUp_Com_GetReward/Ok");
  Tap("Collect");
  Linger(1);
  EXPECT_EQ(Hooks().Count(PvpRewardCollectReq::kName), 1) << "the button is off once collected";

  const int tickets = Tickets();
  Tap("AddTicket");
  Tap("Plus");
  Tap("OnBtnUse");
  WaitUntil([&] { return Tickets() == tickets + 2; }, "the refill");
}

// The period turns while she looks at the arena: its reward is offered there and then, not at the next opening.
TEST_F(Arena, APeriodThatTurnsOnTheOpenArenaOffersItsRewardAtOnce) {
  OpenArena();
  WaitForAnswers();
  EXPECT_FALSE(Visible("Collect")) << "her first period pays nothing";
  const int asked = Hooks().Count(PvpInfoReq::kName);
  const double period = KeTableManager::Instance().GameConstant()->PvpPeriodTurnMinute * 60.0;
  const double elapsed = (KeTime::NowOnBaseTimeZone() - Data().PvpBaseAt).TotalSeconds();
  PassTime(period - std::fmod(elapsed, period) + 2);
  WaitUntil([&] { return Hooks().Count(PvpInfoReq::kName) > asked; }, "the new period's standings");
  Tap("Collect");
  Wait("PopUp_Com_GetReward");
}

TEST_F(Arena, TheRankingListsEveryoneAndTheRewardsListEveryBand) {
  OpenArena();
  Tap("OnBtnTabRanking");
  WaitUntil([&] { return Hooks().Count(PvpRankingListReq::kName) == 1; }, "the ranking");
  WaitForText("Lv. ");
  Tap("OnBtnPvpRangkingRwd");

  WaitForText("101~999999");
}

// Her row is framed above the list and again at her place in it, as her guild's rows are in the guild ranking.
TEST_F(Arena, HerRankingRowIsFramedAboveTheListAndAtHerPlaceInIt) {
  OpenArena();
  // Second, so that her place is among the rows drawn.
  Server().game.Edit([](server::Call& call) {
    auto& ladder = call.State<server::ArenaState>().ladder;
    if (const auto own = std::ranges::find(ladder, call.user.user_idx); own != ladder.end()) {
      std::iter_swap(own, ladder.begin() + 1);
    }
  });
  Tap("OnBtnTabRanking");
  Wait("m_scvRank/m_txBattlePoint");
  WaitForRows();
  const auto isFramed = [](const Handle<KeUISRankItem>& row) { return row->GetNode()->Find("m_goMine")->IsActive(); };
  const auto rankOf = [](const Handle<KeUISRankItem>& row) {
    return row->GetNode()->Find("Rank/m_txRank")->Get<Text>()->GetText();
  };
  const auto pinned = Wait("m_MyRankItem")->Get<KeUISRankItem>();
  EXPECT_TRUE(isFramed(pinned));
  EXPECT_EQ(rankOf(pinned), "2");
  const auto rows = Wait("m_scvRank")->GetAllInChildren<KeUISRankItem>();
  EXPECT_GE(rows.Count(), 3);
  const auto framed = rows.Where(isFramed);
  ASSERT_EQ(framed.Count(), 1);
  EXPECT_EQ(rankOf(framed[0]), "2");
}

}  // namespace
}  // namespace kest::test
