/*
 * Works out from the clock which sample events run now, and looks one up by its shop, roulette or
 * dungeon menu. EventRoundStart gives the start of the current round, RunningEvents builds the
 * events from it, and the lookups search that list. Nothing is saved: the list is built anew at
 * each lookup.
 */
#include "server/rules/events.h"

#include "protocol/shop_event/event.h"

namespace kest::server {
namespace {

constexpr int kLanternIcon = 308;
constexpr int kFestivalName = 1400057;
constexpr int kTradeName = 9042001;
constexpr int kWheelName = 9042002;
constexpr int kFestivalBanner = 1;
constexpr int kTradeBanner = 2;
constexpr int kWheelBanner = 3;

// The dungeon event with its story and shop, a shop by itself, and the wheel. Their ids stay clear of the wheel's
// row id, which names its banner.
List<Ref<EventMainDataProto>> SampleEvents(std::int64_t start) {
  const std::int64_t end = start + kEventRunSeconds;
  // The dungeon closes a day before the rest, so on the last day the event still runs with its
  // shop while FindEventWithDungeon gives null.
  const std::int64_t dungeonEnd = end - kSecondsPerDay;
  return {Share(EventMainDataProto{.meta_id = 11,
                                   .start_at = start,
                                   .dun_story_end_at = dungeonEnd,
                                   .end_at = end,
                                   .event_dungeon_menu = 1,
                                   .event_shop = 1,
                                   .home_btn_name = kFestivalName,
                                   .home_btn_icon = kLanternIcon,
                                   .banner_link = kFestivalBanner}),
          Share(EventMainDataProto{.meta_id = 12,
                                   .start_at = start,
                                   .end_at = end,
                                   .event_shop = 1,
                                   .home_btn_name = kTradeName,
                                   .home_btn_icon = kLanternIcon,
                                   .banner_link = kTradeBanner}),
          Share(EventMainDataProto{.meta_id = 13,
                                   .start_at = start,
                                   .end_at = end,
                                   .event_roulette = 1,
                                   .home_btn_name = kWheelName,
                                   .home_btn_icon = kLanternIcon,
                                   .banner_link = kWheelBanner})};
}

}  // namespace

std::int64_t EventRoundStart(const Call& call) {
  // Rounds down to a multiple of the cycle. With a cycle of 100 and a run of 70, say, 250 gives
  // 200, since 250 is below 270; 280 also rounds to 200 but lies past the run, so the result is 0,
  // which RunningEvents reads as no event.
  const std::int64_t start = call.now - call.now % kEventCycleSeconds;
  return call.now < start + kEventRunSeconds ? start : 0;
}

List<Ref<EventMainDataProto>> RunningEvents(const Call& call) {
  const std::int64_t start = EventRoundStart(call);
  return start == 0 ? List<Ref<EventMainDataProto>>() : SampleEvents(start);
}

Ref<EventMainDataProto> NeedEventWithShop(const Call& call, int shopId) {
  const auto event = RunningEvents(call).Find([&](const auto& running) { return running->event_shop == shopId; });
  // An event without a shop may hold 0 there and so match a shopId of 0; that is why 0 is refused
  // whatever was found.
  Require(shopId != 0 && event != nullptr, KTResult::BadTime);
  return event;
}

Ref<EventMainDataProto> NeedEventWithRoulette(const Call& call, int rouletteId) {
  const auto event =
      RunningEvents(call).Find([&](const auto& running) { return running->event_roulette == rouletteId; });
  Require(rouletteId != 0 && event != nullptr, KTResult::BadTime);
  return event;
}

Ref<EventMainDataProto> FindEventWithDungeon(const Call& call, int menuId) {
  if (menuId == 0) return nullptr;
  const auto event =
      RunningEvents(call).Find([&](const auto& running) { return running->event_dungeon_menu == menuId; });
  // At dun_story_end_at itself the dungeon is already shut.
  return event && call.now < event->dun_story_end_at ? event : nullptr;
}

Ref<EventMainDataProto> NeedEventWithDungeon(const Call& call, int menuId) {
  return Need(FindEventWithDungeon(call, menuId), KTResult::BadTime);
}

}  // namespace kest::server
