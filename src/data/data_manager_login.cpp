// Turns the login response into the player's data.
#include "core/config/config.h"
#include "core/debug.h"
#include "core/define/preference_keys.h"
#include "core/player_prefs.h"
#include "core/time/time.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/characters/growth_data.h"
#include "data/characters/party_data.h"
#include "data/content/alba_data.h"
#include "data/content/day_dungeon_data.h"
#include "data/content/defense_war_data.h"
#include "data/content/event_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/guild/explore_data.h"
#include "data/guild/guild_data.h"
#include "data/guild/land_war_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/missions/attendance_data.h"
#include "data/missions/mission_data.h"
#include "data/new_mark_data.h"
#include "data/record_lists.h"
#include "data/shop/gacha_data.h"
#include "data/shop/package_data.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "protocol/character_item/home_char.h"
#include "protocol/character_item/job.h"
#include "protocol/core/account.h"
#include "protocol/core/item.h"
#include "protocol/core/login.h"
#include "protocol/core/user.h"
#include "protocol/shop_event/shop_refresh.h"
#include "protocol/shop_event/shop_vendor.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

// Each holder's class is deduced from its Ref, so the constructor can name fields alone. The fold
// fills them from left to right, each with a default-constructed object.
template <class... Holders>
void Create(Ref<Holders>&... holders) {
  ((holders = MakeRef<Holders>()), ...);
}

// The order of the tests matters: both pointers are proved before `char_id` is read through one of
// them. A main character whose id the character table lacks makes the response unusable too,
// although the message below is only for a missing part.
bool IsUsable(const Ref<UserLoginRes>& res) {
  if (res && res->user_info && res->main_char_info) {
    return IsKnownId(KeTableManager::Instance().Character(), res->main_char_info->char_id, "character");
  }
  KeDebug::LogError("The login response lacks the user or the main character");
  return false;
}

// Comes first: every later conversion of a time needs the new zone and gap.
void FillClock(KeAccountData& data, const UserLoginRes& res) {
  data.ServerTimeZone = res.server_time_zone;
  // One reading is the server's clock and the other the device's own, taken at the same point of
  // the login.
  data.LastServerNow = KeTime::ConvertToLocalTime(res.current_server_time);
  data.LastLoggedInAt = KeTime::ConvertToLocalTime(DateTime::UtcNow());
  // Only the day of the year is kept, so 1 February becomes 32 and the year is lost.
  // TodayRefresh() writes the same field in the same form.
  data.TokenRefreshAt = KeTime::ConvertToLocalTime(res.user_info->token_refresh_at, true).DayOfYear();
  data.DayOfWeek = KeTime::NowOnBaseTimeZone().DayOfWeek();
  data.PartyRaidBaseAt = KeTime::ConvertToLocalTime(res.party_raid_base_at, true);
  data.PvpBaseAt = KeTime::ConvertToLocalTime(res.pvp_base_at, true);
}

// Relies on the empty holders that the KeAccountData constructor made. The main character needs no
// table check here because IsUsable() has done it.
void FillCharacters(KeDataManager& data, const UserLoginRes& res) {
  data.MainCharJobList = WithoutNulls(res.main_job_list);
  data.MainChar = MakeRef<KeCharData>(res.main_char_info);
  // Called once the job list and the main character of the new account are both in place.
  data.UpdateMainCharAllList();
  for (const auto& character : WithoutNulls(res.sub_char_info)) {
    // A sub character the table doesn't know is left out, and the login goes on with the others.
    if (!IsKnownId(KeTableManager::Instance().Character(), character->char_id, "character")) continue;
    data.SubChars.push_back(MakeRef<KeCharData>(character));
  }
  data.HomeCharImageList = WithoutNulls(res.home_char_image_list);
  // The loop below only appends, so the list has to be emptied first. Each choice is a new record
  // copied from the stored one, so setting a field of a choice leaves HomeCharImageList as the
  // server sent it.
  data.HomeCharImageChoices.clear();
  for (const auto& stored : data.HomeCharImageList)
    data.HomeCharImageChoices.push_back(Share(HomeCharImageProto(*stored)));
  // The parties of the response go in before the empty defense war party. In the reverse order the
  // response could put a stored one back.
  data.Party->Update(res.party_info);
  // The defense war's party is planned anew for each group.
  data.Party->Update(Share(PartyProto{.party_type = PartyType::PARTY_DEFENSE_WAR}));
  data.Deck->Update(res.deck_group_list);
  data.EduPoint->Update(res.edu_info);
  data.RelationData->Update(res.relation_list);
}

// Serves record types whose id fields have different names: `id` points to the member to read,
// while the amount must be called `count` in all of them. A record with id 7 and count 3 becomes
// {7, 3}. Nulls and ids missing from `table` are dropped, and two records with the same id stay
// two entries.
template <class Record>
void FillStacks(KeStackableData& stacks, const List<Ref<Record>>& records, int Record::* id, const KeTable& table) {
  List<KeStackableItemDiff> counts;
  for (const auto& record : WithoutNulls(records)) {
    if (IsKnownId(table, (*record).*id, "item")) counts.push_back({.Id = (*record).*id, .Count = record->count});
  }
  stacks.Update(counts);
}

// Each call must pair the stack, the records and the table of the same kind of item. The compiler
// checks that the records fit the id member, but not the stack or the table, because those have
// the same type in each call. A wrong table would drop good ids or let foreign ones in.
void FillItems(KeAccountData& data, const UserLoginRes& res) {
  const auto& tables = KeTableManager::Instance();
  FillStacks(*data.CharPiece, res.char_pieces, &CharPieceProto::char_piece_id, tables.ItemPieceChar());
  data.Equip->Update(res.equips);
  FillStacks(*data.Material, res.materials, &MaterialProto::material_id, tables.ItemMat());
  FillStacks(*data.Jewel, res.jewels, &JewelProto::jewel_id, tables.ItemJewel());
  FillStacks(*data.EquipPiece, res.equip_pieces, &EquipPieceProto::equip_piece_id, tables.ItemPieceEquip());
  data.CharPieceExchange->Update(res.char_piece_exchange_list);
}

// The counts live in the user's data, so User must exist before this runs. A shop missing from the
// list keeps the count that User was built with, and if a shop is listed twice the later entry
// wins.
void FillRefreshCounts(KeUserData& user, const List<Ref<ShopRefreshProto>>& shops) {
  for (const auto& shop : WithoutNulls(shops)) {
    // The id comes from the server as a number. One that matches no case falls to the default and
    // changes nothing.
    switch (static_cast<EShopRefreshType>(shop->refresh_id)) {
      case EShopRefreshType::GENERAL: user.ShopGeneralRefreshCount.Set(shop->turn_renew_cnt); break;
      case EShopRefreshType::PVP: user.ShopPvpRefreshCount.Set(shop->turn_renew_cnt); break;
      case EShopRefreshType::GUILD: user.ShopGuildRefreshCount.Set(shop->turn_renew_cnt); break;
      case EShopRefreshType::VIP: user.ShopVipRefreshCount.Set(shop->turn_renew_cnt); break;
      default: break;
    }
  }
}

// Dereferences User for the refresh counts, so OnLogin() has to create it first. The four gacha
// lists all go into the one Gacha holder.
void FillShops(KeAccountData& data, const UserLoginRes& res) {
  FillRefreshCounts(*data.User, res.shop_refresh_list);
  data.Gacha->UpdateUserData(res.gacha_ad_list);
  data.Gacha->UpdateUserData(res.gacha_event_list);
  data.Gacha->UpdateUserData(res.gacha_regular_list);
  data.Gacha->UpdateUserData(res.gacha_once_list);
  data.ShopTrigger->SetTriggerShopData(res.shop_trigger);
  data.ShopPeriod->Update(res.shop_period_list);
  data.ShopPackage->Update(res.shop_package_list);
  data.ShopBanner->Update(res.shop_popup_list);
  data.VipBenefit->UpdateShopVipExp(res.shop_vip_exp_info);
  data.VipBenefit->UpdateShopVipFund(res.shop_vip_fund_info);
  data.ShopPass->Update(res.pass_list);
  data.ShopVendorList = WithoutNulls(res.shop_vendor_list);
}

void FillProgress(KeAccountData& data, const UserLoginRes& res) {
  data.AlbaData->Update(res.alba_list);
  data.DefenseWar->Update(res.defense_war);
  data.DayDungeon->Updata(res.day_dungeon_grp_list, res.day_dungeon_stage_list);
  data.AttendanceBasic->Update(res.attendance_basic_info);
  data.AttendanceSpecial->Update(res.attendance_special_info);
  data.TimeMission->Update(res.time_mission_list);
  data.TimeMission->UpdateData(res.time_mission_data_list);
  data.LandWar->SetCurrentInfo(res.land_war_current_round_type, res.land_war_current_round_time);
  // Goes through the setter instead of the field because the setter limits the id to what the
  // tower's table holds.
  data.SetTrialTowerMetaID(res.trial_tower_meta_id);
}

// Does nothing when the configuration turns it off or no server is selected. Whether the role is
// new is judged by the level in the selected server's entry, not by the level in the response: an
// entry with level 0 and a user with level 1 give a new role of level "1".
void ReportRole(const KeDataManager& data, const UserProto& user) {
  if (!KeConfigManager::Current().NerionEnabled || !data.SelectServer) return;
  data.Events->RoleLoggedIn.OnNext({.isNew = data.SelectServer->lv == 0,
                                    .roleId = std::to_string(user.user_idx),
                                    .roleName = user.user_name,
                                    .roleLevel = std::to_string(user.lv)});
}

}  // namespace

// Gives the holders an empty object each, so readers can go through them even when nobody is
// logged in. User and MainChar are not among them: OnLogin() fills those, and a null User is how
// Account() in the table queries recognizes that there is no player. A new holder has to be added
// here as well, or reading it before a login would go through null.
KeAccountData::KeAccountData() {
  Create(CharacterCollection, PartyList, Party, Deck, RelationData, EduPoint);
  Create(Equip, Material, Jewel, EquipPiece, CharPiece, CharPieceExchange);
  Create(NewMark, UserSetting, Mission, Achieve, StarterMission, TimeMission);
  Create(AttendanceBasic, AttendanceSpecial, AttendanceMemorial, AlbaData, DayDungeon, DefenseWar);
  Create(EventMainData, EventMainStory, EventBanner, EventShopData, EventDungeon);
  Create(Gacha, ShopRefresh, ShopPeriod, ShopPackage, ShopBanner, ShopTrigger, ShopPass, VipBenefit);
  Create(Guild, GuildWar, GuildRaidData, LandWar, Explore);
}

bool KeDataManager::OnLogin(Ref<UserLoginRes> res) {
  // Tested before anything is changed, so a refused response leaves the previous account as it
  // was.
  if (!IsUsable(res)) return false;

  // Replaces only the KeAccountData part of this object; what KeDataManager itself declares is
  // untouched. The holders become new objects, so a Ref kept from before the login still points to
  // the old account's data.
  static_cast<KeAccountData&>(*this) = KeAccountData();
  StatisticsExp.Set(0);
  StatisticsGold.Set(0);
  IsSessionInvalid = false;
  IsBadClientRevision = false;

  FillClock(*this, *res);
  TokenId = res->noti_server_token;
  // Must come after the reset, which leaves no user, and before FillShops(), which writes into it.
  User = MakeRef<KeUserData>(res->user_info, res->user_alba, res->tokens);
  FillCharacters(*this, *res);
  FillItems(*this, *res);
  FillShops(*this, *res);
  FillProgress(*this, *res);
  UserSetting->UpdateInfo(res->user_setting_info);
  RealTimeNotice = res->notice;
  EnableSubwayModeSetting = PlayerPrefsExt::GetBool(KeDefine::SET_ILLUST_SUBWAY_SETTING, false);
  // The stored value counts only while the setting is on. With the setting off the mode is false,
  // and the stored value stays in the preferences.
  IsSubwayMode = EnableSubwayModeSetting && PlayerPrefsExt::GetBool(KeDefine::SET_ILLUST_SUBWAY_VALUE, false);
  // Comes last, so that the event is raised when the account is completely filled.
  ReportRole(*this, *res->user_info);
  return true;
}

}  // namespace kest
