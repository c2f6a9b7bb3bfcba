/*
 * Names the analytics events as string constants, so that a mistyped event name fails to compile
 * instead of being sent as a different event.
 */
#pragma once

namespace kest::KeDefine {

// The values are what the analytics service expects, misspellings included.
inline constexpr char VH_EVENT_START_DOWNLOAD_SRC[] = "start_download_src";
inline constexpr char VH_EVENT_FINISH_DOWNLOAD_SRC[] = "finish_download_src";
// This value and the next begin with "af_", which their constants leave out, so a value cannot be
// worked out from its constant's name.
inline constexpr char VH_EVENT_TUTORIAL_COMPLETION[] = "af_tutorial_completion";
inline constexpr char VH_EVENT_LEVEL_ACHIEVED[] = "af_level_achieved";
inline constexpr char VH_EVENT_ENTER_PAYMENT[] = "enter_payment";
// The value is plural although the constant is not.
inline constexpr char VH_EVENT_ACTIVE_DAY[] = "active_days";
inline constexpr char VH_EVENT_VIP_LEVEL[] = "vip_level";
inline constexpr char VH_EVENT_COMMENT_COMPLETION[] = "comment_completion";
// The values of this constant, the next two and VH_EVENT_GROUP_FIRST leave out "first". Searching
// reports for "ssr_first" would find nothing; the event is "ssr".
inline constexpr char VH_EVENT_10GACHA_FIRST[] = "10gacha";
inline constexpr char VH_EVENT_SSR_FIRST[] = "ssr";
inline constexpr char VH_EVENT_UR_FIRST[] = "ur";
inline constexpr char VH_EVENT_13YEAR_COMPLETION[] = "13year_completion";
inline constexpr char VH_EVENT_18YEAR_COMPLETION[] = "18year_completion";
inline constexpr char VH_EVENT_GROUP_FIRST[] = "group";
inline constexpr char VH_EVENT_AD_COMPLETION[] = "ad_completion";
inline constexpr char VH_EVENT_STORY_COMPLETION[] = "story_completion";
inline constexpr char VH_EVENT_CAREER_ARCHER[] = "career_archer";
// Constant and value share this spelling. Renaming the constant affects only the code that uses
// it, but changing the value would send a different event.
inline constexpr char VH_EVENT_CAREER_MAGACIAN[] = "career_magacian";
inline constexpr char VH_EVENT_CAREER_TANK[] = "career_tank";
inline constexpr char VH_EVENT_CREATE_NERIONACCOUNT[] = "create_nerionaccount";
inline constexpr char VH_EVENT_BATTLE_START[] = "battle_start";
inline constexpr char VH_EVENT_BATTLE_COMPLETION[] = "battle_completion";
inline constexpr char VH_EVENT_NAME_COMPLETION[] = "name_completion";
inline constexpr char VH_EVENT_ANIMATION_START[] = "animation_start";
inline constexpr char VH_EVENT_CAREER_COMPLETION[] = "career_completion";
inline constexpr char VH_EVENT_ACTION_HEAD[] = "action_head";
inline constexpr char VH_EVENT_ACTION_BATTLE[] = "action_battle";
inline constexpr char VH_EVENT_TUTORIAL_EQUIP_SET[] = "tutorial_equip_set";
inline constexpr char VH_EVENT_TUTORIAL_EQUIP_ENHANCE[] = "tutorial_equip_enhance";
inline constexpr char VH_EVENT_TUTORIAL_SKILL[] = "tutorial_skill";
inline constexpr char VH_EVENT_BATTLE_BOSS[] = "battle_boss";
// "getitem" is one word here, while the next value separates "get" with an underscore.
inline constexpr char VH_EVENT_GETITEM_ACEPIECE[] = "getitem_acepiece";
inline constexpr char VH_EVENT_GET_ACE[] = "get_ace";
inline constexpr char VH_EVENT_TEAM_COMPLETION[] = "team_completion";
inline constexpr char VH_EVENT_BOSSTEAM_COMPLETION[] = "bossteam_completion";
inline constexpr char VH_EVENT_GET_RAPHAEL[] = "get_raphael";
inline constexpr char VH_EVENT_ERRAND_COMPLETION[] = "errand_completion";
inline constexpr char VH_EVENT_EDUCATION_COMPLETION[] = "education_completion";
inline constexpr char VH_EVENT_CHOOSE_ANNIVERSARY[] = "choose_anniversary";
inline constexpr char VH_EVENT_TUTORIAL_IDLEREWARD[] = "tutorial_idlereward";
// The constant and the value are spelled differently here: the value begins with "turorial", so a
// filter on "tutorial_" that catches the equipment, skill and idle reward events misses this one.
inline constexpr char VH_EVENT_TUTORIAL_DUNGEON[] = "turorial_dungeon";
// The three unlock values are their constants' names in lower case without the VH_EVENT_ prefix,
// so VH_EVENT_ARENA_UNLOCK sends "arena_unlock".
inline constexpr char VH_EVENT_GUILD_UNLOCK[] = "guild_unlock";
inline constexpr char VH_EVENT_ARENA_UNLOCK[] = "arena_unlock";
inline constexpr char VH_EVENT_PARTYRAID_UNLOCK[] = "partyraid_unlock";

}  // namespace kest::KeDefine
