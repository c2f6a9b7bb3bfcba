#pragma once

namespace kest::KeDefine {

inline constexpr char BATTLE_MAIN_UI_PATH[] = "Battle/Battle_Main";
inline constexpr char TEST_BED_BATTLE_UI_PATH[] = "Battle/TestBedBattle_Main";
inline constexpr char UI_BATTLE_BUFFINFO[] = "Battle/PopUp_BuffState_Info";
inline constexpr char UI_BATTLE_BUFFDETAIL[] = "Battle/PopUp_BuffState_Detail";
inline constexpr char UI_AUTO_BATTLE_SELL[] = "Battle/PopUp_AutoBattle_Sell";
inline constexpr char UI_AUTO_BATTLE_REWARD[] = "Battle/PopUp_AutoBattle_Reward";
inline constexpr char UI_AUTO_BATTLE_INFO[] = "Battle/PopUp_AutoBattle_Info";
inline constexpr char UI_FAST_BATTLE_INFO[] = "Battle/PopUp_FastBattle_Info";
inline constexpr char UI_FAST_BATTLE_REWARD[] = "Battle/PopUp_FastBattle_Reward";
inline constexpr char UI_BATTLE_MYDECK[] = "Battle/MyDeck";

inline constexpr char SERVER_WAIT[] = "Prefabs/Com_ServerWait";
inline constexpr char MESSAGE_YESNO[] = "Prefabs/Com_Msg_YesNo";
inline constexpr char MESSAGE_OK[] = "Prefabs/Com_Msg_OkOnly";
inline constexpr char LOGIN_POPUP[] = "Prefabs/LogIn_PopUp";
inline constexpr char REALTIME_NOTICE[] = "Prefabs/Popup_RealTime_Notice";

inline constexpr char SCREENLOCK[] = "Common/ScreenLock";
inline constexpr char LONG_MESSAGE_OK[] = "Common/Popup_Long_Msg_Ok";
inline constexpr char LINE_MESSAGE[] = "Common/Popup_Common_LineMsg";
inline constexpr char LINE_MESSAGE_LIST[] = "Common/Popup_Common_LineMsgItem";
inline constexpr char LINE_MESSAGE_LIST_SPECIAL[] = "Common/Popup_Common_LineMsgItem_Special";
inline constexpr char LINE_MESSAGE_LIST_BP[] = "Common/Popup_Common_LineMsgBp";
inline constexpr char LINE_MESSAGE_LIST_ENCHANT[] = "Common/Popup_Common_LineMsgEnchant";
inline constexpr char LINE_MESSAGE_LIST_EQUIP_SUCCEED[] = "Common/Popup_Common_LineMsgEnchantSucceed";
inline constexpr char LINE_MESSAGE_LIST_VIP[] = "Common/Popup_Common_LineMsgVip";
inline constexpr char LINE_MESSAGE_NOTICE[] = "Common/Notice_Common_LineMsg";
inline constexpr char ICON_CHARSUB[] = "Common/Com_Icon_CharSub";
inline constexpr char ICON_PARTYCHARSUB[] = "Common/Com_Icon_PartyCharSub";
inline constexpr char ICON_USER[] = "Common/Com_Icon_User";
inline constexpr char ICON_USER_BIG[] = "Common/Com_Icon_User_Big";
inline constexpr char ICON_PARTY_SETTING_ALLY[] = "Common/Com_PartySetting_Ally";
inline constexpr char ICON_PARTY_SETTING_ENEMY[] = "Common/Com_PartySetting_Enemy";
inline constexpr char ICON_SUB_MENU[] = "Common/Com_SubMenu";
inline constexpr char ICON_GUILD_SHOP[] = "Common/Com_Icon_Shop_Guild";
inline constexpr char ITEM_CELL_PRE_RWD[] = "Common/Com_Cell_PreRwd";
inline constexpr char ITEM_ICON_USER_SIMPLE[] = "Common/Com_Icon_User_Simple";
inline constexpr char ITEM_ICON_DECK_INFO[] = "Common/Com_Icon_Deck_Info";
inline constexpr char UI_BATTLE_ATTR_INFO[] = "Common/Popup_BattleAttrInfo";
inline constexpr char UI_BATTLE_RESULT[] = "Common/Com_BattleResult";
inline constexpr char UI_FAST_BATTLE[] = "Common/Com_Adventure";
inline constexpr char UI_GET_REWARD[] = "Common/PopUp_Com_GetItem";
inline constexpr char UI_GET_REWARD_LIST[] = "Common/PopUp_Com_GetReward";
inline constexpr char UI_PREVIEW_REWARD_LIST[] = "Common/PopUp_Com_PreviewReward";
inline constexpr char UI_TUTORIAL_REWARD_LIST[] = "Common/Com_TutoRwd";
inline constexpr char UI_NAMECHANGE[] = "Common/PopUp_NameChange";
inline constexpr char UI_TOOLTIP_RWD_ITEM[] = "Common/Tooltip_RwdItem";
inline constexpr char UI_TOOLTIP_ATTR[] = "Common/Tooltip_Attr";
inline constexpr char UI_TOOLTIP_JOB[] = "Common/Tooltip_Job";
inline constexpr char UI_BUYALERT[] = "Common/PopUp_BuyAlert";
inline constexpr char UI_BUYALERT_COUNT[] = "Common/PopUp_BuyAlert_Count";
inline constexpr char UI_BUYALERT_COUNT_GOLD[] = "Common/PopUp_BuyAlert_Count_Gold";
inline constexpr char UI_REWARD_PREVIEW[] = "Common/PopUp_RwdPreview";
inline constexpr char UI_POPUP_UPGRADE[] = "Common/Com_PopUp_Upgrade";
inline constexpr char UI_ITEM_LIST[] = "Common/Popup_ItemList";
inline constexpr char UI_ITEM_LIST_DESC[] = "Common/Popup_ItemList_Desc";

inline constexpr char ITEM_ICON_EQUIP[] = "IconItem/Icon_Item_Equ";
inline constexpr char ITEM_ICON_EQUIP_PIECE[] = "IconItem/Icon_Item_EquPiece";
inline constexpr char ITEM_ICON_JEWEL[] = "IconItem/Icon_Item_Jewel";
inline constexpr char ITEM_ICON_MAT[] = "IconItem/Icon_Item_Mat";
inline constexpr char ITEM_ICON_MAT_TRAINING[] = "IconItem/Icon_Item_Mat_Training";
inline constexpr char ITEM_ICON_CHAR_PIECE[] = "IconItem/Icon_Item_CharPiece";
inline constexpr char ITEM_ICON_GOLD[] = "IconItem/Icon_Item_Gold";
inline constexpr char ITEM_ICON_EXP[] = "IconItem/Icon_Item_Exp";
inline constexpr char ITEM_ICON_SILVER[] = "IconItem/Icon_Item_Silver";
inline constexpr char ITEM_ICON_DIAMOND[] = "IconItem/Icon_Item_Diamond";
inline constexpr char ITEM_ICON_DIAMOND_PAID[] = "IconItem/Icon_Item_Diamond_Paid";
inline constexpr char ITEM_ICON_VIPEXP[] = "IconItem/Icon_Item_VipExp";
inline constexpr char ITEM_ICON_BOSSTICKET[] = "IconItem/Icon_Item_BossTicket";
inline constexpr char ITEM_ICON_GUILD_POINT[] = "IconItem/Icon_Item_Guild_Point";
inline constexpr char ITEM_ICON_GUILD_EXP[] = "IconItem/Icon_Item_Guild_Exp";
inline constexpr char ITEM_ICON_BATTLEPOINT[] = "IconItem/Icon_Item_BattlePoint";

inline constexpr char POPUP_YES_NO_TOGGLE[] = "Diecast/Popup_Msg_YesNoToggle";
inline constexpr char UI_EQUIP_DIECAST[] = "Diecast/Popup_Diecast_Main";
inline constexpr char UI_EQUIP_DIECAST_NORMAL_SUCCESS[] = "Diecast/Popup_Diecast_Success";
inline constexpr char UI_EQUIP_DIECAST_GREAT_SUCCESS[] = "Diecast/Popup_Diecast_GreatSuccess";
inline constexpr char UI_EQUIP_DIECAST_GREAT_SUCCESS_ETC[] = "Diecast/Popup_Diecast_GreatSuccess_Etc";
inline constexpr char UI_EQUIP_DIECAST_GRADE[] = "Diecast/Popup_ItemEqu_GradeDieCast";
inline constexpr char UI_EQUIP_DIECAST_SELECT[] = "Diecast/Popup_Diecast_EquSelect";

inline constexpr char UI_EQUIP_FILTER[] = "Inven/Popup_ItemEqu_Filter";
inline constexpr char UI_EQUIP_GRADESELL[] = "Inven/Popup_ItemEqu_GradeSell";
inline constexpr char UI_CHAR_PIECE_GRADESELL[] = "Inven/Popup_ItemPieceChar_GradeSell";
inline constexpr char UI_EQUIP_PIECE_GRADESELL[] = "Inven/Popup_ItemPieceEqu_GradeSell";
inline constexpr char UI_TOOLTIP_ITEM_MAT[] = "Inven/Popup_Tooltip_ItemMat";
inline constexpr char UI_TOOLTIP_ITEM_JEWEL[] = "Inven/Popup_Tooltip_ItemJewel";
inline constexpr char UI_TOOLTIP_EQUIP_PIECE[] = "Inven/Popup_Tooltip_ItemPieceEqu";
inline constexpr char UI_TOOLTIP_EQUIP_PIECE_DETAIL[] = "Inven/Popup_Tooltip_ItemPieceEqu_Detail";
inline constexpr char UI_TOOLTIP_CHAR_PIECE[] = "Inven/Popup_Tooltip_ItemPieceChar";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP[] = "Inven/Popup_Tooltip_ItemEqu";
inline constexpr char UI_TOOLTIP_ITEM_METHOD[] = "Inven/Popup_Tooltip_ItemMethod";
inline constexpr char UI_SELECT_REWARD[] = "Inven/Popup_SelectOpenBox";
inline constexpr char UI_SHORTCUT_ITEM[] = "Inven/ShortCut_Item";

inline constexpr char UI_TOOLTIP_ITEM_EQUIP_REFORGE[] = "ItemEquEnchant/Popup_Tooltip_ItemEquReforge";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_ENCHANT[] = "ItemEquEnchant/Popup_Tooltip_ItemEquEnchant";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_OVERENCHANT[] = "ItemEquEnchant/Popup_Tooltip_ItemEquOverEnchant";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_OVERENCHANT_RESET[] =
    "ItemEquEnchant/Popup_Tooltip_ItemEquOverEnchantReset";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_GODOPT[] = "ItemEquEnchant/Popup_Tooltip_ItemEquGodOpt";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_JEWEL[] = "ItemEquEnchant/Popup_Tooltip_ItemEquJewel";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_INHERIT[] = "ItemEquEnchant/Popup_Tooltip_ItemEqu_Inherit";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_INHERIT_LIST[] = "ItemEquEnchant/Popup_Tooltip_ItemEqu_Inherit_List";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_JEWELSLOT[] = "ItemEquEnchant/ItemEqu_JewelSlot";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_JEWELLIST[] = "ItemEquEnchant/Popup_Tooltip_ItemEquJewelList";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_JEWELCOMPOSE[] = "ItemEquEnchant/Popup_Tooltip_ItemJewel_Compose";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_JEWELDECOMPOSE[] = "ItemEquEnchant/Popup_Tooltip_ItemJewel_Decompose";
inline constexpr char UI_TOOLTIP_ITEM_PIECE_CHAR_DECOMPOSE[] = "ItemEquEnchant/Popup_Tooltip_ItemPieceChar_Decompose";
inline constexpr char UI_TOOLTIP_ITEM_PIECE_CHAR_DECOMPOSEMAX[] =
    "ItemEquEnchant/Popup_Tooltip_ItemPieceChar_DecomposeMax";
inline constexpr char UI_TOOLTIP_ITEM_EQUIP_OPTRESET[] = "ItemEquEnchant/Popup_Tooltip_ItemEquOptReset";

inline constexpr char UI_TOOLTIP_ITEM_EQUIP_EXCHANGELIST[] = "ItemEqu/Popup_Tooltip_ItemEqu_ExchangeList";
inline constexpr char UI_ITEM_EQUIP_EXCHANGEITEM[] = "ItemEqu/ItemEquChange_Mini";
inline constexpr char UI_ITEM_EQUIP_INFO[] = "ItemEqu/ItemEquInfo";
inline constexpr char UI_ITEM_EQUIP_BOOK[] = "ItemEqu/EquipBook_Main";

inline constexpr char UI_TOOLTIP_INTERACTION[] = "Home/Tooltip_Interaction";
inline constexpr char UI_TOOLTIP_GETCHAR_TALK[] = "Home/Tooltip_GetChar_Talk";
inline constexpr char UI_HOME_BANNER[] = "Home/Home_Banner";
inline constexpr char UI_HOME_BANNER_COUNT[] = "Home/Banner_Count";

inline constexpr char UI_TOOLTIP_USERBUFF[] = "UserBuff/UserBuff_ToolTip";
inline constexpr char UI_USERBUFF_INFO[] = "UserBuff/UserBuff_Info";
inline constexpr char UI_USERBUFF_USE[] = "UserBuff/UserBuff_Use";
inline constexpr char UI_USERBUFF_USENOT[] = "UserBuff/UserBuff_UseNot";
inline constexpr char UI_USERBUFF_USEADD[] = "UserBuff/UserBuff_UseAdd";
inline constexpr char UI_USERBUFF_USECHANGE[] = "UserBuff/UserBuff_UseChange";
inline constexpr char UI_USERBUFF_SCHEDULE[] = "UserBuff/UserBuff_Schedule_Main";
inline constexpr char UI_USERBUFF_SCHEDULE_ITEM[] = "UserBuff/UserBuff_Schedule_UserBuff";

inline constexpr char UI_HUNT_GROUP[] = "Stage/Hunt_Group";
inline constexpr char UI_HUNT_GROUP_LIST[] = "Stage/Hunt_Hunt";
inline constexpr char UI_HUNT_BOSSTICKET_REFILL[] = "Stage/Hunt_BossTicketRefill";
inline constexpr char UI_HUNTLIST_MAIN[] = "Stage/HuntList_Main";
inline constexpr char UI_HUNTMAP_MAIN[] = "Stage/HuntMap_Main";

inline constexpr char UI_USERINFO_MAIN[] = "UserInfo/PopUp_UserInfo_Main";
inline constexpr char UI_USERINFO_NAMECHANGE[] = "UserInfo/PopUp_UserInfo_NameChange";

inline constexpr char UI_CHAR_LEVELUP[] = "Character/Char_Levelup";
inline constexpr char UI_CHAR_STATUS[] = "Character/PopUp_Status";
inline constexpr char UI_CHAR_SUB_SKILL[] = "Character/Char_SklInfo_CharSub";
inline constexpr char UI_CHAR_MAIN_SKILL[] = "Character/Char_SklInfo_CharMain";
inline constexpr char UI_CHAR_MAIN_SKILL_EDIT[] = "Character/Char_SklInfo_EquEdit";
inline constexpr char UI_CHAR_INFO[] = "Character/PopUp_CharInfo";
inline constexpr char UI_CHAR_TRAINING[] = "Character/Training_Main";
inline constexpr char UI_CHAR_AWAKEN[] = "Character/Awaken_Main";
inline constexpr char UI_CHAR_AWAKEN_RESULT[] = "Character/PopUp_AwakenResult";
inline constexpr char UI_CHARACTER_MAIN[] = "Character/Character_Main";
inline constexpr char UI_CHAR_COLLECTION_MAIN[] = "Character/CharCollection_Main";
inline constexpr char UI_CHAR_COLLECTION_DETAIL_VIEW_MAIN[] = "Character/CharCollectionDetailView_Main";
inline constexpr char UI_CHAR_RESET_MAIN[] = "Character/CharReset_Main";
inline constexpr char UI_CHAR_RELATION_MAIN[] = "Character/CharRelation_Main";
inline constexpr char UI_CHAR_RELATION_RESET_ALERT[] = "Character/PopUp_Relation_Reset_Alert";
inline constexpr char UI_CHAR_SORTING_OPTION[] = "Character/Character_SortingOption";
inline constexpr char UI_CHAR_FILTER_OPTION[] = "Character/Character_FilterOption";
inline constexpr char UI_CHAR_NOCOLLECTION[] = "Character/Character_NoCollection";
inline constexpr char UI_CHAR_ATTR_ENCHANT[] = "Character/PopUp_AttrEnchant";
inline constexpr char UI_BATTLEUSER_INFO[] = "Character/Popup_BattleUserInfo";
inline constexpr char UI_TRAINING_MULTI[] = "Character/PopUp_Training_Multi";

inline constexpr char UI_SHOP_MAIN[] = "Shop/Shop_Main";
inline constexpr char UI_SHOP_PAY_MAIN[] = "Shop/Shop_Pay_Main";
inline constexpr char UI_SHOP_PVPBUY_ALERT[] = "Shop/PopUp_Shop_PvpBuy_Alert";
inline constexpr char UI_SHOP_PACKAGE_DETAIL[] = "Shop/PopUp_Shop_Package_Detail";
inline constexpr char UI_EVENT_BANNER[] = "Shop/PopUp_Event_Banner";
inline constexpr char UI_SHOP_BANNER[] = "Shop/PopUp_Shop_Banner";
inline constexpr char UI_SHOP_TRIGGER[] = "Shop/PopUp_Shop_Trigger";
inline constexpr char UI_SHOP_EVENT_EXCHANGE[] = "Shop/Shop_EventExchange";
inline constexpr char UI_SHOP_BATTLEPASS_MAIN[] = "Shop/Shop_BattlePass";
inline constexpr char UI_SHOP_BATTLEPASS_PREMIUM_BUY[] = "Shop/PopUp_Shop_BattlePass_PremiumBuy";
inline constexpr char UI_SHOP_BATTLEPOINT_EXCHANGE[] = "Shop/PopUp_Shop_BattlePoint_Exchange";
inline constexpr char UI_BLACK_MARKET[] = "Shop/Shop_BlackMarket";
inline constexpr char UI_BLACK_MARKET_OPEN[] = "Shop/Popup_BlackMarket_Open";

inline constexpr char UI_VIP_GUIDE[] = "Vip/Popup_Vip_Main";
inline constexpr char UI_VIP_INFO[] = "Vip/Cont_VipInfo_List";
inline constexpr char UI_VIP_GRADE[] = "Vip/Popup_Vip_Grade";

inline constexpr char UI_STORYMODE_MAIN[] = "StoryMode/StoryMode_Main";
inline constexpr char UI_STORY_MAIN[] = "StoryMode/Story_Main";
inline constexpr char UI_STORY_SOUND_DOWNLOADER[] = "StoryMode/Popup_StorySound_Downloader";
inline constexpr char UI_EVENT_STORYMODE_MAIN[] = "StoryMode/EventStoryMode_Main";

inline constexpr char UI_ACHIEVEMISSION_MAIN[] = "AchieveMission/AchieveMission_Main";
inline constexpr char UI_ACHIEVEMISSION_GAGUESPOT[] = "AchieveMission/GaugeSpot";
inline constexpr char UI_ACHIEVEMISSION_ITEM[] = "AchieveMission/AchieveMission_Cell";
inline constexpr char UI_MISSION_REWARD[] = "AchieveMission/RwdPreview";

inline constexpr char UI_BONUS_MAIN[] = "Bonus/Bonus_Main";

inline constexpr char UI_EDU_MAIN[] = "Edu/Edu_Main";

inline constexpr char UI_MAIL_MAIN[] = "Mail/Mail_Main";
inline constexpr char UI_MAIL_ITEM[] = "Mail/Mail_Cell";

inline constexpr char UI_ATTENDANCE[] = "Attendance/PopUp_Attendance";
inline constexpr char UI_MEMORIALDAY_SELECT[] = "Attendance/MemorialDaySelect";

inline constexpr char UI_FRIEND_MAIN[] = "Friend/Friend_Main";
inline constexpr char UI_FRIEND_ITEM[] = "Friend/Friend_Cell";
inline constexpr char UI_FRIEND_SEARCH[] = "Friend/PopUp_Friend_Search";
inline constexpr char UI_FRIEND_SEARCH_SUCCESS[] = "Friend/PopUp_Friend_SearchSuccess";
inline constexpr char UI_FRIEND_INFO[] = "Friend/PopUp_Friend_Info";
inline constexpr char UI_USER_DECK[] = "Friend/PopUp_User_Deck";
inline constexpr char UI_FRIEND_CHARACTER_DETAIL_VIEW_MAIN[] = "Friend/CharacterDetailView_Main";

inline constexpr char UI_GUILD_CREATE[] = "Guild/PopUp_GuildCreate";
inline constexpr char UI_GUILD_INFO[] = "Guild/PopUp_GuildInfo";
inline constexpr char UI_GUILD_MEMBER_INFO[] = "Guild/PopUp_GuildMemberInfo";
inline constexpr char UI_GUILD_MEMBER_SORTING_OPTION[] = "Guild/GuildMember_SortingOption";
inline constexpr char UI_GUILD_RANK_ITEM[] = "Guild/Guild_Rank_Cell";
inline constexpr char UI_GUILD_SETTING[] = "Guild/PopUp_Guild_Setting";
inline constexpr char UI_GUILD_SHOP_BUY_ALERT[] = "Guild/PopUp_GuildShop_Buy_Alert";
inline constexpr char UI_GUILD_SHOP[] = "Guild/Guild_Shop";
inline constexpr char UI_GUILD_DONATE[] = "Guild/PopUp_GuildDonate";
inline constexpr char UI_GUILD_GIFT[] = "Guild/PopUp_GuildGift";
inline constexpr char UI_GUILD_MSG[] = "Guild/Popup_Guild_Msg";
inline constexpr char UI_GUILD_NOTICE[] = "Guild/Popup_GuildNotice";
inline constexpr char UI_GUILD_RAID_MAIN[] = "Guild/GuildRaid/GuildRaid_Main";
inline constexpr char UI_GUILD_RAID_RESULT[] = "Guild/GuildRaid/Popup_GuildRaidResult";

inline constexpr char UI_GUILDBATTLE_MAIN[] = "GuildBattle32/GuildBattle32_Main";

inline constexpr char UI_ITEM_EMOTICON[] = "Chat/Com_Icon_Emo";
inline constexpr char UI_ITEM_SPEECHBUBBLE[] = "Chat/Com_Icon_Tool";
inline constexpr char UI_ITEM_CHATMSG_MY[] = "Chat/ChatObjMy";
inline constexpr char UI_ITEM_CHATMSG[] = "Chat/ChatObj";
inline constexpr char UI_CHATMSG_BAN[] = "Chat/Chat_Msg_Ban";
inline constexpr char UI_CHATONLY_FOOTER[] = "Chat/Chat_Only";

inline constexpr char UI_ALBA_MAIN[] = "Alba/Alba_Main";
inline constexpr char UI_ALBA_READY[] = "Alba/Alba_Ready";
inline constexpr char UI_ALBA_ITEM[] = "Alba/Btn_Work";
inline constexpr char UI_ALBA_SUBCHAR_ICON[] = "Alba/Icon_CharSub_Alba";
inline constexpr char UI_ALBA_SUBCHAR_LIST[] = "Alba/PopUp_Select_CharSub";
inline constexpr char UI_ALBA_USED_VIP[] = "Alba/PopUp_ConfirmAlbaVip";
inline constexpr char UI_ALBA_WORK[] = "Alba/Alba_Work";
inline constexpr char UI_ALBA_FAST_TICKET[] = "Alba/Alba_FastTicket";
inline constexpr char UI_ALBA_FAST_TICKET_ITEM[] = "Alba/Alba_FastTicketItem";
inline constexpr char UI_ALBA_REWARD[] = "Alba/PopUp_Alba_GetReward";
inline constexpr char UI_ALBA_REWARD_PREV[] = "Alba/PopUp_Alba_RwdPreview";
inline constexpr char UI_ALBA_REWARD_PREV_ITEM[] = "Alba/Alba_RwdPreviewItem";
inline constexpr char UI_ALBA_LEVELUP[] = "Alba/Alba_Levelup";
inline constexpr char UI_ALBA_EASY[] = "Alba/Alba_Easy";
inline constexpr char UI_ALBA_EASY_ITEM[] = "Alba/Alba_EasyItem";

inline constexpr char UI_BENEFIT_MAIN[] = "Benefits/Benefits_Main";
inline constexpr char UI_BENEFIT_ITEM[] = "Benefits/Fund_Cell";

inline constexpr char UI_RANK_MAIN[] = "Rank/Rank_Main";
inline constexpr char UI_RANK_ITEM[] = "Rank/Rank_Cell";

inline constexpr char UI_PVP_MAIN[] = "Pvp/Pvp_Main";
inline constexpr char UI_PVPLIST_MAIN[] = "Pvp/PvpList_Main";
inline constexpr char UI_PVP_RESULT[] = "Pvp/Pvp_Result";
inline constexpr char UI_PVP_RANK_CHANGE[] = "Pvp/Pvp_Rank_Effect";

inline constexpr char UI_ATTR_ATTRTICKET_REFILL[] = "AttrDungeon/PopUp_AttrTicketRefill";
inline constexpr char UI_ATTR_DUNGEON_MAIN[] = "AttrDungeon/AttrDungeon_Main";
inline constexpr char UI_ATTR_DUNGEON_CELL[] = "AttrDungeon/AttrDungeon_DayCell";
inline constexpr char UI_ATTR_DUNGEON_INFO[] = "AttrDungeon/KeUIAttrDungeonInfo";
inline constexpr char UI_ATTR_DUNGEON_ITEM[] = "AttrDungeon/AttrDungeonInfo_Cell";
inline constexpr char UI_ATTR_DUNGEON_RESULT[] = "AttrDungeon/PopUp_AttrDungeon_Result";

inline constexpr char UI_BOSS_RETRY_CELL[] = "BossRetry/BossRetry_Cell";
inline constexpr char UI_BOSS_RETRY_MAIN[] = "BossRetry/BossRetry_Main";

inline constexpr char UI_PARTYRAID_MAIN[] = "PartyRaid/PartyRaid_Main";
inline constexpr char UI_PARTYRAID_CELL[] = "PartyRaid/PartyRaid_Cell";
inline constexpr char UI_PARTYRAID_TICKET_REFILL[] = "PartyRaid/PopUp_RaidTicket_Refill";
inline constexpr char UI_PARTYRAID_PREVIEW_REWARD[] = "PartyRaid/PopUp_PartyRaid_Reward_Preview";
inline constexpr char UI_PARTYRAID_PARTY_SETTING[] = "PartyRaid/PopUp_PartyRaid_PartySetting";
inline constexpr char UI_PARTYRAID_PARTY_MATCHING[] = "PartyRaid/PopUp_PartyRaid_Matching";
inline constexpr char UI_PARTYRAID_BATTLE_RESULT[] = "PartyRaid/PopUp_PartyRaid_Result";

inline constexpr char UI_GACHA_MAIN[] = "Gacha/Gacha_Main";
inline constexpr char UI_GACHA_MENU_BTN[] = "Gacha/Gacha_Menu_Btn";
inline constexpr char UI_GACHA_NORMAL_SUCCESS[] = "Gacha/PopUp_Gacha_Rwd_1";
inline constexpr char UI_GACHA_GREAT_SUCCESS[] = "Gacha/PopUP_Gacha_Rwd_10";
inline constexpr char UI_GACHA_REWARD_PREVIEW[] = "Gacha/PopUp_Gacha_RwdPreview";
inline constexpr char UI_GACHA_EFFECT[] = "Gacha/PopUp_Gacha_GetEffect";
inline constexpr char UI_GACHA_SHOP_BUYALERT[] = "Gacha/PopUp_Gacha_PntShop_BuyAlert";

inline constexpr char UI_EXPLORE_MAIN[] = "Explore/Explore_Main";
inline constexpr char UI_EXPLORE_CELL[] = "Explore/Explore_Cell";
inline constexpr char UI_EXPLORE_PLAY[] = "Explore/Explore_Play";
inline constexpr char UI_EXPLORE_RANK[] = "Explore/PopUp_ExploreRank";
inline constexpr char UI_EXPLORE_RANKCELL[] = "Explore/ExploreRank_Cell";

inline constexpr char UI_QUEST[] = "Quest/Quest_Main";
inline constexpr char UI_QUEST2[] = "Quest/Quest2_Main";

inline constexpr char UI_LAND_WAR_MAIN[] = "LandWar/LandWar_Main";
inline constexpr char UI_LAND_WAR_SPOT[] = "LandWar/Popup_LandWar_Spot";
inline constexpr char UI_LAND_WAR_RESULT[] = "LandWar/LandWar_Result";

inline constexpr char UI_FADE_OUT[] = "UI/FadeOut_Black";

inline constexpr char UI_POPUP_LOCALE[] = "Setting/Popup_Setting_Locale";
inline constexpr char UI_POPUP_ILLUST[] = "Setting/Popup_Setting_Illust";
inline constexpr char UI_POPUP_SETTING_PUSH[] = "Setting/PopUp_Setting_Push";
inline constexpr char UI_POPUP_SETTING_GAMEALARM[] = "Setting/PopUp_Setting_GameAlarm";

inline constexpr char UI_ITEM_SELL_MAX[] = "ItemSell/Popup_ItemSellMax";
inline constexpr char UI_ITEM_SELL_MATERIAL[] = "ItemSell/Popup_ItemSellMaterial";
inline constexpr char UI_ITEM_SELL_EQUIP[] = "ItemSell/Popup_ItemSellEquip";
inline constexpr char UI_ITEM_SELL_EQUIP_PIECE[] = "ItemSell/Popup_ItemSellEquipPiece";

inline constexpr char UI_ITEM_COMPOSE_EQUIP_PIECE[] = "ItemCompose/Popup_ItemComposeEquipPiece";
inline constexpr char UI_ITEM_COMPOSE_MAX[] = "ItemCompose/Popup_ItemComposeMax";
inline constexpr char UI_ITEM_MAT_COMPOSE[] = "ItemCompose/Popup_ItemMatCompose";

inline constexpr char UI_INTRO_MOVIE[] = "Tutorial/IntroMovieController";

inline constexpr char UI_ROULETTE_MAIN[] = "Roulette/Roulette_Main";

inline constexpr char UI_EVENT_MAIN[] = "Event/Event_Main";

inline constexpr char UI_DEFENSE_MAIN[] = "Defense/Defense_Main";
inline constexpr char UI_DEFENSE_PARTY_SETTING[] = "Defense/Defense_PartySetting";
inline constexpr char UI_DEFENSE_TICKET_REFILL[] = "Defense/Defense_TicketRefill";

inline constexpr char UI_TRIAL_TOWER_RESULT[] = "TrialTower/PopUp_TrialTower_Result";

}  // namespace kest::KeDefine
