/*
 * Two label countdowns that redraw once a second: one ends and calls back, the other loops until
 * its owner stops it.
 */
#include "missions/countdown.h"

#include "core/time/time.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "shared_rules/daily_tickets.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/texts.h"

namespace kest {

Routine CountDownTo(DateTime end, Handle<Text> label, std::function<void()> onEnd) {
  constexpr int kTextTimeLeft = 2001536;
  while (KeTime::NowOnBaseTimeZone() <= end) {
    const TimeSpan remaining = end - KeTime::NowOnBaseTimeZone();
    label->SetText(Format("{0} {1}", GetString(kTextTimeLeft), KeUIUtils::ConvertRemainDateTime(remaining)));
    co_await Delay(1);
  }
  onEnd();
}

Routine CountDownToRefill(Handle<Text> label, int textId, TokenType type) {
  while (true) {
    const ReactiveProperty<int>* held = KeDataManager::Instance().User->Ticket(type);
    // Read anew on each pass, so a change of VIP level or table shows within a second.
    const int allowance = DailyTickets(KeTableManager::Instance(), type, KeDataManager::Instance().User->VipLv.Value());
    // A kind without a counter is not full, so its countdown shows.
    const bool full = held && held->Value() >= allowance;
    label->SetText(full ? "" : GetString(textId, KeUIUtils::ConvertRemainDateTime(KeTime::UntilNextDay())));
    co_await Delay(1);
  }
}

}  // namespace kest
