#pragma once

#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

// Whether a button deserves its badge: something can be done there now.
namespace kest::KeUIUtils {

// For each slot that can be improved, the best piece that nobody wears. Null when the player has no equipment.
List<Ref<KeEquipItemData>> GetNewEquip(const Ref<KeCharData>& character);
bool IsNewEquipCharIcon(const Ref<KeCharData>& character);
// `worn` is null for an empty slot.
bool IsNewCharEquipSlot(const Ref<KeEquipItemData>& worn, const Ref<KeTableCharacterData>& character,
                        EquipSlotType slot);
// For any character; the same tab also announces education.
bool IsNewEquip();

bool IsNewEdu();
// 0 is any job type.
bool IsNewUpgradeJob(int jobType = 0);
bool IsNewAttrEnchant(const Ref<KeCharData>& character, const Ref<KeTableAttrData>& attr);

bool IsUnCompletedEquPiece();

bool IsNewStory();
bool IsNewMail();
bool IsNewAcademy();
bool IsNewRewardAlba();

bool IsNewBenefit();
// Not opened today, or the goods of either refreshing tab are due.
bool IsNewGenaralShop();
bool IsNewPackageShop();
// The goods on show are due.
bool IsNewVipShop();
bool IsNewBattlePass();

// Unlocked, with a ticket to spend.
bool IsNewBossRetry();
bool IsNewPvp();
bool IsNewAttrDungeon();
bool IsNewPartyRaid();
bool IsNewDefenseWar();

bool IsNewAchieveMission();
bool IsNewAchieve();
bool IsNewMission();

}  // namespace kest::KeUIUtils
