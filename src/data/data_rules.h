// The rules of the player's data that the screens need as well; they stand on the tables and the data alone.
#pragma once

#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {
struct KeTableItemEquData;
}

namespace kest::KeDataRules {

AgeType CalcAgeType(int level);
// From Sunday as 0 to Sunday as 7.
DayType ConvertDayOfWeek(int dayOfWeek);
// The level that opens party positions 1 to 5; 0 for any other.
int ReqLvPartySet(int slotIndex);
// Whether the player's level allows wearing it.
bool IsEquipLv(const Ref<KeTableItemEquData>& tableItemEquip);
// `statusKind` is a StatusType. 0 for the kinds that are no final stat.
float GetStatusValue(int statusKind, const Ref<CharParamProto>& param);
inline bool CheckAlbaStatus(int statusKind, float required, const Ref<CharParamProto>& param) {
  return GetStatusValue(statusKind, param) >= required;
}

}  // namespace kest::KeDataRules
