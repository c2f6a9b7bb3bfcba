// Which goods a refreshing shop may draw for a player, read alike by the server that draws them and the client that
// tells her what a renewal can bring.
#pragma once

#include "tables/catalogue/kinds.h"
#include "tables/fwd.h"

namespace kest {

class KeTableSet;

bool IsRefreshGoodsOffered(const KeTableShopRefreshResourceData& row, int level, int vipLevel);

// True when the goods offered at her level fill no more than the shop's slots: a renewal then draws the same goods
// again, restocked and with new discounts.
bool DoesRenewalRedrawTheSame(const KeTableSet& tables, EShopRefreshType shop, EShopType tab, int level, int vipLevel);

}  // namespace kest
