#include "protocol/battle_guild/trial_tower.h"
#include "battle/modes/trial_tower_battle.h"
#include "data/data_manager.h"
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
  WaitUntil([] { return Ui().Get<KeUITrialTowerBattle>() != nullptr; }, "the fight");
  Wait("PopUp_TrialTower_Result", kLongestFight);
  Tap("OnBtnOk");
  WaitUntil([] { return !Ui().Get<KeUITrialTowerBattle>(); }, "the tower");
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
  Tap("Com_Icon_User");
  Wait("PopUp_Friend_Info");
  EXPECT_EQ(Hooks().Count(TrialTowerRankingListReq::kName), 1);
}

}  // namespace
}  // namespace kest::test
