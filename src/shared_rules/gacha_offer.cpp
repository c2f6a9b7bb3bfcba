/*
 * Brings two sources with different field names into one GachaOffer, so that a caller need not
 * know which kind of gacha it prices. Both overloads copy fields as they stand; they check,
 * default and look up nothing.
 */
#include "shared_rules/gacha_offer.h"

#include "protocol/shop_event/gacha.h"
#include "tables/catalogue/gacha_rows.h"

namespace kest {

// One cost type and one item serve both the single and the multi price; only the amount differs.
// The sale has its own cost type, and its item is fixed at 0.
GachaOffer OfferOf(const KeTableGachaRegularData& row) {
  return {.single = {row.CostType, row.CostVal, row.CostItem},
          .multi = {row.CostType, row.MultiCostVal, row.CostItem},
          .multiCount = row.MultiCnt,
          .multiBonus = row.MultiBonusCnt,
          .ticket = row.CostMaterial,
          .multiTickets = row.MultiCostMatVal,
          .multiTicketCount = row.MultiMatCnt,
          .sale = {{row.SaleCostType, row.SaleCostVal, 0},
                   row.SaleBuyMax,
                   row.SaleBuyCoolTime,
                   row.SaleBuyBonusVipLv,
                   row.SaleBuyBonusCnt}};
}

// Here the item is 0 in all three prices.
GachaOffer OfferOf(const GachaEventDataProto& event) {
  return {.single = {event.cost_type, event.cost_val, 0},
          .multi = {event.cost_type, event.multi_cost_val, 0},
          .multiCount = event.multi_cnt,
          .multiBonus = event.multi_bonus_cnt,
          .ticket = event.cost_material,
          .multiTickets = event.multi_cost_mat_val,
          .multiTicketCount = event.multi_mat_cnt,
          .sale = {{event.sale_cost_type, event.sale_cost_val, 0},
                   event.sale_buy_max,
                   event.sale_buy_cooltime,
                   event.sale_buy_bonus_vip_lv,
                   event.sale_buy_bonus_cnt}};
}

}  // namespace kest
