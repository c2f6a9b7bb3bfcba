/*
 * Leads from each equip through its table row to its type, and looks there for a jewel that fits.
 */
#include "support/demo_edits.h"

#include "server/call.h"
#include "tables/catalogue/item_tables.h"

namespace kest::test {

void FillSockets(server::Call& call) {
  for (const auto& equip : call.ReadEquips()) {
    const auto row = call.tables.ItemEquip()[equip->equip_id];
    const auto type = row ? call.tables.ItemEquipType()[row->Type] : nullptr;
    // Only a list of exactly one 0 passes; {}, {7} and {0, 0} stay untouched.
    if (!type || equip->jewels != List<int>{0}) continue;
    const auto jewel =
        call.tables.ItemJewel().Find([&](const auto& j) { return type->EquJewelType.Contains(j->Type); });
    if (jewel) call.Equip(equip->equip_idx)->jewels = {jewel->Id};
  }
}

}  // namespace kest::test
