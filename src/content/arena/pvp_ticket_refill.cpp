/*
 * Opens the arena ticket popup on the first material row of type PVP_TICKET. The refill itself is
 * left to KeUISHuntBossTicketRefill, and only the shortage message is replaced.
 */
#include "content/arena/pvp_ticket_refill.h"

#include "engine/scene/bindings.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNoTicketItem = 2001437;

}  // namespace

KEST_REGISTER(KeUIPvpTicketRefill, KeUISHuntBossTicketRefill) {}

void KeUIPvpTicketRefill::Show(Handle<KeUIWindow> parent) {
  const auto item =
      KeTableManager::Instance().ItemMat().Find([](const auto& row) { return row->Type == ItemMatType::PVP_TICKET; });
  if (!item) return;
  KeUIManager::Instance().OpenPopup<KeUIPvpTicketRefill>(kPath, parent)->Init(item);
}

Handle<KeUIPvpTicketRefill> KeUIPvpTicketRefill::Init(Ref<KeTableItemMatData> tableItemMat) {
  // The row is moved into the base call, so tableItemMat must not be read after it.
  KeUISHuntBossTicketRefill::Init(std::move(tableItemMat), false);
  return this;
}

void KeUIPvpTicketRefill::ShowShortage() const { KeUIUtils::DrawLineMsg(GetString(kTextNoTicketItem)); }

}  // namespace kest
