#include "character/gacha/gacha_main.h"

#include "data/data_manager.h"
#include "data/user_data.h"
#include "home/rewards/get_reward.h"
#include "protocol/shop_event/gacha.h"
#include "support/game_test.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/table_manager.h"

namespace kest {
namespace {

class GachaMain : public test::GameTest {
 protected:
  GachaMain() {
    Login();
    Tap("OnBtnGacha");
    Wait("BtnPickOne");
  }
};

TEST_F(GachaMain, ASummonOfOneAndOfTenPaysAndShowsWhatCame) {
  const auto row = KeTableManager::Instance().GachaRegular()[1];
  ASSERT_EQ(Ui().Get<KeUIGachaMain>()->GachaInfos().Count(),
            KeTableManager::Instance().GachaRegular().ToList().Count());
  const auto dia = Data().User->DiaTotal.Value();
  Tap("BtnPickOne");
  Tap("Buy");
  Wait("Ok");
  EXPECT_EQ(Hooks().Last<GachaRegularPickReq>()->pick_type, GachaPickType::SinglePick);
  EXPECT_TRUE(Ui().Get<KeUIGetReward>());
  EXPECT_EQ(Data().User->DiaTotal.Value(), dia - row->CostVal);
  Tap("Ok");

  Tap("BtnPickTen");
  Tap("Buy");
  Wait("Ok");
  EXPECT_EQ(Hooks().Last<GachaRegularPickReq>()->pick_type, GachaPickType::MultiPick);
  EXPECT_EQ(Data().User->DiaTotal.Value(), dia - row->CostVal - row->MultiCostVal);
}

TEST_F(GachaMain, ARefusedSummonLeavesTheWindowUsable) {
  const auto refused = Hooks().Fail("GachaRegularPickReq", KTResult::NeedDia);
  Tap("BtnPickOne");
  Tap("Buy");
  Step(1);
  Tap("OnBtnOk");
  EXPECT_TRUE(Ui().Get<KeUIGachaMain>()->GetNode()->IsActiveInHierarchy());
  Tap("BtnPickOne");
  Tap("Buy");
  Step(1);
  EXPECT_EQ(Hooks().Count<GachaRegularPickReq>(), 2);
}

TEST_F(GachaMain, TicketsPayForOnePullOrForAWholeMultiPull) {
  const auto row = KeTableManager::Instance().GachaRegular()[1];
  const auto tickets = Data().GetOwnAsset(CostType::Material, row->CostMaterial);
  ASSERT_GE(tickets, row->CostMatVal);
  Tap("BtnPickTicket");
  Tap("Buy");
  Wait("Ok");
  const auto expected = tickets >= row->MultiCostMatVal ? GachaPickType::TicketMultiPick : GachaPickType::TicketPick;
  EXPECT_EQ(Hooks().Last<GachaRegularPickReq>()->pick_type, expected);
  EXPECT_LT(Data().GetOwnAsset(CostType::Material, row->CostMaterial), tickets);
}

}  // namespace
}  // namespace kest
