#pragma once

#include <cstdint>
#include <map>

#include "data/data_rules.h"
#include "data/fwd.h"
#include "engine/base/list.h"
#include "tables/fwd.h"

namespace kest {

enum class EVIPType {
  BOSS_BTL_SKIP = 1,
  PVP_BTL_SKIP = 3,
  ALBA_MULTI = 4,
  FAST_BTL_TOKEN = 6,
  BOSS_BTL_TOKEN = 7,
  VIP_SHOP_OPEN_SLOT = 9,
  VIP_SHOP_OPEN_EXP = 11,
  DAY_DUNGEON_SKIP = 12,
  GUILD_RAID_SKIP = 13,
};

// Small rules that several screens share. Those that the player's data needs too are in data/data_rules.h.
namespace KeUIUtils {

// In years.
int ReqCharAge(AgeType age);

// The lowest VIP level with the benefit; one past the highest when none has it, and 0 for the daily tickets.
int ReqVipUserBuffCheckLv(EVIPType type);
// How many tickets of the kind a day brings her at her VIP level now: the rule that the server refills by.
int DailyTicketsOfHerVip(TokenType type);

bool IsEquipSlot(const Ref<KeTableItemEquTypeData>& type, EquipSlotType slot);
bool IsEquipJob(const Ref<KeTableCharacterData>& character, const Ref<KeTableItemEquTypeData>& type);

// How many of the battle parties (the hunt's up to the land war's defence) each character stands in; absent for none.
std::map<int, int> BattlePartyCounts();
// Negative when `x` comes first: the higher battle point, then the higher id.
int SortBattlePoint(const Ref<KeCharData>& x, const Ref<KeCharData>& y);

bool IsLockCharMain(const Ref<KeTablePortraitData>& portrait);
// For the main character's present age. A blank row for an unknown character, and null when no avatar fits.
Ref<KeTableAvatarData> FindMainAvatarData(int charId, bool isDefault);

}  // namespace KeUIUtils
}  // namespace kest
