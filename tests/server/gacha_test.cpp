#include "protocol/shop_event/gacha.h"
#include "protocol/core/login.h"
#include "support/server_test.h"
#include "tables/catalogue/gacha_rows.h"

namespace kest::test {
namespace {

using server::Call;

constexpr int kRegular = 1;

class ServerGacha : public ServerTest {
 protected:
  void SetUp() override { LogInDemo(); }
  void SetDia(int count) {
    Game().Edit([&](Call& call) {
      call.user.dia_free = count;
      call.user.dia = 0;
    });
  }
  void SetTickets(int count) {
    const int ticket = Tables().GachaRegular()[kRegular]->CostMaterial;
    Game().Edit(
        [&](Call& call) { FindOrAdd(call.account.materials, &MaterialProto::material_id, ticket)->count = count; });
  }
  int Dia() { return Relogin()->user_info->dia_free; }
};

int Gains(const List<Ref<ItemChangeBaseProto>>& changes) { return changes.Count(); }

TEST_F(ServerGacha, PullsAreChargedAsTheRowSaysAndPayFromItsPools) {
  const auto row = Tables().GachaRegular()[kRegular];
  SetDia(row->CostVal + row->MultiCostVal);
  const auto one = Ok(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::SinglePick});
  EXPECT_GE(Gains(one->item_change_list), 2);  // the price and at least one reward
  EXPECT_TRUE(one->multi_bonus_item_change_list.empty());
  EXPECT_EQ(Dia(), row->MultiCostVal);

  const auto ten = Ok(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::MultiPick});
  EXPECT_GT(Gains(ten->item_change_list), Gains(one->item_change_list));
  EXPECT_EQ(ten->multi_bonus_item_change_list.empty(), row->MultiBonusCnt == 0);
  EXPECT_EQ(Dia(), 0);
  EXPECT_EQ(Send(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::SinglePick}).result,
            KTResult::NeedDia);
}

TEST_F(ServerGacha, TicketsPayForPullsAndAreCountedOut) {
  const auto row = Tables().GachaRegular()[kRegular];
  SetDia(0);
  SetTickets(row->CostMatVal + row->MultiCostMatVal);
  Ok(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::TicketMultiPick});
  Ok(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::TicketPick});
  EXPECT_EQ(Send(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::TicketPick}).result,
            KTResult::NeedMaterial);
}

TEST_F(ServerGacha, TheSaleIsLimitedPerPeriod) {
  const auto row = Tables().GachaRegular()[kRegular];
  SetDia(row->SaleCostVal * (row->SaleBuyMax + 1));
  for (int i = 0; i < row->SaleBuyMax; ++i) {
    const auto sale = Ok(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::SalePick});
    ASSERT_EQ(sale->change_list.Count(), 1);
    EXPECT_EQ(sale->change_list[0]->sale_change->sale_buy_cnt, i + 1);
  }
  EXPECT_EQ(Send(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::SalePick}).result,
            KTResult::KTR_GACHA_TODAY_MAX_COUNT);
  PassSeconds(row->SaleBuyCoolTime);
  Ok(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::SalePick});
}

TEST_F(ServerGacha, BadRequestsChangeNothing) {
  SetDia(100000);
  for (const auto& req : {GachaRegularPickReq{.meta_id = 999, .pick_type = GachaPickType::SinglePick},
                          GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::Unknown}}) {
    EXPECT_EQ(Send(req).result, KTResult::BadParameter);
  }
  EXPECT_EQ(Dia(), 100000);
}

}  // namespace
}  // namespace kest::test
