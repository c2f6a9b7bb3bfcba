/*
 * Keeps the ticket count and the refill countdown current for the attribute dungeon's windows, and
 * opens the refill popup from their button.
 */
#include "content/attr_dungeon/attr_ticket_window.h"

#include "content/attr_dungeon/attr_ticket_refill.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "missions/countdown.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/screen_rules.h"

namespace kest {
namespace {

constexpr int kTextTicketCountOfMax = 2000132;
constexpr int kTextNextDayIn = 2001889;

}  // namespace

KEST_REGISTER(KeUIAttrTicketWindow, KeUIWindow) {
  KEST_FIELDS(m_txTicketCount, m_txRefreshTimer);
  KEST_HANDLERS(OnBtnUseMatAttrTicket);
}

void KeUIAttrTicketWindow::OnBtnUseMatAttrTicket() { KeUIAttrTicketRefill::Show(this); }

void KeUIAttrTicketWindow::OnSetupView() {
  SubscribeUntilUnload(KeDataManager::Instance().User->AttributeTicket, [this](int count) {
    m_txTicketCount->SetText(GetString(kTextTicketCountOfMax, ToNumberString(count),
                                       KeUIUtils::DailyTicketsOfHerVip(TokenType::DayDungeon)));
  });
  // Refresh is virtual, so a derived window draws its own content here and must have ready what
  // that needs before this setup runs.
  Refresh();
}

void KeUIAttrTicketWindow::OnEnable() {
  KeUIWindow::OnEnable();
  // Started at each enabling rather than once at setup.
  StartRoutine(CountDownToRefill(m_txRefreshTimer, kTextNextDayIn, TokenType::DayDungeon));
}

}  // namespace kest
