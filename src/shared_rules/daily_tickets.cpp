/*
 * Works out how many tickets of a type a day gives at a VIP level, and how many more a rise in
 * level brings. The second is the difference of two results of the first, so both follow the same
 * table rows.
 */
#include "shared_rules/daily_tickets.h"

#include <algorithm>

#include "engine/base/saturating.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/table_set.h"

namespace kest {

int DailyTickets(const KeTableSet& tables, TokenType type, int vipLv) {
  const auto constants = tables.GameConstant();
  const auto row = vipLv > 0 ? tables.Vip()[vipLv] : nullptr;
  // Level 0 or below, or a level without a row, falls back to a default record.
  const KeTableVipData vip = row ? *row : KeTableVipData{};
  switch (type) {
    case TokenType::Boss: return SaturatingAdd(constants->Boss_BasicChallenge, vip.BossBattleToken);
    case TokenType::Pvp: return constants->PvpResetCount;
    case TokenType::PartyRaid: return constants->PartyRaid_BasicChallenge;
    case TokenType::DayDungeon: return constants->DayDungeonDailyCount;
    case TokenType::FastHunt: return SaturatingAdd(constants->DayFastBattleCount, vip.FastHuntToken);
    case TokenType::GoldBuy: return vip.GoldBuyToken;
    case TokenType::DefenseWar: return constants->DefenseWarDailyCount;
    default: return 0;
  }
}

int TicketsOfVipRise(const KeTableSet& tables, TokenType type, int fromVipLv, int toVipLv) {
  if (toVipLv <= fromVipLv) return 0;
  // With 3 basic Boss tickets, a rise from a level that adds 2 to one that adds 5 gives 8 - 5 = 3.
  // Types that ignore the level give 0, and so does a higher level that grants less.
  return std::max(0, DailyTickets(tables, type, toVipLv) - DailyTickets(tables, type, fromVipLv));
}

}  // namespace kest
