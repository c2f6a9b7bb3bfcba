/*
 * Opens the shared ticket refill popup for the attribute dungeon: Show finds the ticket item by
 * its type and hands the row to Init, while the shortage message is replaced by this dungeon's
 * own.
 */
#include "content/attr_dungeon/attr_ticket_refill.h"

#include "core/define/asset_paths.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextNoTicketItem = 2001454;

}  // namespace

KEST_REGISTER(KeUIAttrTicketRefill, KeUISHuntBossTicketRefill) {}

void KeUIAttrTicketRefill::Show(Handle<KeUIWindow> parent) {
  // Looked up by type, so no item id is fixed here.
  const auto item = KeTableManager::Instance().ItemMat().Find(
      [](const auto& row) { return row->Type == ItemMatType::DAY_DUNGEON_TICKET; });
  if (!item) return;
  KeUIManager::Instance().OpenPopup<KeUIAttrTicketRefill>(KeDefine::UI_ATTR_ATTRTICKET_REFILL, parent)->Init(item);
}

Handle<KeUIAttrTicketRefill> KeUIAttrTicketRefill::Init(Ref<KeTableItemMatData> tableItemMat) {
  KeUISHuntBossTicketRefill::Init(std::move(tableItemMat), false);
  // Returned so that calls can be chained on the popup.
  return this;
}

void KeUIAttrTicketRefill::ShowShortage() const { KeUIUtils::DrawLineMsg(GetString(kTextNoTicketItem)); }

}  // namespace kest
