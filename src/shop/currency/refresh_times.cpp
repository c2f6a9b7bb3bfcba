/*
 * Computes when a shop's goods and its day turn over, and guards the goods on show once that
 * moment has passed. Drawn records when the goods were drawn, Watch compares the clock with the
 * deadline GoodsDueAt derives from that, and RefuseWhileDue blocks actions until the next Drawn
 * clears the mark. Drawn must therefore come before Watch.
 */
#include "shop/currency/refresh_times.h"

#include <algorithm>
#include <cmath>

#include "core/time/time.h"
#include "data/data_manager.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "engine/scene/node.h"
#include "protocol/shop_event/shop_refresh.h"
#include "shared_rules/refresh_goods.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr int kTextDueTitle = 2000163;
constexpr int kTextNewStockIn = 2000377;
constexpr int kTextRedrawsTheSame = 2009101;

// A row without a turn still turns over once a day.
int TurnMinutes(const KeTableShopRefreshData& shop) {
  return shop.RefreshTurnMinute > 0 ? shop.RefreshTurnMinute : kMinutesPerDay;
}

}  // namespace

DateTime KeShopRefreshTimes::NextGoodsTurn(const KeTableShopRefreshData& shop, DateTime now) {
  DateTime base = now.Date().AddHours(shop.BaseTimeHour);
  // Before the starting hour the shop day is still yesterday's. With a start at 5 and turns of 360
  // minutes, 03:00 counts from yesterday 05:00: 1320 / 360 rounds up to 4 turns, which gives 05:00
  // today.
  if (now.Hour() < shop.BaseTimeHour) base = base.AddDays(-1);
  if (base >= now) return base;
  const int turn = TurnMinutes(shop);
  const double turns = std::ceil((now - base).TotalMinutes() / turn);
  return base.AddMinutes(turns * turn);
}

DateTime KeShopRefreshTimes::NextShopDay(const KeTableShopRefreshData& shop, DateTime now) {
  const DateTime base = now.Date().AddHours(shop.BaseTimeHour);
  if (base >= now) return base;
  // With a start at 5, 12:30 is 0.31 days past it, which rounds up to 1: tomorrow 05:00.
  return base.AddDays(std::ceil((now - base).TotalDays()));
}

DateTime KeShopRefreshTimes::GoodsDueAt(const KeTableShopRefreshData& shop, DateTime drawnAt) {
  // Both functions return the moment itself when a turn falls on it, so goods drawn exactly at a
  // turn would be due at once without this second.
  const DateTime after = drawnAt.AddSeconds(1);
  // The day start can come first when turns do not divide the day: with 420 minutes from 05:00,
  // goods drawn at 03:00 would turn at 09:00, but the new day replaces them at 05:00.
  return std::min(NextGoodsTurn(shop, after), NextShopDay(shop, after));
}

std::string KeShopRefreshTimes::GoodsTurnText(const KeTableShopRefreshData& shop, DateTime now) {
  return GetString(kTextNewStockIn) + KeUIUtils::ConvertRemainDateTime(NextGoodsTurn(shop, now));
}

std::string KeShopRefreshTimes::RenewalNote(EShopRefreshType shop, EShopType tab) {
  const auto& user = *KeDataManager::Instance().User;
  const bool same =
      DoesRenewalRedrawTheSame(KeTableManager::Instance(), shop, tab, user.Lv.Value(), user.VipLv.Value());
  return same ? GetString(kTextRedrawsTheSame) : std::string();
}

void KeShopRefreshTimes::ShowRenewalButtons(int renewals, Node& free, Node& freeTimer, Node& paid) {
  const bool isFree = renewals == 0;
  free.SetActive(isFree);
  freeTimer.SetActive(!isFree);
  paid.SetActive(!isFree);
}

void KeRefreshShopClock::Drawn(const Ref<ShopRefreshProto>& info) {
  const DateTime at = info && info->refresh_at > 0 ? KeTime::ConvertToLocalTime(static_cast<double>(info->refresh_at))
                                                   : KeTime::NowOnServerTimeZone();
  // Fresh goods have a deadline of their own, which may be asked about at once.
  if (at != drawnAt) dueCheck.Reset();
  drawnAt = at;
  // Should the answer have brought goods already past their deadline, the next Watch marks them
  // again.
  ClearDue();
}

bool KeRefreshShopClock::Watch(const KeTableShopRefreshData& shop) {
  if (KeTime::NowOnServerTimeZone() < KeShopRefreshTimes::GoodsDueAt(shop, drawnAt)) return false;
  // The mark is set even when it is too early to ask again, so buying stays blocked between
  // requests.
  SetDue(true);
  return dueCheck.ShouldAsk();
}

bool KeRefreshShopClock::IsDue() const {
  return keptAs ? KeDataManager::Instance().ShopRefresh->IsDue(*keptAs) : isDue;
}

void KeRefreshShopClock::SetDue(bool due) {
  // Must choose the same place as IsDue, or a mark set here would not be seen there.
  if (keptAs) {
    KeDataManager::Instance().ShopRefresh->SetDue(*keptAs, due);
  } else {
    isDue = due;
  }
}

bool KeRefreshShopClock::RefuseWhileDue(int text, std::function<void()> afterOk) const {
  if (!IsDue()) return false;
  KeUIUtils::DrawMessageBox(GetString(kTextDueTitle), GetString(text), EMessageBox::Ok, std::move(afterOk));
  return true;
}

}  // namespace kest
