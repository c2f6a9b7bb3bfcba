#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/time/due_check.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"
#include "tables/catalogue/kinds.h"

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

// What every refreshing shop shows: "New stock in" and the time to the next turn.
std::string GoodsTurnText(const KeTableShopRefreshData& shop, DateTime now);
// The free renewal while none has been used this shop day, else its countdown and the paid one.
void ShowRenewalButtons(int renewals, Node& free, Node& freeTimer, Node& paid);
// What a paid renewal's confirmation adds: when the shop has no other goods for her, that it draws these again.
std::string RenewalNote(EShopRefreshType shop, EShopType tab);

}  // namespace KeShopRefreshTimes

// The one rule of every refreshing shop at a turn of its goods or a new shop day: the goods and the renewal count on
// show are the server's of before, so the shop marks them due, asks the server again and shows what it answers; until
// then nothing is bought or renewed. The client never guesses the count.
class KeRefreshShopClock {
 public:
  // The shop keeps its due mark here, for nothing reads it once the window has closed.
  KeRefreshShopClock() = default;
  // The shop keeps its due mark in the player's data, where the lobby's marks read it after the window has closed.
  explicit KeRefreshShopClock(EShopRefreshType keptAs) : keptAs(keptAs) {}
  KeRefreshShopClock(const KeRefreshShopClock&) = delete;
  KeRefreshShopClock& operator=(const KeRefreshShopClock&) = delete;

  // The goods of an answer: drawn when its `refresh_info` says, or now when it says nothing. They are not due.
  void Drawn(const Ref<ShopRefreshProto>& info);
  DateTime DrawnAt() const { return drawnAt; }
  // Marks the goods due once their turn or a new shop day has come since; true when the shop should ask the server
  // for them now, which is not more often than every few seconds.
  bool Watch(const KeTableShopRefreshData& shop);
  bool IsDue() const;
  // A shop set up anew starts without the mark.
  void ClearDue() { SetDue(false); }
  // While due, the notice says why nothing is done; its OK runs the shop's own way out, if it has one.
  bool RefuseWhileDue(int text, std::function<void()> afterOk = nullptr) const;

 private:
  void SetDue(bool due);

  std::optional<EShopRefreshType> keptAs;
  bool isDue = false;
  DateTime drawnAt;
  KeDueCheck dueCheck;
};

}  // namespace kest
