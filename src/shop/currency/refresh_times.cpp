#include "shop/currency/refresh_times.h"

#include <algorithm>
#include <cmath>

#include "tables/catalogue/shop_rows.h"

namespace kest {
namespace {

constexpr int kMinutesPerDay = 24 * 60;

// A row without a turn still turns over once a day.
int TurnMinutes(const KeTableShopRefreshData& shop) {
  return shop.RefreshTurnMinute > 0 ? shop.RefreshTurnMinute : kMinutesPerDay;
}

}  // namespace

DateTime KeShopRefreshTimes::NextGoodsTurn(const KeTableShopRefreshData& shop, DateTime now) {
  DateTime base = now.Date().AddHours(shop.BaseTimeHour);
  if (now.Hour() < shop.BaseTimeHour) base = base.AddDays(-1);
  if (base >= now) return base;
  const int turn = TurnMinutes(shop);
  const double turns = std::ceil((now - base).TotalMinutes() / turn);
  return base.AddMinutes(turns * turn);
}

DateTime KeShopRefreshTimes::NextShopDay(const KeTableShopRefreshData& shop, DateTime now) {
  const DateTime base = now.Date().AddHours(shop.BaseTimeHour);
  if (base >= now) return base;
  return base.AddDays(std::ceil((now - base).TotalDays()));
}

DateTime KeShopRefreshTimes::GoodsDueAt(const KeTableShopRefreshData& shop, DateTime drawnAt) {
  const DateTime after = drawnAt.AddSeconds(1);
  return std::min(NextGoodsTurn(shop, after), NextShopDay(shop, after));
}

}  // namespace kest
