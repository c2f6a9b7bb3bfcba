// The daily refill of the tickets.
#include "core/time/time.h"
#include "data/changeset/user_data_changeset.h"
#include "data/content/day_dungeon_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "protocol/core/change.h"
#include "shared_rules/daily_tickets.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"

namespace kest {

// Tops a ticket up to the day's allowance, which depends on the VIP level, and never takes any
// away. With an allowance of 5 and 2 held it returns a delta of 3 and a count of 5; with 5 or 7
// held it returns null. Needs a logged-in user.
Ref<TokenChangeProto> KeDataManager::GetRefreshTokenData(TokenType tokenType) const {
  const auto* held = User->Ticket(tokenType);
  const int allowance = DailyTickets(KeTableManager::Instance(), tokenType, User->VipLv.Value());
  if (!held || held->Value() >= allowance) return nullptr;
  return Share(TokenChangeProto{.token_id = KeTableManager::Instance().ItemToken().GetIdByType(tokenType),
                                .delta = SaturatingSubtract(allowance, held->Value()),
                                .count = allowance});
}

// Works out the refills from the counts as they stand, then applies them together.
void KeDataManager::TodayRefresh() {
  const auto refill = KeUserDataChangeset::New();
  for (const TokenType type : kTicketTypes)
    refill->Add(Share(ItemChangeBaseProto{.token_change = GetRefreshTokenData(type)}));
  refill->Apply();

  User->TodayGuildLoginRewarded.Set(false);
  // One reading serves both fields, so they can't fall on different sides of midnight.
  const DateTime now = KeTime::NowOnBaseTimeZone();
  DayOfWeek = now.DayOfWeek();
  TokenRefreshAt = now.DayOfYear();
  DayDungeon->ClearWinInfo();
  refill->DrawPlusDeltaMessages(true);
  // Raised last, so listeners find the new day's data.
  Events->NewDay.OnNext();
}

}  // namespace kest
