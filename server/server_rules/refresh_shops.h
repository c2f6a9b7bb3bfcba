// The one engine behind every shop whose goods the server draws for each player, told apart by refresh id. The three
// requests (info, buy, renew) take any id listed in kRefreshShops and answer the rest with BadMetaId.
//
// To open another such shop (guild, VIP, defense):
//   1. add its line to kRefreshShops: its refresh id, the ShopTab of its ShopRefresh row, and whether the first
//      renewal of a shop day is free;
//   2. give it rows in the tables: ShopRefresh (BaseTimeHour, RefreshTurnMinute, SlotCnt, and CostType with CostItem
//      for a paid renewal), its ShopRefreshCost price ladder, and its goods in ShopRefreshResource.
// Nothing else changes: times, draws, limits, prices and the login's renewal counts follow from those.
#pragma once

#include <cstdint>

#include "protocol/shop_event/shop_refresh.h"
#include "server/call.h"
#include "tables/catalogue/kinds.h"

namespace kest {
struct KeTableShopRefreshData;
}

namespace kest::server {

struct RefreshShopKind {
  EShopRefreshType id;
  EShopType tab;
  bool isFirstRenewalFree;
};

inline constexpr RefreshShopKind kRefreshShops[] = {
    {EShopRefreshType::GENERAL, EShopType::GENERAL, /*isFirstRenewalFree=*/true},
    {EShopRefreshType::PVP, EShopType::PVP, /*isFirstRenewalFree=*/true},
    {EShopRefreshType::GUILD, EShopType::GUILD, /*isFirstRenewalFree=*/true},
    {EShopRefreshType::DEFENSE, EShopType::DEFENSE, /*isFirstRenewalFree=*/true},
    {EShopRefreshType::VIP, EShopType::VIP, /*isFirstRenewalFree=*/false},
};

// The turns of a shop, in Unix seconds on the server's clock and time zone. A shop day starts at BaseTimeHour; the
// goods turn over then and every RefreshTurnMinute after it, and the day's renewals start again from the free one.
struct RefreshTimes {
  std::int64_t dayStart = 0;
  std::int64_t turnStart = 0;
  // The next turn, or the next day's start when that comes first.
  std::int64_t nextTurn = 0;
};
RefreshTimes RefreshTimesAt(const Reading& call, const KeTableShopRefreshData& shop, std::int64_t at);

// The shop's renewal state, brought up to date: goods drawn before the current turn are drawn anew, and a new shop
// day forgets the renewals of the last.
Ref<ShopRefreshProto> OpenRefreshShop(Call& call, int refreshId);
// What it offers now. Call OpenRefreshShop first.
List<Ref<ShopRefreshResourceProto>> RefreshShopGoods(const Reading& call, int refreshId);

// What the renewal after `renewals` of the day costs, in the currency of the shop's ShopRefresh row.
std::int64_t RenewalPrice(const Reading& call, int refreshId, int renewals);
// Charges the next renewal and draws the goods anew.
void RenewRefreshShop(Call& call, int refreshId);
// Charges and grants `count` of the offered goods; gives what has been bought of them since they were drawn.
int BuyFromRefreshShop(Call& call, int refreshId, int resourceId, int count);

}  // namespace kest::server
