// The classes of the player's data, under the header that defines them.
#pragma once

namespace kest {

struct KeDataEvents;        // data/data_events.h
class KeUserData;           // data/user_data.h
class KeUserSetting;        // data/user_setting.h
class KeNewMarkData;        // data/new_mark_data.h
class KeChatData;           // data/chat_data.h
class KeUserDataChangeset;  // data/changeset/user_data_changeset.h

class KeCharData;                      // data/characters/char_data.h
struct KeCharacterCollectionData;      // data/characters/character_collection_data.h
struct KeCharacterCollectionItemData;  // the same
class KePartyData;                     // data/characters/party_data.h
class KeDeckGroupData;                 // the same
class KeRelationData;                  // data/characters/growth_data.h
class KeEduPointData;                  // the same

// data/items/equip_data.h
class KeEquipData;
class KeEquipItemData;
struct TooltipItemEquipData;

// data/items/stackable_data.h
class KeStackableData;
struct KeStackableItemData;
using KeMaterialData = KeStackableData;
using KeJewelData = KeStackableData;
using KeEquipPieceData = KeStackableData;
using KeCharPieceData = KeStackableData;
using KeMaterialItemData = KeStackableItemData;
using KeJewelItemData = KeStackableItemData;
using KeEquipPieceItemData = KeStackableItemData;
using KeCharPieceItemData = KeStackableItemData;
class KeCharPieceExchangeData;

class KeAlbaData;        // data/content/alba_data.h
class KeDayDungeonData;  // data/content/day_dungeon_data.h
class KeDefenseWarData;  // data/content/defense_war_data.h

// data/content/event_data.h
class KeEventMainData;
class KeEventMainStory;
class KeEventBanner;
class KeEventShopData;
class KeEventDungeonData;

// data/guild/guild_data.h
class KeGuildData;
class KeGuildRaidData;
class KeGuildWarData;
struct KeGuildWarMatchInfo;

class KeLandWarData;          // data/guild/land_war_data.h
class KeLandWarSpotData;      // the same
class KeExploreProgressData;  // data/guild/explore_data.h
class KeExploreData;          // the same

// data/missions/mission_data.h
class KeMissionData;
struct KeMissionItemData;
class KeAchieveData;
struct KeAchieveItemData;
class KeStarterMissionData;
class KeTimeMissionData;

// data/missions/attendance_data.h
class KeAttendanceBasic;
class KeAttendanceSpecial;
class KeAttendanceMemorialData;

class KeGachaData;       // data/shop/gacha_data.h
struct KeGachaPickData;  // the same
class KeShopPackage;     // data/shop/package_data.h
class KeShopBanner;      // the same

// data/shop/shop_data.h
class KeShopPass;
class KeShopPeriod;
class KeShopRefresh;
class KeShopTrigger;
class KeVipBenefit;

}  // namespace kest
