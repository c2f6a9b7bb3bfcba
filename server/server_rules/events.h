// The limited-time events of the sample world. They come round on the server's clock: each runs for two weeks, then
// rests for two days, so that a player meets both a running event and an ended one.
#pragma once

#include <cstdint>

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "server/call.h"

namespace kest::server {

inline constexpr std::int64_t kEventRunSeconds = 14 * kSecondsPerDay;
inline constexpr std::int64_t kEventCycleSeconds = kEventRunSeconds + 2 * kSecondsPerDay;

// Those running now; none while they rest.
List<Ref<EventMainDataProto>> RunningEvents(const Reading& call);
// When the running round of events began, or 0 while they rest.
std::int64_t EventRoundStart(const Reading& call);
// Refuse with BadTime when no running event has that exchange shop, or that wheel.
Ref<EventMainDataProto> NeedEventWithShop(const Reading& call, int shopId);
Ref<EventMainDataProto> NeedEventWithRoulette(const Reading& call, int rouletteId);
Ref<EventMainDataProto> NeedEventWithDungeon(const Reading& call, int menuId);
// The same, null where NeedEventWithDungeon refuses.
Ref<EventMainDataProto> FindEventWithDungeon(const Reading& call, int menuId);

}  // namespace kest::server
