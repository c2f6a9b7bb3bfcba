#include "protocol/shop_event/gacha.h"
#include "server/handler.h"
#include "server/rules/holdings.h"
#include "server/rules/rewards.h"
#include "tables/catalogue/gacha_rows.h"

// Summoning: each pull draws once from the gacha's reward pools; the price and the number of pulls come from its row.
namespace kest::server {
namespace {

struct Pulls {
  int count = 0;
  int bonus = 0;
};

Ref<GachaRegularProto> RegularRecord(Call& call, int id) {
  auto& records = call.account.gacha_regular_list;
  for (const auto& record : records) {
    if (record->meta_id == id) return record;
  }
  return records.emplace_back(Share(GachaRegularProto{.meta_id = id}));
}

// A sale pick is limited to so many per period, the period running from the first of them.
Pulls ChargeSale(Call& call, const KeTableGachaRegularData& row) {
  Require(row.SaleCostVal > 0, KTResult::BadParameter);
  const auto record = RegularRecord(call, row.Id);
  if (record->last_sale_buy_at + row.SaleBuyCoolTime <= call.now) record->sale_buy_cnt = 0;
  Require(record->sale_buy_cnt < row.SaleBuyMax, KTResult::KTR_GACHA_TODAY_MAX_COUNT);
  Charge(call, row.SaleCostType, row.SaleCostVal, row.CostItem);
  if (record->sale_buy_cnt == 0) record->last_sale_buy_at = call.now;
  ++record->sale_buy_cnt;
  const bool vipBonus = row.SaleBuyBonusVipLv > 0 && call.user.vip_lv >= row.SaleBuyBonusVipLv;
  return {1, vipBonus ? row.SaleBuyBonusCnt : 0};
}

Pulls ChargeRegular(Call& call, const KeTableGachaRegularData& row, GachaPickType pick) {
  switch (pick) {
    case GachaPickType::TicketPick: Charge(call, CostType::Material, row.CostMatVal, row.CostMaterial); return {1, 0};
    case GachaPickType::TicketMultiPick:
      Require(row.MultiMatCnt > 0, KTResult::BadParameter);
      Charge(call, CostType::Material, row.MultiCostMatVal, row.CostMaterial);
      return {row.MultiMatCnt, 0};
    case GachaPickType::SinglePick: Charge(call, row.CostType, row.CostVal, row.CostItem); return {1, 0};
    case GachaPickType::MultiPick:
      Require(row.MultiCnt > 0, KTResult::BadParameter);
      Charge(call, row.CostType, row.MultiCostVal, row.CostItem);
      return {row.MultiCnt, row.MultiBonusCnt};
    case GachaPickType::SalePick: return ChargeSale(call, row);
    default: Refuse(KTResult::BadParameter);
  }
}

void Pull(Call& call, int groupId, int times) {
  for (int i = 0; i < times; ++i) Grant(call, RollGroup(call, groupId));
}

}  // namespace

// The event gachas come from the season's events; this server runs none.
KEST_HANDLE(GachaInfoReq) { res.event_data_list = {}; }

KEST_HANDLE(GachaRegularPickReq) {
  const auto row = Need(call.tables.GachaRegular()[req.meta_id], KTResult::BadParameter);
  Require(call.user.vip_lv >= row->OpenVipLv, KTResult::BadVipPermit);
  const Pulls pulls = ChargeRegular(call, *row, req.pick_type);
  Pull(call, row->RwdGrp, pulls.count);
  res.item_change_list = call.TakeChanges();
  Pull(call, row->RwdGrp, pulls.bonus);
  res.multi_bonus_item_change_list = call.TakeChanges();
  if (req.pick_type != GachaPickType::SalePick) return;
  const auto record = RegularRecord(call, row->Id);
  res.change_list.push_back(
      Share(GachaRegularChangeBaseProto{.sale_change = Share(GachaRegularChangeSaleProto{
                                            record->meta_id, record->sale_buy_cnt, record->last_sale_buy_at})}));
}

}  // namespace kest::server
