#pragma once

#include "engine/text/date_time.h"

namespace kest {

struct KeTableShopRefreshData;

// The turns of a refreshing shop, on the server's clock and time zone. A shop day starts at BaseTimeHour; the goods
// turn over then and every RefreshTurnMinute after it.
namespace KeShopRefreshTimes {

// The next turn of the goods, or `now` itself when a turn falls on it, counted from the start of the shop day.
DateTime NextGoodsTurn(const KeTableShopRefreshData& shop, DateTime now);
// The next start of a shop day, or `now` itself when one falls on it.
DateTime NextShopDay(const KeTableShopRefreshData& shop, DateTime now);
// When goods drawn at `drawnAt` are replaced: at the first turn or day start after it, whichever comes first.
DateTime GoodsDueAt(const KeTableShopRefreshData& shop, DateTime drawnAt);

}  // namespace KeShopRefreshTimes
}  // namespace kest
