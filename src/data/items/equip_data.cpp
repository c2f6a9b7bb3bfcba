/*
 * Keeps the player's equipment in step with server records. Updates pass through Store, which
 * finds or adds a piece by its Idx and overwrites it, or through Drop, which takes it out. The
 * public methods then stamp once after the whole batch, so listeners never see it half applied.
 */
#include "data/items/equip_data.h"

#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "tables/client/table_manager.h"

namespace kest {

void KeEquipItemData::Update(const Ref<const EquipProto>& record) {
  if (!record) return;
  Id = record->equip_id;
  Idx = record->equip_idx;
  CharId = record->equip_char_id;
  Enchant = record->enchant;
  GodOption1 = record->god_option_1;
  GodOption2 = record->god_option_2;
  Reforge = record->reforge;
  OverEnchantCount = record->over_enchant_count;
  OverEnchantUpgrade = record->over_enchant;
  OverEnchantSave = record->over_enchant_save;
  // A missing list differs from an empty one: an empty list of jewels clears those held, a missing
  // one leaves them.
  if (!record->options.IsNull()) Options = WithoutNulls(record->options);
  if (!record->jewels.IsNull()) Jewels = record->jewels;
}

Ref<KeEquipItemData> KeEquipData::Get(const std::string& idx) const {
  return FindBy(Items, &KeEquipItemData::Idx, idx);
}

// Lists of mutable and of const records are unrelated types, so one template serves both
// overloads.
template <class Piece>
void KeEquipData::StoreAll(const List<Ref<Piece>>& records) {
  for (const auto& record : WithoutNulls(records)) Store(record);
  Stamp();
}

void KeEquipData::Update(const List<Ref<EquipProto>>& records) { StoreAll(records); }
void KeEquipData::Update(const List<Ref<const EquipProto>>& records) { StoreAll(records); }

Ref<KeEquipItemData> KeEquipData::Update(Ref<EquipProto> record) {
  if (!record) return nullptr;
  // Null for a piece whose id has no table row, so callers must check the result; the stamp fires
  // all the same.
  const auto item = Store(record);
  Stamp();
  return item;
}

void KeEquipData::Update(const List<KeEquipItemSnapshot>& changes) {
  // Changes apply in list order, so the last one for a piece wins. With a record, the piece is
  // found by the record's own index, not by the change's Idx.
  for (const KeEquipItemSnapshot& change : changes) {
    if (change.Proto) {
      Store(change.Proto);
    } else {
      Drop(change.Idx);
    }
  }
  Stamp();
}

void KeEquipData::Update(Ref<EquipProto> equipData, Ref<EquipProto> unequipData) {
  UpdateIfHeld(equipData);
  UpdateIfHeld(unequipData);
  Stamp();
}

void KeEquipData::Update(const List<Ref<EquipProto>>& equipData, const List<Ref<EquipProto>>& unequipData) {
  for (const auto& record : equipData) UpdateIfHeld(record);
  // Runs after the equipped records, so a piece named in both lists ends as its unequipped record
  // says.
  for (const auto& record : unequipData) UpdateIfHeld(record);
  Stamp();
}

void KeEquipData::Remove(const List<std::string>& idx) {
  for (const std::string& one : idx) Drop(one);
  Stamp();
}

// A piece without a row would fail every screen that lists the inventory, so it is left out.
Ref<KeEquipItemData> KeEquipData::Store(const Ref<const EquipProto>& record) {
  if (!IsKnownId(KeTableManager::Instance().ItemEquip(), record->equip_id, "equipment")) return nullptr;
  const auto item = FindOrAdd(Items, &KeEquipItemData::Idx, record->equip_idx);
  item->Update(record);
  return item;
}

void KeEquipData::UpdateIfHeld(const Ref<EquipProto>& record) {
  // The lookup comes first because Store would add a piece that is not held.
  if (record && Get(record->equip_idx)) Store(record);
}

void KeEquipData::Drop(const std::string& idx) { Items.Remove(Get(idx)); }

void KeEquipData::Stamp() {
  // Notifies even if the clock reads the same as at the last stamp, so two quick updates both
  // reach subscribers.
  UpdatedAt.SetAndNotify(DateTime::Now());
  KeDataManager::Instance().Events->EquipUpdated.OnNext();
  KeDataManager::Instance().Events->ItemsChanged.OnNext();
}

}  // namespace kest
