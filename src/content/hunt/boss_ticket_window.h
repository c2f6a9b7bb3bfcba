#pragma once

#include "ui/window/window.h"

namespace kest {

class Text;

// A screen that shows the boss tickets and the time until their refill, in the element BossTicketBar.
class KeUIBossTicketWindow : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISBossRetryItem;
  static LookupKey<KeUIBossTicketWindow> PartKey() { return {}; }

 public:
  void OnClickAddBossTicket();

 protected:
  // Ends with Refresh.
  void OnSetupView() override;
  void OnEnable() override;

 private:
  Handle<Text> m_txTicketCount;
  Handle<Text> m_txRefreshTimer;
};

}  // namespace kest
