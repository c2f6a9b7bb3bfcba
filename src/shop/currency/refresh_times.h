#pragma once

#include <string>

#include "engine/text/date_time.h"

namespace kest {

struct KeTableShopRefreshData;
class Node;

// The turns of a refreshing shop, on the server's clock and time zone. A shop day starts at BaseTimeHour; the goods
// turn over then and every RefreshTurnMinute after it.
namespace KeShopRefreshTimes {

// The next turn of the goods, or `now` itself when a turn falls on it, counted from the start of the shop day.
DateTime NextGoodsTurn(const KeTableShopRefreshData& shop, DateTime now);
// The next start of a shop day, or `now` itself when one falls on it.
DateTime NextShopDay(const KeTableShopRefreshData& shop, DateTime now);
// When goods drawn at `drawnAt` are replaced: at the first turn or day start after it, whichever comes first.
DateTime GoodsDueAt(const KeTableShopRefreshData& shop, DateTime drawnAt);

// What every refreshing shop shows: "New stock in" and the time to the next turn, and the time to the free renewal.
std::string GoodsTurnText(const KeTableShopRefreshData& shop, DateTime now);
std::string FreeRenewalText(const KeTableShopRefreshData& shop, DateTime now);
// The free renewal while none has been used this shop day, else its countdown and the paid one.
void ShowRenewalButtons(int renewals, Node& free, Node& freeTimer, Node& paid);

}  // namespace KeShopRefreshTimes
}  // namespace kest
