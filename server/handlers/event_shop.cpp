#include "protocol/core/home.h"
#include "protocol/shop_event/event.h"
#include "server/handler.h"
#include "server/handlers/event_shop_state.h"
#include "server/server_rules/events.h"
#include "tables/catalogue/shop_tables.h"

// The events' exchange shops: goods for the event's token, within a limit by day and by event.
namespace kest::server {
namespace {

// A new round of events starts every count again; a new day the daily ones.
List<Ref<EventShopItemProto>>& Counts(Call& call) {
  EventShopState& state = call.State<EventShopState>();
  const std::int64_t round = EventRoundStart(call);
  if (state.round_start != round) state = {.round_start = round};
  for (const auto& item : state.items) {
    if (!call.IsToday(item->last_buy_at)) item->buy_daily = 0;
  }
  return state.items;
}

int Room(int limit, int bought) { return limit > 0 ? std::max(limit - bought, 0) : INT32_MAX; }

}  // namespace

KEST_AFTER(HomeInfoReq) { res.event_main_list = RunningEvents(call); }

// A new round of events and a new day are counted in before the shop is shown.
KEST_CATCH_UP(EventShopInfoReq) { Counts(call); }

KEST_HANDLE(EventShopInfoReq) {
  NeedEventWithShop(call, req.shop_id);
  const auto& counts = call.State<EventShopState>().items;
  res.event_shop_item_list = counts.Where([&](const auto& item) {
    const auto row = call.tables.EventShopItem()[item->shop_item_id];
    return row && row->EventShop == req.shop_id;
  });
}

KEST_HANDLE(EventShopBuyReq) {
  NeedEventWithShop(call, req.shop_id);
  const auto row = Need(call.tables.EventShopItem()[req.shop_item_id]);
  Require(row->EventShop == req.shop_id, KTResult::BadMetaId);
  Require(req.buy_count > 0, KTResult::BadCount);
  const auto item = FindOrAdd(Counts(call), &EventShopItemProto::shop_item_id, row->Id);
  Require(req.buy_count <= std::min(Room(row->BuyDailyMax, item->buy_daily), Room(row->BuyEventMax, item->buy_event)),
          KTResult::BadCount);

  Charge(call, row->CostType, std::int64_t{row->ReqVal} * req.buy_count, row->CostItem);
  Grant(call, RollElement(call, row->RwdElement), req.buy_count);
  item->buy_daily += req.buy_count;
  item->buy_event += req.buy_count;
  item->last_buy_at = call.now;
  res.event_shop_change_list = {Share(EventShopChangeBaseProto{
      .buy_change = Share(EventShopChangeBuyProto{row->Id, item->buy_daily, item->buy_event, item->last_buy_at})})};
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
