/*
 * Runs the shops whose goods are drawn per player, from opening through renewal to purchase. The
 * account keeps each shop's last draw time and renewal count, while the drawn goods of all shops
 * lie in one list in RefreshShopState, told apart by refresh id. Opening, renewing and buying
 * first go through Bring, which redraws goods left from an earlier turn, so prices and limits are
 * judged on current state.
 */
#include "server/server_rules/refresh_shops.h"

#include <algorithm>

#include "engine/text/random.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/refresh_shop_state.h"
#include "server/server_rules/rewards.h"
#include "shared_rules/refresh_goods.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_tables.h"

namespace kest::server {
namespace {

const RefreshShopKind& NeedKind(int refreshId) {
  const auto found = std::ranges::find(kRefreshShops, refreshId, [](const auto& kind) { return int(kind.id); });
  Require(found != std::end(kRefreshShops), KTResult::BadMetaId);
  return *found;
}

Ref<KeTableShopRefreshData> NeedShopRow(const Reading& call, const RefreshShopKind& kind) {
  return Need(call.tables.ShopRefresh().Find([&](const auto& row) { return row->ShopTab == kind.tab; }),
              KTResult::BadMetaData);
}

// Positive, so that a row without one still turns over once a day.
std::int64_t TurnSeconds(const KeTableShopRefreshData& shop) {
  return shop.RefreshTurnMinute > 0 ? shop.RefreshTurnMinute * kSecondsPerMinute : kSecondsPerDay;
}

bool IsOffered(const Reading& call, const KeTableShopRefreshResourceData& row) {
  return IsRefreshGoodsOffered(row, call.user.lv, call.user.vip_lv);
}

// The discount is drawn by the row's Pro, one weight to each discount kind.
int DrawDiscount(const KeTableShopRefreshResourceData& row) {
  const int kind = row.Pro.empty() ? 0 : PickWeighted(row.Pro);
  // A drawn kind that gives no discount on this row is stored as 0. With Pro weights 70 and 30,
  // kind 1 comes up 30 times in 100, yet is kept only if its discount is above zero.
  return RefreshGoodsDiscount(row, kind) > 0 ? kind : 0;
}

// Replaces this shop's goods with a random pick from the rows the player's level and VIP level
// allow. Shuffling and then cutting the list gives each row an equal chance and never picks a row
// twice.
void DrawGoods(Call& call, const RefreshShopKind& kind, const KeTableShopRefreshData& shop) {
  auto candidates = call.tables.ShopRefreshResource().FindAll(
      [&](const auto& row) { return row->ShopRefresh == kind.id && IsOffered(call, *row); });
  Random::Shuffle(candidates);
  // Cuts but never lengthens: with fewer candidates than slots, the shop shows fewer goods. A
  // negative SlotCnt counts as zero.
  if (candidates.Count() > shop.SlotCnt) candidates.resize(std::max(shop.SlotCnt, 0));

  auto& goods = call.State<RefreshShopState>().goods;
  // The list is shared by all the shops, so only this one's goods go.
  std::erase_if(goods, [&](const auto& item) { return item->refresh_id == int(kind.id); });
  for (const auto& row : candidates) {
    goods.push_back(Share(
        ShopRefreshResourceProto{.refresh_id = int(kind.id), .resource_id = row->Id, .discount = DrawDiscount(*row)}));
  }
}

Ref<ShopRefreshProto> Bring(Call& call, const RefreshShopKind& kind) {
  const auto shop = NeedShopRow(call, kind);
  const auto state = FindOrAdd(call.account.shop_refresh_list, &ShopRefreshProto::refresh_id, int(kind.id));
  const RefreshTimes times = RefreshTimesAt(call, *shop, call.now);
  const auto& goods = call.State<RefreshShopState>().goods;
  const bool hasGoods = std::ranges::any_of(goods, [&](const auto& item) { return item->refresh_id == int(kind.id); });
  // The goods are checked apart from the time, since the two are stored separately: a recent time
  // with no goods still leads to a draw.
  if (state->refresh_at >= times.turnStart && hasGoods) return state;

  // Must read the old refresh_at before the next line overwrites it. A new turn within the same
  // shop day keeps the renewal count.
  if (state->refresh_at < times.dayStart) state->turn_renew_cnt = 0;
  state->refresh_at = call.now;
  DrawGoods(call, kind, *shop);
  return state;
}

}  // namespace

// With zone 9, BaseTimeHour 5 and turns of 180 minutes, the offset is 14400 seconds. For at =
// 100000, local is 114400 and 28000 seconds of the shop day have passed, so dayStart is 72000. Two
// whole turns of 10800 fit in, which gives turnStart 93600 and nextTurn 104400.
RefreshTimes RefreshTimesAt(const Reading& call, const KeTableShopRefreshData& shop, std::int64_t at) {
  const std::int64_t zone = call.constants.BaseTimeZone * kSecondsPerHour;
  const std::int64_t dayOffset = zone - shop.BaseTimeHour * kSecondsPerHour;
  // Floor division, so that times before 1970 and negative zones still fall into the right day.
  const std::int64_t local = at + dayOffset;
  const std::int64_t sinceDayStart = ((local % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
  const std::int64_t dayStart = at - sinceDayStart;
  const std::int64_t turn = TurnSeconds(shop);
  // Turns are counted from the day's start, so a length that does not divide the day leaves a
  // short last one: turns of 10 hours start at hours 0, 10 and 20, and the third lasts 4.
  const std::int64_t turnStart = dayStart + sinceDayStart / turn * turn;
  return {
      .dayStart = dayStart, .turnStart = turnStart, .nextTurn = std::min(turnStart + turn, dayStart + kSecondsPerDay)};
}

Ref<ShopRefreshProto> OpenRefreshShop(Call& call, int refreshId) { return Bring(call, NeedKind(refreshId)); }

List<Ref<ShopRefreshResourceProto>> RefreshShopGoods(const Reading& call, int refreshId) {
  return call.State<RefreshShopState>().goods.Where([&](const auto& item) { return item->refresh_id == refreshId; });
}

std::int64_t RenewalPrice(const Reading& call, int refreshId, int renewals) {
  const RefreshShopKind& kind = NeedKind(refreshId);
  if (kind.isFirstRenewalFree && renewals == 0) return 0;
  return Need(call.tables.ShopRefreshCost().GetNextCost(kind.id, renewals), KTResult::BadMetaData)->ReqVal;
}

void RenewRefreshShop(Call& call, int refreshId) {
  const RefreshShopKind& kind = NeedKind(refreshId);
  const auto shop = NeedShopRow(call, kind);
  // Brought up to date before pricing, so that renewals from an earlier shop day do not raise
  // today's price.
  const auto state = Bring(call, kind);
  const std::int64_t price = RenewalPrice(call, refreshId, state->turn_renew_cnt);
  if (price > 0) Charge(call, shop->CostType, price, shop->CostItem);
  ++state->turn_renew_cnt;
  // Marks the new goods as drawn in this turn; they still turn over at the next regular boundary,
  // which a renewal does not move.
  state->refresh_at = call.now;
  DrawGoods(call, kind, *shop);
}

int BuyFromRefreshShop(Call& call, int refreshId, int resourceId, int count) {
  const RefreshShopKind& kind = NeedKind(refreshId);
  // Goods from a past turn are replaced before the lookup, so they cannot be bought at their old
  // price.
  Bring(call, kind);
  Require(count >= 1, KTResult::BadCount);
  const auto goods = RefreshShopGoods(call, refreshId);
  // Goods that the list no longer offers were turned over while the player looked at them.
  const auto item = FindBy(goods, &ShopRefreshResourceProto::resource_id, resourceId);
  Require(item != nullptr, KTResult::AlreadyShopRefresh);
  const auto row = Need(call.tables.ShopRefreshResource()[resourceId]);
  // Added in 64 bits, so a huge count cannot overflow past the limit. With BuyMax 5 and 3 already
  // bought, a count of 2 passes and 3 fails.
  Require(item->buy_cnt + std::int64_t{count} <= row->BuyMax, KTResult::KTR_SHOP_PVP_BUY_MAX_COUNT);
  const auto element = Need(call.tables.RewardElement()[row->RwdElement], KTResult::BadMetaData);

  // The count multiplies the element's ValMin: 3 purchases of an element with ValMin 10 grant 30.
  const std::int64_t amount = std::int64_t{element->ValMin} * count;
  // Checked before the charge, so a lack of room stops the purchase before payment.
  if (element->Type == RwdType::Equip) RequireEquipRoom(call, static_cast<int>(amount));
  // Uses the discount kind stored when the goods were drawn, so the price holds until the next
  // draw.
  Charge(call, row->CostType, std::int64_t{RefreshGoodsPrice(*row, item->discount)} * count, row->CostItem);
  Grant(call, element->Type, element->Par, amount);
  item->buy_cnt += count;
  return item->buy_cnt;
}

}  // namespace kest::server
