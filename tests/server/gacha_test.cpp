/*
 * Pulls from the regular, one-time, free, event and equipment gachas and checks what each charges,
 * pays and refuses. SetDia and SetTickets fix the balance beforehand, often to the exact price, so
 * that what is left over shows what was charged. Dia reads the balance through a new login, as the
 * client would see it. Prices, limits and cool times come from the tables or the server's event
 * list, so the tests follow their content.
 */
#include "protocol/shop_event/gacha.h"
#include "engine/async/clock.h"
#include "protocol/core/login.h"
#include "support/server_test.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"

namespace kest::test {
namespace {

using server::Call;

constexpr int kRegular = 1;

class ServerGacha : public ServerTest {
 protected:
  void SetUp() override { LogInDemo(); }
  // Paid diamonds are set to 0, so the free ones that Dia reads are the whole balance.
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

// Counts entries in the change list, not the amounts in them; the price is an entry too.
int Gains(const List<Ref<ItemChangeBaseProto>>& changes) { return changes.Count(); }

TEST_F(ServerGacha, PullsAreChargedAsTheRowSaysAndPayFromItsPools) {
  const auto row = Tables().GachaRegular()[kRegular];
  // Enough for one single and one multiple pull, which must leave exactly 0.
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
  // Without diamonds, the pulls can be paid for by tickets alone.
  SetDia(0);
  SetTickets(row->CostMatVal + row->MultiCostMatVal);
  Ok(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::TicketMultiPick});
  Ok(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::TicketPick});
  EXPECT_EQ(Send(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::TicketPick}).result,
            KTResult::NeedMaterial);
}

// From its VIP level on, a player may buy more of the sale.
TEST_F(ServerGacha, TheSaleIsLimitedPerPeriod) {
  const auto row = Tables().GachaRegular()[kRegular];
  Game().Edit([&](Call& call) { call.user.vip_lv = row->SaleBuyBonusVipLv; });
  const int limit = row->SaleBuyMax + row->SaleBuyBonusCnt;
  // One price more than the limit needs: the pull over the limit is then refused for the count and
  // not for want of diamonds, and the same money pays for the pull after the cool time.
  SetDia(row->SaleCostVal * (limit + 1));
  for (int i = 0; i < limit; ++i) {
    const auto sale = Ok(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::SalePick});
    ASSERT_EQ(sale->change_list.Count(), 1);
    EXPECT_EQ(sale->change_list[0]->sale_change->sale_buy_cnt, i + 1);
  }
  EXPECT_EQ(Send(GachaRegularPickReq{.meta_id = kRegular, .pick_type = GachaPickType::SalePick}).result,
            KTResult::KTR_GACHA_TODAY_MAX_COUNT);
  // Once the cool time has passed, the sale can be bought again.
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

TEST_F(ServerGacha, AOneTimeGachaIsSoldOnceWithItsBonus) {
  const auto row = Tables().GachaOnce().Get(0);
  // Twice the price, so the second request fails because the gacha is sold and not for lack of
  // diamonds. The half still there at the end shows that the refusal charged nothing.
  SetDia(row->MultiCostVal * 2);
  const auto bought = Ok(GachaOncePickReq{.meta_id = row->Id, .pick_type = GachaPickType::MultiPick});
  EXPECT_FALSE(bought->bonus_item_change_list.empty());
  ASSERT_EQ(bought->change_list.Count(), 1);
  EXPECT_GT(bought->change_list[0]->buy_change->buy_at, 0);
  EXPECT_EQ(Send(GachaOncePickReq{.meta_id = row->Id, .pick_type = GachaPickType::MultiPick}).result,
            KTResult::KTR_GACHA_TODAY_MAX_COUNT);
  EXPECT_EQ(Dia(), row->MultiCostVal);
}

TEST_F(ServerGacha, TheFreeGachaWaitsOutItsCoolTime) {
  const auto row = Tables().GachaAd()[1];
  // Waits first, so that an earlier free pull of the account cannot stand in the way.
  PassSeconds(row->CoolTime);
  const auto free = Ok(GachaAdPickReq{.meta_id = row->Id});
  EXPECT_FALSE(free->item_change_list.empty());
  EXPECT_EQ(Send(GachaAdPickReq{.meta_id = row->Id}).result, KTResult::BadTime);
  PassSeconds(row->CoolTime);
  Ok(GachaAdPickReq{.meta_id = row->Id});
}

// Every threshold reached pays its box once; a threshold of 0 has none.
TEST_F(ServerGacha, EventMileagePaysEachBoxOnce) {
  const auto event = Ok(GachaInfoReq{})->event_data_list.at(0);
  // Pays for the three multiple pulls of the loop.
  SetDia(event->multi_cost_val * 3);
  SetTickets(0);
  // The account may already hold mileage, so the sums start from what the login reports.
  int mileage = Relogin()->gacha_event_list.Find([&](const auto& e) { return e->meta_id == event->meta_id; })->mileage;
  int boxes = 0;
  for (int i = 0; i < 3; ++i) {
    const auto pulled = Ok(GachaEventPickReq{.meta_id = event->meta_id, .pick_type = GachaPickType::MultiPick});
    const int after = mileage + event->mileage * event->multi_cnt;
    int reached = 0;
    // Counts the thresholds that this pull crosses. Going from 90 to 110, thresholds of 100 and
    // 110 count, while 90 was reached before and 120 is still ahead. A threshold of 0 is never
    // above the mileage, so it never counts.
    for (const int threshold : event->mileage_condi) reached += threshold > mileage && threshold <= after ? 1 : 0;
    EXPECT_EQ(pulled->mileage_item_change_list.empty(), reached == 0) << "pull " << i;
    boxes += reached;
    mileage = after;
    EXPECT_EQ(pulled->change_list.at(0)->mileage_change->mileage, mileage);
  }
  // Makes sure the pulls crossed at least one threshold; otherwise the loop would have checked
  // empty lists alone.
  EXPECT_GT(boxes, 0);
  EXPECT_EQ(Send(GachaEventPickReq{.meta_id = event->meta_id + 1, .pick_type = GachaPickType::SinglePick}).result,
            KTResult::BadParameter);
}

// The season's content is a file of its own, which no table check reads: what it names must be there.
TEST_F(ServerGacha, TheSeasonsEventGachasRunNowAndNameWhatTheTablesHold) {
  const auto events = Ok(GachaInfoReq{})->event_data_list;
  const int tutorial = Tables().GameConstant()->TutoGachaEventId;
  EXPECT_TRUE(events.Find([&](const auto& event) { return event->meta_id == tutorial; })) << "the tour's summon";
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  for (const auto& event : events) {
    SCOPED_TRACE(event->meta_id);
    EXPECT_EQ(event->cost_material, Tables().GachaRegular()[kRegular]->CostMaterial);
    EXPECT_TRUE(Tables().ItemMat()[event->cost_material]);
    for (const int box : event->mileage_rwd_fix) EXPECT_TRUE(box == 0 || Tables().RewardFix()[box]) << box;
    // The start belongs to the event's time and the end does not.
    EXPECT_TRUE(event->start_at <= now && now < event->end_at);
  }
}

TEST_F(ServerGacha, EquipmentPullsPayTheirRowsPrice) {
  const auto row = Tables().GachaEquip().Get(1);
  SetDia(row->CostVal);
  Ok(GachaEquipPickReq{.meta_id = row->Id, .pick_type = GachaPickType::SinglePick});
  EXPECT_EQ(Dia(), 0);
  // The balance is 0 here, yet the answer is not NeedDia: a kind of pull that this gacha does not
  // offer is refused before its price matters.
  EXPECT_EQ(Send(GachaEquipPickReq{.meta_id = row->Id, .pick_type = GachaPickType::SalePick}).result,
            KTResult::BadParameter);
}

// A summon pays pieces into the bag, so it needs the room for every pull, as a compose or a purchase does; short of
// it, nothing is charged.
TEST_F(ServerGacha, AnEquipmentSummonNeedsRoomInTheBagForEachPull) {
  const auto row = Tables().GachaEquip().Get(1);
  // With more than one pull, the bag filled below still has a free slot, so the test covers too
  // little room and not just a full bag.
  ASSERT_GT(row->MultiCnt, 1);
  // Bonus pieces take slots as well, so they count towards the room needed.
  const int pulls = row->MultiCnt + row->MultiBonusCnt;
  const auto fillBagBut = [&](int free) {
    Game().Edit([&](Call& call) {
      const int slots = call.tables.InvenEquSlot()[call.user.equip_slot_id]->Slot;
      // Adds pieces until just the given number of slots is free: with 100 slots and 10 to leave,
      // it stops at 90. A bag that is already fuller is left as it is.
      for (int i = call.EquipsInBag(); i < slots - free; ++i) {
        // The filler pieces share the equip_id of a piece she has, but each needs an index of its
        // own, by which pieces are looked up and removed.
        call.AddEquip(Share(EquipProto{.equip_id = call.ReadEquips().front()->equip_id, .equip_idx = call.NewIdx()}));
      }
    });
  };
  fillBagBut(pulls - 1);
  SetDia(row->MultiCostVal);
  EXPECT_EQ(Send(GachaEquipPickReq{.meta_id = row->Id, .pick_type = GachaPickType::MultiPick}).result,
            KTResult::NeedEquipInvenSlot);
  EXPECT_EQ(Dia(), row->MultiCostVal);
  // One piece less gives exactly the room needed, so the same request now succeeds.
  Game().Edit([](Call& call) { call.RemoveEquip(call.ReadEquips().back()->equip_idx); });
  Ok(GachaEquipPickReq{.meta_id = row->Id, .pick_type = GachaPickType::MultiPick});
  EXPECT_EQ(Dia(), 0);
  // The bag ends exactly full, which shows that each pull and each bonus took one slot.
  EXPECT_EQ(Game().Read([](Call& call) { return call.EquipsInBag(); }),
            Tables().InvenEquSlot()[Relogin()->user_info->equip_slot_id]->Slot);
}

}  // namespace
}  // namespace kest::test
