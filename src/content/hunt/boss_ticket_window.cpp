/*
 * Fills the ticket counter and the refill timer of a screen that shows boss tickets. The counter
 * follows the player's ticket value through a subscription made at setup, while the countdown is
 * started again each time the window is enabled. The add button opens the ticket refill with this
 * window as its parent.
 */
#include "content/hunt/boss_ticket_window.h"

#include "content/hunt/boss_ticket_refill.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "missions/countdown.h"
#include "shared_rules/daily_tickets.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextTicketsOfMax = 2000132;
constexpr int kTextBossTickets = 2000388;
constexpr int kTextRefillIn = 2001888;

int DailyBossTickets() { return KeUIUtils::DailyTicketsOfHerVip(TokenType::Boss); }

}  // namespace

KEST_REGISTER(KeUIBossTicketWindow, KeUIWindow) {
  KEST_FIELDS(m_txTicketCount, m_txRefreshTimer);
  KEST_HANDLERS(OnClickAddBossTicket);
}

void KeUIBossTicketWindow::OnClickAddBossTicket() { KeUISHuntBossTicketRefill::Show(Handle<KeUIWindow>(this)); }

void KeUIBossTicketWindow::OnSetupView() {
  SubscribeUntilUnload(KeDataManager::Instance().User->BossTicket, [this](int count) {
    m_txTicketCount->SetText(
        GetString(kTextBossTickets, GetString(kTextTicketsOfMax, ToNumberString(count), DailyBossTickets())));
  });
  // Reaches the override of a derived screen, so the stage list builds its rows here without a
  // setup of its own.
  Refresh();
}

void KeUIBossTicketWindow::OnEnable() {
  KeUIWindow::OnEnable();
  StartRoutine(CountDownToRefill(m_txRefreshTimer, kTextRefillIn, TokenType::Boss));
}

}  // namespace kest
