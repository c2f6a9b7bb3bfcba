#pragma once

#include "engine/text/date_time.h"
#include "ui/window/window.h"

namespace kest {

class Text;

// A screen that shows the boss tickets and the time until their refill, in the element BossTicketBar.
class KeUIBossTicketWindow : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void OnClickAddBossTicket();

 protected:
  virtual int DailyTickets() const;
  // The refill comes at this clock's midnight.
  virtual DateTime Now() const = 0;

  // Ends with Refresh.
  void OnSetupView() override;
  void OnEnable() override;

 private:
  Routine UpdateTimer();

  Handle<Text> m_txTicketCount;
  Handle<Text> m_txRefreshTimer;
};

}  // namespace kest
