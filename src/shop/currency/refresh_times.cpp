#include "shop/currency/refresh_times.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/text.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr int kTextNewStockIn = 2000377;
constexpr int kTextFreeRefreshIn = 2000778;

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

std::string KeShopRefreshTimes::GoodsTurnText(const KeTableShopRefreshData& shop, DateTime now) {
  return GetString(kTextNewStockIn) + KeUIUtils::ConvertRemainDateTime(NextGoodsTurn(shop, now));
}

std::string KeShopRefreshTimes::FreeRenewalText(const KeTableShopRefreshData& shop, DateTime now) {
  return GetString(kTextFreeRefreshIn, KeUIUtils::ConvertRemainDateTime(NextShopDay(shop, now)));
}

void KeShopRefreshTimes::ShowRenewalButtons(int renewals, Node& free, Node& freeTimer, Node& paid) {
  const bool isFree = renewals == 0;
  free.SetActive(isFree);
  freeTimer.SetActive(!isFree);
  paid.SetActive(!isFree);
}

}  // namespace kest
