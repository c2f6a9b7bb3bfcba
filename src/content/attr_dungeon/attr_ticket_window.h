#pragma once

#include "ui/window/window.h"

namespace kest {

class Text;

// A window of the attribute dungeon: the tickets, the time until the next day, and the way to more tickets, in the
// element AttrTicketBar.
class KeUIAttrTicketWindow : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void OnBtnUseMatAttrTicket();

 protected:
  // Ends with Refresh.
  void OnSetupView() override;
  void OnEnable() override;

 private:
  Handle<Text> m_txTicketCount;
  Handle<Text> m_txRefreshTimer;
};

}  // namespace kest
