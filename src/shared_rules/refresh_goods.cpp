/*
 * Filters goods by level and VIP level, and compares their number with the shop's slots.
 */
#include "shared_rules/refresh_goods.h"

#include "tables/catalogue/shop_tables.h"
#include "tables/table_set.h"

namespace kest {

bool IsRefreshGoodsOffered(const KeTableShopRefreshResourceData& row, int level, int vipLevel) {
  // Both level bounds are inclusive; an LvMax of 0 or less means no upper bound.
  return level >= row.LvMin && (row.LvMax <= 0 || level <= row.LvMax) && vipLevel >= row.VipVal;
}

bool DoesRenewalRedrawTheSame(const KeTableSet& tables, EShopRefreshType shop, EShopType tab, int level, int vipLevel) {
  const auto row = tables.ShopRefresh().Find([&](const auto& each) { return each->ShopTab == tab; });
  if (!row) return false;
  int offered = 0;
  for (const auto& goods : tables.ShopRefreshResource()) {
    if (goods->ShopRefresh == shop && IsRefreshGoodsOffered(*goods, level, vipLevel)) ++offered;
  }
  // With 6 slots, 6 goods offered give true and 7 give false.
  return offered <= row->SlotCnt;
}

}  // namespace kest
