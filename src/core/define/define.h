#pragma once

#include <string>
#include <string_view>

namespace kest::KeDefine {

inline constexpr int BATTLE_ACTOR_MAX = 6;
inline constexpr int BATTLE_LOG_MAX = 100;
inline constexpr float BATTLE_DEAD_ALPHA_TIME = 1.5f;
inline constexpr float BATTLE_DAMAGE_TEXT_TIME = 0.75f;
inline constexpr float BATTLE_ACTOR_MOVE_TIME = 0.18f;
inline constexpr int BATTLE_ACTOR_SORT_ORDER = 5;

inline constexpr int STORY_LINE_MAX = 2;
inline constexpr int EWELSLOT_MAX = 4;
inline constexpr int MAX_EQUIP_DIECASE_GRADE = 6;
inline constexpr int LOVE_POINT_MAX = 600;
inline constexpr int CHAR_MAIN_SKILL_SLOT_MAX = 4;
inline constexpr int GUILD_TOURNAMENT_COUNT = 32;
inline constexpr int ICON_ID_DIAMOND = 101;
inline constexpr int ICON_ID_GOLD = 106;
inline constexpr int ICON_ID_HONOR = 107;
inline constexpr int ICON_ID_SILVER = 108;
inline constexpr int ICON_ID_GOD = 102;
inline constexpr int ICON_ID_PVP = 689;
inline constexpr int ICON_ID_BOSSTICKET = 94;
inline constexpr int FIRST_SUBCHAR_ID = 1000;

inline constexpr char PATH_RESOURCES_TABLE[] = "Table/";
inline constexpr char LOG_TAG_TABLE[] = "TABLE";
inline constexpr char FxAllyAppear[] = "Fx/Btl_Summon_Ally_01_Test";
inline constexpr char FxEnemyAppear[] = "Fx/Btl_Summon_Enemy_01_Test";
inline constexpr char SOUND_BUTTON_CLICK[] = "Builtin/Sound/UI/BtnClick_Normal";
inline constexpr char SOUND_TAB_CLICK[] = "Sound/UI/BtnClick_Tab";
inline constexpr char RESOURCE_NONE[] = "None";

// Raw DEFLATE. Decompress wants the unpacked length in the last four bytes, which Compress does not add; it throws
// IoError when that is absurd.
std::string Compress(std::string_view data);
std::string Decompress(std::string_view data);

}  // namespace kest::KeDefine
