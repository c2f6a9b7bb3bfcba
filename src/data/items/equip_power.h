// The power that a piece of equipment shows: its kind's, and what its upgrades add.
#pragma once

#include <cstdint>

namespace kest {

class KeEquipItemData;
class KeTableSet;

// The kind's `Bp` for a piece as it drops; each enchant, over-enchant, reforge, blessing, extra stat and jewel adds
// its stat by the weights of a character's power; a stat by percent adds a set amount for each percent.
std::int64_t EquipPower(const KeTableSet& tables, const KeEquipItemData& equip);

}  // namespace kest
