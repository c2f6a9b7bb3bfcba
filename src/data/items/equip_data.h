#pragma once

#include <string>

#include "engine/async/observable.h"
#include "engine/text/date_time.h"
#include "protocol/core/equip.h"

namespace kest {

struct KeTableItemEquData;
struct KeTableItemEquGradeData;
struct KeTableItemEquSetData;
struct KeTableItemEquTypeData;

// One piece of equipment. It is not reactive: KeEquipData::UpdatedAt tells of changes.
class KeEquipItemData {
 public:
  KeEquipItemData() = default;
  explicit KeEquipItemData(Ref<EquipProto> record) { Update(record); }
  // A kind of equipment that the player need not hold.
  explicit KeEquipItemData(int equipId) : Id(equipId) {}

  // Options or jewels that the record lacks stay as they were.
  void Update(const Ref<const EquipProto>& record);

  // The table's id, and the server's for this very piece.
  int Id = 0;
  std::string Idx;
  // The wearer, or 0.
  int CharId = 0;
  int Enchant = 0;
  // Attempts made, the level reached and the level saved.
  int OverEnchantCount = 0;
  int OverEnchantUpgrade = 0;
  int OverEnchantSave = 0;
  int GodOption1 = 0;
  int GodOption2 = 0;
  List<Ref<EquipOptionProto>> Options;
  List<int> Jewels;
  int Reforge = 0;
};

// A piece that a change set adds or changes, or, without a record, removes.
struct KeEquipItemSnapshot {
  std::string Idx;
  int Id = 0;
  Ref<EquipProto> Proto;
  bool IsNew = false;
};

// Every piece the player owns, in order of arrival. Pieces are updated in place.
class KeEquipData {
 public:
  Ref<KeEquipItemData> Get(const std::string& idx) const;

  // These add the pieces that are not held yet.
  void Update(const List<Ref<EquipProto>>& records);
  void Update(const List<Ref<const EquipProto>>& records);
  Ref<KeEquipItemData> Update(Ref<EquipProto> record);
  void Update(const List<KeEquipItemSnapshot>& changes);
  // These ignore them.
  void Update(Ref<EquipProto> equipData, Ref<EquipProto> unequipData);
  void Update(const List<Ref<EquipProto>>& equipData, const List<Ref<EquipProto>>& unequipData);
  void Remove(const List<std::string>& idx);

  List<Ref<KeEquipItemData>> Items;
  // Fires after every update, also one that changed nothing. The time is the device's.
  ReactiveProperty<DateTime> UpdatedAt;

 private:
  Ref<KeEquipItemData> Store(const Ref<const EquipProto>& record);
  template <class Piece>
  void StoreAll(const List<Ref<Piece>>& records);
  void UpdateIfHeld(const Ref<EquipProto>& record);
  void Drop(const std::string& idx);
  void Stamp();
};

// The piece that the equipment windows show, with its rows.
struct TooltipItemEquipData {
  Ref<KeEquipItemData> m_Equip;
  Ref<KeTableItemEquData> m_tableItemEquip;
  // Null for a piece of no set.
  Ref<KeTableItemEquSetData> m_tableItemEquipSet;
  Ref<KeTableItemEquTypeData> m_tableItemEquipType;
  Ref<KeTableItemEquGradeData> m_tableItemEquipGrade;
};

}  // namespace kest
