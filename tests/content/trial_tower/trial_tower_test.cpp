#include "protocol/battle_guild/trial_tower.h"
#include <atomic>
#include "battle/modes/trial_tower_battle.h"

#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "support/game_test.h"

namespace kest::test {
namespace {

class TrialTower : public GameTest {
 protected:
  // Nothing climbed yet.
  void SetUp() override {
    LoginWith([](server::Call& call) { call.account.trial_tower_meta_id = 0; });
    Tap("OnBtnQuest");
    Tap("TrialTower/Open");
    WaitForText("Floor 1");
  }
};

TEST_F(TrialTower, AWonFloorPlaysItsClearAndOpensTheNextOne) {
  // Whatever the fight gives, the first floor falls.
  const Disposable won = Hooks().Amend<TrialTowerBattleStartReq>([](TrialTowerBattleStartRes& res) {
    res.battle_start->battle_result = BattleResult::WIN;
    res.meta_id = 1;
  });
  Tap("Challenge");
  Tap("OnBtnTrialTowerEnter");
  WaitUntil([] { return Ui().FindByClass<KeUITrialTowerBattle>() != nullptr; }, "the fight");
  Wait("PopUp_TrialTower_Result", kLongestFight);
  Tap("OnBtnOk");
  WaitUntil([] { return !Ui().FindByClass<KeUITrialTowerBattle>(); }, "the tower");
  EXPECT_EQ(Data().TrialTowerMetaID, 1);

  // The next floor stays fogged until the clear has played and the list has moved up to it.
  EXPECT_FALSE(Visible("Challenge"));
  WaitForText("Cleared");
  Wait("Challenge");
  Tap("Challenge");
  WaitUntil([&] { return Hooks().Count(TrialTowerBattleInfoReq::kName) == 2; }, "the next floor's enemies");
  EXPECT_EQ(Hooks().Last<TrialTowerBattleInfoReq>()->meta_id, 2);
}

TEST_F(TrialTower, ARankedClimbersPartyOpensFromTheRanking) {
  Tap("OnBtnTabRanking");
  Tap("m_scvRank/Com_Icon_User");
  Wait("PopUp_Friend_Info");
  EXPECT_EQ(Hooks().Count(TrialTowerRankingListReq::kName), 1);
}

// Her own row stands above the list with her place in it and the floor she has cleared, and with no place when the list
// leaves her out.
TEST_F(TrialTower, TheRankingPinsHerOwnRow) {
  Edit([](server::Call& call) { call.account.trial_tower_meta_id = 4; });
  Data().SetTrialTowerMetaID(4);
  const std::int64_t self = Data().User->UserIdx;
  const auto text = [this](std::string_view path) { return Wait(path)->Get<Text>()->GetText(); };
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed ? "listed" : "left out");
    std::atomic<int> rank = -1;
    const Disposable amended = Hooks().Amend<TrialTowerRankingListReq>([&](TrialTowerRankingListRes& res) {
      const auto mine = res.ranking_list.IndexWhere([&](const auto& entry) { return entry->user_idx == self; });
      ASSERT_GE(mine, 0);
      if (listed) {
        rank = res.ranking_list[mine]->rank;
      } else {
        res.ranking_list.RemoveAt(mine);
        rank = 0;
      }
    });
    Tap("OnBtnTabRanking");
    WaitUntil([&] { return rank >= 0 && text("m_MyRankItem/m_txRank") == std::to_string(rank); }, "her place");
    EXPECT_EQ(text("m_MyRankItem/m_txName"), Data().User->Name.Value());
    EXPECT_EQ(text("m_MyRankItem/m_txBattlePoint"), "Floor 4");
    amended.Dispose();
    Tap("OnBtnTabTower");
    Wait("Challenge");
  }
}

}  // namespace
}  // namespace kest::test
