#pragma once

#include "content/hunt/boss_ticket_refill.h"

namespace kest {

// Turns ticket items into attribute tickets.
class KeUIAttrTicketRefill : public KeUISHuntBossTicketRefill {
  KEST_COMPONENT;

 public:
  // Nothing opens when the tables have no such item.
  static void Show(Handle<KeUIWindow> parent);

  Handle<KeUIAttrTicketRefill> Init(Ref<KeTableItemMatData> tableItemMat);

 private:
  void ShowShortage() const override;
};

}  // namespace kest
