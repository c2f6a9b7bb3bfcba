/*
 * Opens the ticket refill popup for defence war tickets and picks the message for a shortage; the
 * rest of the popup's work lies in its base class.
 */
#include "content/defense/defense_ticket_refill.h"

#include "core/define/asset_paths.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextNoDefenseTicketItem = 2004072;
constexpr int kTextNoRaidTicketItem = 2000812;

}  // namespace

KEST_REGISTER(KeUISDefenseTicketRefill, KeUISHuntBossTicketRefill) {}

void KeUISDefenseTicketRefill::Show(Handle<KeUIWindow> parent) {
  const auto item = KeTableManager::Instance().ItemMat().Find(
      [](const auto& row) { return row->Type == ItemMatType::DEFENSE_WAR_TICKET; });
  if (!item) return;
  KeUIManager::Instance()
      .OpenPopup<KeUISDefenseTicketRefill>(KeDefine::UI_DEFENSE_TICKET_REFILL, parent)
      ->Init(item, false);
}

// One class covers both ticket kinds, so the text is chosen when the message is shown.
void KeUISDefenseTicketRefill::ShowShortage() const {
  KeUIUtils::DrawLineMsg(GetString(IsPartyRaid() ? kTextNoRaidTicketItem : kTextNoDefenseTicketItem));
}

}  // namespace kest
