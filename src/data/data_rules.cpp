/*
 * Answers questions about ages, days, party positions, equipment and stats by looking at the
 * tables and the arguments. Nothing is stored between calls. IsEquipLv() also reads the current
 * player's level, so it needs a logged-in user.
 */
#include "data/data_rules.h"

#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/base/saturating.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_rows.h"
#include "tables/client/table_manager.h"

namespace kest::KeDataRules {

// The last matching row wins, so the rows must run from low to high level. A row with an OpenAge
// of 0 keeps the age reached before it.
AgeType CalcAgeType(int level) {
  AgeType age = AgeType::AGE_8;
  for (const auto& row : KeTableManager::Instance().UserLv()) {
    if (row->Id <= level && row->OpenAge != 0) age = static_cast<AgeType>(row->OpenAge);
  }
  return age;
}

// Sunday arrives as 0 and needs its own case; 1 to 6 are cast directly, and anything else gives
// DAY_NONE.
DayType ConvertDayOfWeek(int dayOfWeek) {
  if (dayOfWeek == 0) return DayType::DAY_SUN;
  return dayOfWeek >= 1 && dayOfWeek <= 6 ? static_cast<DayType>(dayOfWeek) : DayType::DAY_NONE;
}

// Positions count from 1, so position 1 reads `levels[0]`.
int ReqLvPartySet(int slotIndex) {
  const List<int> levels = KeTableManager::Instance().GetPartySlotReqLv();
  return slotIndex >= 1 && slotIndex <= levels.Count() ? levels[slotIndex - 1] : 0;
}

// The constant widens the limit: at level 20 with a constant of 5, an item of level 25 passes and
// one of 26 doesn't. The row must not be null.
bool IsEquipLv(const Ref<KeTableItemEquData>& tableItemEquip) {
  const int level = KeDataManager::Instance().User->Lv.Value();
  return SaturatingAdd(level, KeTableManager::Instance().GameConstant()->ItemEqu_ReqLv) >= tableItemEquip->Lv;
}

float GetStatusValue(int statusKind, const Ref<CharParamProto>& param) {
  using enum StatusType;
  switch (static_cast<StatusType>(statusKind)) {
    case Str: return param->str;
    case Dex: return param->dex;
    case Wis: return param->wis;
    case Vit: return param->vit;
    case Life: return param->life;
    case Mana: return param->mana;
    case ManaCure: return param->mana_cure;
    case Atk: return param->atk;
    case PhyDef: return param->phy_def;
    case MagDef: return param->mag_def;
    case Hit: return param->hit;
    case Avo: return param->avo;
    case Cri: return param->cri;
    case CriRes: return param->cri_res;
    case EatLifePro: return param->eat_life_pro;
    case PhyPie: return param->phy_pie;
    case MagPie: return param->mag_pie;
    case LifeCurePro: return param->life_cure_pro;
    case DmgResPer: return param->dmg_res;
    default: return 0;
  }
}

}  // namespace kest::KeDataRules
