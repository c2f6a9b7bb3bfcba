#include "character/gacha/gacha_main.h"

#include <iostream>

#include "character/gacha/gacha_reward.h"
#include "character/gacha/gacha_reward_info.h"
#include "character/gacha/get_char.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shop/gacha_data.h"
#include "data/user_data.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/change.h"
#include "protocol/shop_event/gacha.h"
#include "server/rules/holdings.h"
#include "support/game_test.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/item_tables.h"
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
  ASSERT_TRUE(Data().LastPickGachaData);
  EXPECT_EQ(Data().LastPickGachaData->pickType, GachaPickType::SinglePick);
  EXPECT_TRUE(Ui().Get<KeUIGachaReward>());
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
  EXPECT_FALSE(Data().LastPickGachaData);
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

// A pull that brings the pieces of a missing character makes it there and then, and presents it.
TEST_F(GachaMain, APullThatCompletesAMissingCharacterPresentsIt) {
  const auto piece = KeTableManager::Instance().ItemPieceChar().Find(
      [](const auto& row) { return row->MixResult != 0 && !Data().GetCharById(row->MixResult); });
  ASSERT_TRUE(piece);
  const int had = Data().CharPiece->GetCount(piece->Id);
  Server().game.Edit([&](server::Call& call) { server::Grant(call, RwdType::CharPiece, piece->Id, piece->MixCount); });
  GachaRegularPickRes pulled;
  pulled.item_change_list.push_back(Share(ItemChangeBaseProto{
      .char_piece_change = Share(CharPieceChangeProto{piece->Id, piece->MixCount, had + piece->MixCount})}));
  const auto faked = Hooks().Override<GachaRegularPickReq>(pulled);
  Tap("BtnPickOne");
  Tap("Buy");
  Wait("OnClickShare");
  EXPECT_EQ(Hooks().Last<CharSubSummonReq>()->char_id, piece->MixResult);
  EXPECT_TRUE(Data().GetCharById(piece->MixResult));
  Ui().Get<KeUIGacha>()->OnBtnClose();
  Step(1);
  Tap("Ok");
  Step(1);
  EXPECT_FALSE(Ui().Get<KeUIGachaReward>());
}

// A refused summon leaves the pieces as they came, and the window closes as usual.
TEST_F(GachaMain, ARefusedSummonLeavesThePiecesAndAWayOut) {
  const auto piece = KeTableManager::Instance().ItemPieceChar().Find(
      [](const auto& row) { return row->MixResult != 0 && !Data().GetCharById(row->MixResult); });
  ASSERT_TRUE(piece);
  GachaRegularPickRes pulled;
  pulled.item_change_list.push_back(Share(ItemChangeBaseProto{
      .char_piece_change = Share(CharPieceChangeProto{piece->Id, piece->MixCount, piece->MixCount})}));
  const auto faked = Hooks().Override<GachaRegularPickReq>(pulled);
  const auto refused = Hooks().Fail<CharSubSummonReq>(KTResult::BadParameter);
  Tap("BtnPickOne");
  Tap("Buy");
  Step(1);
  Tap("OnBtnOk");
  EXPECT_EQ(Hooks().Count<CharSubSummonReq>(), 1);
  EXPECT_FALSE(Data().GetCharById(piece->MixResult));
  EXPECT_FALSE(Ui().Get<KeUIGacha>());
  Tap("Ok");
  Step(1);
  EXPECT_FALSE(Ui().Get<KeUIGachaReward>());
}

TEST_F(GachaMain, TheRatesOfTheGachaOnScreenOpen) {
  Tap("BtnRewardPreview");
  Wait("OnBtnRewardRatio");
  const auto preview = Ui().Get<KeUIGachaRewardInfo>();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->GachaType, GachaType::GachaRegular);
  EXPECT_EQ(preview->GachaId, Ui().Get<KeUIGachaMain>()->GachaInfos()[0].id);
}

TEST_F(GachaMain, RandomTapsBreakNothingAndLeaveAWayBack) {
  Monkey(300, 7);
  Execute("lobby", std::cout);
}

}  // namespace
}  // namespace kest
