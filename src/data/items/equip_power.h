// The power that a piece of equipment shows: its kind's, and what its upgrades add.
#pragma once

#include <cstdint>

#include "engine/base/list.h"
#include "engine/base/ref.h"

namespace kest {

class KeEquipItemData;
class KeTableSet;

// The kind's `Bp` for a piece as it drops; each enchant, over-enchant, reforge, blessing, extra stat and jewel adds
// its stat by the weights of a character's power; a stat by percent adds a set amount for each percent.
std::int64_t EquipPower(const KeTableSet& tables, const KeEquipItemData& equip);

// A set's pieces among those worn, and how many make the whole set (the count of its last bonus; 0 for no set).
struct SetCount {
  int worn = 0;
  int whole = 0;
};

// Pieces beyond the whole set add nothing, so the worn count stops there ("6/6", not "10/6").
SetCount WornOfSet(const KeTableSet& tables, int set, const List<Ref<KeEquipItemData>>& worn);

}  // namespace kest
