#pragma once

namespace kest::KeDefine {

// Stored preferences.
inline constexpr char PrefKey_NerionOff[] = "NerionOff";
inline constexpr char PrefKey_GamePotOff[] = "GamePotOff";
inline constexpr char PrefKey_LogTagDebugMode[] = "LogTagDebugMode";
inline constexpr char PrefKey_SkipAlertForNotOptimalDevice[] = "SkipAlertForNotOptimalDevice";
inline constexpr char PrefKey_RegisterPush[] = "RegisterPush";
inline constexpr char PrefKey_PlatformID[] = "PlatformID";
inline constexpr char PrefKey_HomeCharIdx[] = "HomeCharIdx";
inline constexpr char PrefKey_ChatSpeechBubbleID[] = "ChatSpeechBubbleID";
inline constexpr char PrefKey_NetworkLatencyTimeInSec[] = "NetworkLatencyTimeInSec";
inline constexpr char PrefKey_AssetPoolOff[] = "AssetPoolOff";
inline constexpr char PrefKey_AssetDLForceCrc[] = "AssetDLForceCrc";
inline constexpr char PrefKey_AssetDLUseThreadPool[] = "AssetDLUseThreadPool";
inline constexpr char PrefKey_AssetDLMaxTask[] = "AssetDLMaxTask";
inline constexpr char PrefKey_AssetDLMaxRetrial[] = "AssetDLMaxRetrial";
inline constexpr char PrefKey_TimeMissionOpenAt[] = "TimeMissionOpenAt";
inline constexpr char PrefKey_EventBannerShowed[] = "EventBannerShowed";
inline constexpr char PrefKey_EventBannerClearAt[] = "EventBannerClearAt";
inline constexpr char PrefKey_ShopBannerNotToday[] = "ShopBannerNotToday";
inline constexpr char PrefKey_ShopBannerClearAt[] = "ShopBannerClearAt";
inline constexpr char PrefKey_LandWarAttackFailAt[] = "LandWarAttackFailAt";
inline constexpr char PrefKey_VIPGradeShowCount[] = "VIPGradeShowCount";
inline constexpr char PrefKey_VIPGradeShowTime[] = "VIPGradeShowTime";
inline constexpr char PrefKey_GenaralShopOpenAt[] = "GenaralShopOpenAt";
inline constexpr char PrefKey_MainStroyPopupId[] = "MainStroyPopupId";
inline constexpr char PrefKey_GuildNotice[] = "GuildNotice";
inline constexpr char PrefKey_BlackMarektOpen[] = "BlackMarketOpen";

// The ids of scheduled local pushes, and the player's switches.
inline constexpr char SET_10HOUR_UTOREWARD_PUSH_ID[] = "10hour_autoreward_push_id";
inline constexpr char SET_12HOUR_AUTOREWARD_PUSH_ID[] = "12hour_autoreward_push_id";
inline constexpr char SET_ALBA_PUSH_ID[] = "alba_push_id";
inline constexpr char SET_LANDWAR_START_PUSH_ID[] = "landwar_start_push_id";
inline constexpr char SET_USER_PUSH_SETTING[] = "user_all_push_setting";
inline constexpr char SET_USER_GAME_ALARM_SETTING[] = "user_all_game_alarm_setting";
inline constexpr char SET_USER_EACH_PUSH_SETTING[] = "user_each_push_setting";
inline constexpr char SET_ILLUST_SUBWAY_VALUE[] = "illust_subway_value";
inline constexpr char SET_ILLUST_SUBWAY_SETTING[] = "illust_subway_setting";
inline constexpr char SET_DIECAST_HIGH_LEVEL_SETTING[] = "diecast_high_level_setting";

}  // namespace kest::KeDefine
