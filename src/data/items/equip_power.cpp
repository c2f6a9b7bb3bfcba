#include "data/items/equip_power.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "data/items/equip_data.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/table_set.h"

namespace kest {
namespace {

// Stats by percent, such as blessings, count ten for each percent: their worth to a wearer cannot be known here.
constexpr double kPerPercent = 10;

// A character's power counts a tenth of her HP, twice her attack, her defences and pierces once, and a quarter of
// accuracy, dodge, critical and critical guard; the attributes feed those, and count once here.
double WeightOf(std::string_view type) {
  if (type.ends_with("Per") || type.ends_with("Pro")) return kPerPercent * 100;
  if (type.ends_with("Raw")) type.remove_suffix(3);
  if (type == "Life") return 0.1;
  if (type == "Atk") return 2;
  if (type == "Hit" || type == "Avo" || type == "Cri" || type == "CriRes") return 0.25;
  for (const std::string_view once :
       {"PhyDef", "MagDef", "DmgRes", "AttrRes", "PhyPie", "MagPie", "Str", "Dex", "Wis", "Vit"}) {
    if (type == once) return 1;
  }
  return 0;
}

double Worth(const KeTableSet& tables, int statusId, double value) {
  const auto status = tables.Status()[statusId];
  return status ? WeightOf(status->Type) * value : 0;
}

}  // namespace

std::int64_t EquipPower(const KeTableSet& tables, const KeEquipItemData& equip) {
  const auto row = tables.ItemEquip()[equip.Id];
  if (!row) return 0;
  const auto type = tables.ItemEquipType()[row->Type];
  if (!type) return row->Bp;

  const int enchants = equip.Enchant + (row->OverEnct ? equip.OverEnchantUpgrade : 0);
  const double main =
      (row->BaseStat + static_cast<double>(row->AddStat) * enchants) * (1 + type->ReforgeAdd * equip.Reforge);
  double added = Worth(tables, type->Stat, main - row->BaseStat);
  if (equip.GodOption1 > 0) {
    added += Worth(tables, type->GodOpt1Stat, type->GodOpt1Base + type->GodOpt1Add * (equip.GodOption1 - 1));
  }
  if (equip.GodOption2 > 0) {
    added += Worth(tables, type->GodOpt2Stat, type->GodOpt2Base + type->GodOpt2Add * (equip.GodOption2 - 1));
  }
  for (const auto& option : equip.Options) {
    if (option) added += Worth(tables, static_cast<int>(option->opt), option->value);
  }
  for (const int id : equip.Jewels) {
    const auto jewel = tables.ItemJewel()[id];
    const auto kind = jewel ? tables.ItemJewelType()[jewel->Type] : nullptr;
    if (kind) added += Worth(tables, kind->Stat, jewel->StatVal);
  }
  return row->Bp + std::llround(added);
}

SetCount WornOfSet(const KeTableSet& tables, int set, const List<Ref<KeEquipItemData>>& worn) {
  const auto row = set != 0 ? tables.ItemEquipSet()[set] : nullptr;
  if (!row) return {};
  SetCount count;
  for (const int pieces : row->Count) {
    if (pieces != 0) count.whole = pieces;
  }
  count.worn = static_cast<int>(std::ranges::count_if(worn, [&](const auto& item) {
    const auto piece = item ? tables.ItemEquip()[item->Id] : nullptr;
    return piece && piece->Set == set;
  }));
  if (count.whole > 0) count.worn = std::min(count.worn, count.whole);
  return count;
}

}  // namespace kest
