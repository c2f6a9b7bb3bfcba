/*
 * Carries the server's answer to a summon into the client's data, and looks up which character a
 * piece turns into.
 */
#include "character/collection/char_summon.h"

#include "data/changeset/user_data_changeset.h"
#include "data/characters/growth_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "protocol/character_item/sub_char.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
void ApplyCharSummon(const CharSubSummonRes& res) {
  KeUserDataChangeset::New(res.item_change_list)->Apply();
  KeDataManager& data = KeDataManager::Instance();
  for (const auto& record : res.sub_char_list) {
    // An empty entry is skipped, because its `char_id` is read just below.
    if (!record) continue;
    data.UpdateChar(record);
    data.AddHomeCharImage(record->char_id);
  }
  if (data.RelationData) data.RelationData->Update(res.relation_change_list);
}

int CharOfPiece(int pieceId) {
  const auto piece = KeTableManager::Instance().ItemPieceChar()[pieceId];
  // An unknown piece gives 0 rather than a null row to dereference.
  return piece ? piece->MixResult : 0;
}

}  // namespace kest
