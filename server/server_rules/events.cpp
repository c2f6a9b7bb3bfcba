/*
 * Puts the season's events on a clock driven by call.now, and looks one up by its shop, wheel or
 * dungeon menu. SeasonEvents makes fresh dated copies, so the season's own rows keep their values
 * and no round is stored. The lookups go through RunningEvents, which is empty in the rest days,
 * and the Need functions turn a missing event into BadTime.
 */
#include "server/server_rules/events.h"

#include "protocol/shop_event/event.h"

namespace kest::server {
namespace {

// The events of the season's content, in a round that began at `start`. A dungeon's story closes a day before its
// event does.
List<Ref<EventMainDataProto>> SeasonEvents(const Reading& call, std::int64_t start) {
  const std::int64_t end = start + kEventRunSeconds;
  List<Ref<EventMainDataProto>> running;
  for (const auto& event : call.season.events) {
    if (!event) continue;
    const auto copy = Share(EventMainDataProto(*event));
    copy->start_at = start;
    copy->end_at = end;
    if (copy->event_dungeon_menu != 0) copy->dun_story_end_at = end - kSecondsPerDay;
    running.push_back(copy);
  }
  return running;
}

}  // namespace

std::int64_t EventRoundStart(const Reading& call) {
  // With a cycle of 16 days, day 20 lies in the round that began on day 16, while day 31 is past
  // that round's 14 days and gives 0.
  const std::int64_t start = call.now - call.now % kEventCycleSeconds;
  return call.now < start + kEventRunSeconds ? start : 0;
}

List<Ref<EventMainDataProto>> RunningEvents(const Reading& call) {
  const std::int64_t start = EventRoundStart(call);
  return start == 0 ? List<Ref<EventMainDataProto>>() : SeasonEvents(call, start);
}

Ref<EventMainDataProto> NeedEventWithShop(const Reading& call, int shopId) {
  const auto event = RunningEvents(call).Find([&](const auto& running) { return running->event_shop == shopId; });
  // An id of 0 is refused even where an event's own event_shop is 0 and so matched.
  Require(shopId != 0 && event != nullptr, KTResult::BadTime);
  return event;
}

Ref<EventMainDataProto> NeedEventWithRoulette(const Reading& call, int rouletteId) {
  const auto event =
      RunningEvents(call).Find([&](const auto& running) { return running->event_roulette == rouletteId; });
  Require(rouletteId != 0 && event != nullptr, KTResult::BadTime);
  return event;
}

Ref<EventMainDataProto> FindEventWithDungeon(const Reading& call, int menuId) {
  if (menuId == 0) return nullptr;
  const auto event =
      RunningEvents(call).Find([&](const auto& running) { return running->event_dungeon_menu == menuId; });
  // In the last day of a round the event still runs, but its dungeon is no longer found.
  return event && call.now < event->dun_story_end_at ? event : nullptr;
}

Ref<EventMainDataProto> NeedEventWithDungeon(const Reading& call, int menuId) {
  return Need(FindEventWithDungeon(call, menuId), KTResult::BadTime);
}

}  // namespace kest::server
