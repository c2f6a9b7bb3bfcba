#pragma once

#include "content/hunt/boss_ticket_refill.h"

namespace kest {

// Turns arena-ticket items into arena tickets.
class KeUIPvpTicketRefill : public KeUISHuntBossTicketRefill {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Pvp/PopUp_PVPTicketRefill";

  // Nothing opens when the tables have no such item.
  static void Show(Handle<KeUIWindow> parent);

  Handle<KeUIPvpTicketRefill> Init(Ref<KeTableItemMatData> tableItemMat);

 private:
  void ShowShortage() const override;
};

}  // namespace kest
