#pragma once

#include "content/hunt/boss_ticket_refill.h"

namespace kest {

// Turns ticket items into defense war tickets, or party raid tickets with the flag.
class KeUISDefenseTicketRefill : public KeUISHuntBossTicketRefill {
  KEST_COMPONENT;

 public:
  // With the first defense war ticket item; nothing opens when the tables have none.
  static void Show(Handle<KeUIWindow> parent);

 private:
  void ShowShortage() const override;
};

}  // namespace kest
