/*
 * Checks how a login fills the holders, sets the clock and reports the player, and what is left
 * once the game is unloaded. A test alters the ready-made login or builds one from JSON with
 * LoginWith, then hands it to LogIn, or straight to OnLogin where the result or the device's clock
 * matters. The outcome is mostly read back through the holders' own lookups and not from the
 * message, so a list that is decoded but never passed on gets noticed. Expected errors are
 * announced before the login that causes them.
 */
#include "core/config/config.h"
#include "core/time/time.h"
#include "data/characters/char_data.h"
#include "data/characters/growth_data.h"
#include "data/characters/party_data.h"
#include "data/content/alba_data.h"
#include "data/content/day_dungeon_data.h"
#include "data/content/defense_war_data.h"
#include "data/content/event_data.h"
#include "data/data_events.h"
#include "data/guild/guild_data.h"
#include "data/guild/land_war_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/missions/attendance_data.h"
#include "data/missions/mission_data.h"
#include "data/shop/gacha_data.h"
#include "data/shop/package_data.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "data/zones.h"
#include "engine/records/codec.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/core/account.h"
#include "protocol/core/item.h"
#include "support/expected_errors.h"
#include "tables/client/text.h"

namespace kest::test {
namespace {

using testing::ElementsAre;
using Login = ZonesTest;

// Decodes the members as a login answer, then takes the server time, the user and the main
// character from a new sample, since OnLogin fails without a user or a known main character.
// Anything the members say about those three is overwritten; the rest, the time zone included,
// stands as given.
Ref<UserLoginRes> LoginWith(const std::string& members) {
  const auto res = records::Decode<UserLoginRes>("{" + members + "}");
  const auto sample = SampleLogin();
  res->current_server_time = sample->current_server_time;
  res->user_info = sample->user_info;
  res->main_char_info = sample->main_char_info;
  return res;
}

// A plain TEST without the fixture that brings the tables, so both calls fall back on the device's
// clock, and ConvertToLocalTime even ignores its 5.0. The clock is set by hand so that the two
// readings in each check agree.
TEST(ServerClock, IsTheDevicesUntilTheTablesAreLoaded) {
  Clock::SetUtcSeconds(kLoginTime);
  EXPECT_EQ(KeTime::NowOnBaseTimeZone(), DateTime::Now());
  EXPECT_EQ(KeTime::ConvertToLocalTime(5.0), DateTime::Now());
}

TEST_F(Login, SetsTheClockByTheServersAndKeepsTheZonesApart) {
  // The device is 90 seconds behind when the login arrives. At kLoginTime - 30 a minute has passed
  // on it, so the server's 07:00 has become 07:01; a clock that ignored the difference would still
  // be short of 07:00.
  At(kLoginTime - 90);
  login->user_info->token_refresh_at = kBaseMidnight;
  ASSERT_TRUE(data.OnLogin(login));
  At(kLoginTime - 30);

  const DateTime now(2026, 3, 11, 7, 1);
  EXPECT_EQ(KeTime::NowOnServerTimeZone(), now);
  EXPECT_EQ(KeTime::NowOnBaseTimeZone(), DateTime(2026, 3, 11, 21, 1));
  // 90.5 seconds after the epoch is 00:01:30.5 in UTC and nine hours more in the base zone. The
  // half second must survive the conversion.
  EXPECT_EQ(KeTime::ConvertToLocalTime(90.5, true), DateTime(1970, 1, 1, 9, 1, 30).AddMilliseconds(500));
  EXPECT_TRUE(KeTime::GetIsInProgress(now, now));
  // With both bounds at this very second the period is in progress, unless the third argument is
  // true.
  EXPECT_FALSE(KeTime::GetIsInProgress(now, now, true));
  // At this moment the base zone enters 12 March while the server's zone is at 10:00 on the 11th,
  // so the day tells which zone was used.
  EXPECT_EQ(data.TokenRefreshAt, DateTime(2026, 3, 12).DayOfYear());
  EXPECT_EQ(data.DayOfWeek, 3);
}

TEST_F(Login, FillsEveryHolder) {
  // Some lists carry more than a plain entry: an equipment index and a token given twice, a
  // material with a count of 0, and a vendor without an end time.
  LogIn(LoginWith(R"(
    "sub_char_info": [{"char_id": 1003, "star_lv": 4}], "main_job_list": [{"job_type": "JT_SWORDMAN", "job": 4}],
    "equips": [{"equip_id": 101, "equip_idx": "a"}, {"equip_id": 101, "equip_idx": "a", "over_enchant": 3}],
    "materials": [{"material_id": 1, "count": 11}, {"material_id": 2, "count": 0}],
    "jewels": [{"jewel_id": 101, "count": 12}], "equip_pieces": [{"equip_piece_id": 1, "count": 13}],
    "char_pieces": [{"char_piece_id": 1001, "count": 14}], "char_piece_exchange_list": [{"char_piece_id": 1001, "count": 2}],
    "tokens": [{"token_id": 22, "count": 4}, {"token_id": 22, "count": 9}], "user_alba": {"alba_lv": 2},
    "party_info": [{"party_type": "PARTY_PVP", "char_id_list": [1, 1003]}, {"party_type": "PARTY_DEFENSE_WAR", "char_id_list": [1]}],
    "deck_group_list": [{"deck_group_idx": 2, "group_name": "Mine"}], "edu_info": {"charm": 3, "grace": 4},
    "relation_list": [{"relation_id": 1}], "alba_list": [{"location": 2, "location_lv": 1, "is_run": true}],
    "defense_war": {"step": 3}, "day_dungeon_grp_list": [{"meta_id": 1, "step": 2}], "day_dungeon_stage_list": [{"meta_id": 5}],
    "attendance_basic_info": {"five_attend_cnt": 2}, "attendance_special_info": [{"meta_id": 1}],
    "time_mission_list": [{"meta_id": 1, "total_cnt": 3}], "time_mission_data_list": [{"meta_id": 1, "total_cnt": 3}],
    "gacha_ad_list": [{"meta_id": 1, "buy_cnt": 1}], "gacha_event_list": [{"meta_id": 1, "mileage": 2}],
    "gacha_regular_list": [{"meta_id": 1, "sale_buy_cnt": 3}], "gacha_once_list": [{"meta_id": 1, "buy_at": 4}],
    "shop_package_list": [{"meta_id": 1, "buy_cnt": 1}], "shop_popup_list": [{"meta_id": 8}], "shop_period_list": [{"meta_id": 1}],
    "shop_vip_exp_info": {"buy_cnt": 6}, "shop_vip_fund_info": {"is_buy": true}, "pass_list": [{"meta_id": 1, "pass_point": 30}],
    "shop_trigger": {"buy_end_at": 4000000000}, "shop_vendor_list": [{"shop_id": 1}, {"shop_id": 2, "buy_end_at": 4000000000}],
    "shop_refresh_list": [{"refresh_id": 4, "turn_renew_cnt": 2}, {"refresh_id": 5, "turn_renew_cnt": 2}],
    "user_setting_info": {"explore_open_noti_off": true, "push_off_list": [3]}, "home_char_image_list": [{"char_id": 1003}],
    "land_war_current_round_type": "LAND_WAR_READY", "land_war_current_round_time": 1773231000, "trial_tower_meta_id": 7)"));

  EXPECT_EQ(data.GetOwnAsset(CostType::DiaFreeFirst), 600);
  EXPECT_EQ(data.GetOwnAsset(CostType::Material, 1), 11);
  // Of the two entries for token 22 the first one counts, 4 and not 9.
  EXPECT_EQ(data.User->PvpTicket.Value(), 4);
  EXPECT_EQ(data.User->ShopVipRefreshCount.Value(), 2);
  // The refresh entry 5 carries a 2 as well, which must not end up in this counter.
  EXPECT_EQ(data.User->ShopDefenseRefreshCount.Value(), 0);
  EXPECT_EQ(data.MainChar->Job, 4);
  EXPECT_EQ(data.GetCharById(1003)->StarLevel, 4);
  EXPECT_EQ(data.GetCharById(1003)->Name.Value(), GetCharName(1003));
  EXPECT_EQ(data.HomeCharImageList.Count(), 1);
  // Both entries have the index "a", so they make one piece, and it has the over_enchant of the
  // later entry.
  ASSERT_EQ(data.Equip->Items.Count(), 1);
  EXPECT_EQ(data.Equip->Get("a")->OverEnchantUpgrade, 3);
  // Material 2 came with a count of 0 and is not kept.
  EXPECT_EQ(data.Material->Items.Count(), 1);
  EXPECT_EQ(data.Jewel->GetCount(101), 12);
  EXPECT_EQ(data.EquipPiece->GetCount(1), 13);
  EXPECT_EQ(data.CharPiece->GetCount(1001), 14);
  EXPECT_EQ(data.CharPieceExchange->GetExchangeCount(1001), 2);
  EXPECT_TRUE(data.Party->IsJoined(1003, PartyType::PARTY_PVP));
  EXPECT_FALSE(data.Party->IsJoined(1003, PartyType::PARTY_BOSS));
  EXPECT_TRUE(data.IsExistPartySet(PartyType::PARTY_DEFENSE_WAR, {}));
  EXPECT_EQ(data.Deck->GetDeckGroup(2)->group_name, "Mine");
  EXPECT_EQ(data.EduPoint->Total(), 7);
  EXPECT_EQ(data.RelationData->relations.Count(), 1);
  EXPECT_TRUE(data.AlbaData->IsAlbaByAlbaLocation(2, 1));
  EXPECT_EQ(data.DefenseWar->Step, 3);
  EXPECT_EQ(data.DayDungeon->GetStateByGrpId(1), 2);
  EXPECT_TRUE(data.DayDungeon->GetStageById(5));
  EXPECT_EQ(data.AttendanceBasic->item->five_attend_cnt, 2);
  EXPECT_TRUE(data.AttendanceSpecial->IsOpenItem());
  EXPECT_TRUE(data.TimeMission->HasCanRewardItem());
  EXPECT_EQ(data.Gacha->GetUserGachaAdData(1)->buy_cnt, 1);
  EXPECT_EQ(data.Gacha->GetUserGachaEventData(1)->mileage, 2);
  EXPECT_EQ(data.Gacha->GetUserGachaRegularData(1)->sale_buy_cnt, 3);
  EXPECT_EQ(data.Gacha->GetUserGachaOnceData(1)->buy_at, 4);
  EXPECT_EQ(data.ShopPackage->GetPaidCount(1), 1);
  // Stops the test here if the list is empty, because front() may not be called on an empty list.
  ASSERT_FALSE(data.ShopBanner->PopupItems.empty());
  EXPECT_EQ(data.ShopBanner->PopupItems.front()->meta_id, 8);
  EXPECT_TRUE(data.ShopPeriod->Get(1));
  EXPECT_EQ(data.VipBenefit->ShopVipExp->buy_cnt, 6);
  EXPECT_TRUE(data.VipBenefit->ShopVipFund->is_buy);
  EXPECT_EQ(data.ShopPass->Get(1)->pass_point, 30);
  EXPECT_TRUE(data.ShopTrigger->IsEnableShopTrigger());
  // The first vendor has no end time and counts as over, so the second is returned, as the very
  // object in the list.
  EXPECT_EQ(data.GetShopVendor(), data.ShopVendorList[1]);
  EXPECT_THAT(data.UserSetting->NotiOff, ElementsAre(NotiType::ExploreOpen));
  // The round's time in the login lies 600 seconds after the login itself.
  EXPECT_EQ(data.LandWar->GetRemainMinutes(), 10);
  EXPECT_EQ(data.TrialTowerMetaID, 7);
  EXPECT_EQ(GetString("$Father.Name and $Daughter.Name"), "Robin and Poppy");
}

TEST_F(Login, LeavesNothingOfTheLastAccountButWhatTheTitleSet) {
  login->materials = {Share(MaterialProto{.material_id = 1, .count = 5})};
  LogIn(login);
  // The server and the bundle number are the two values that must outlive the unload. What is set
  // after them belongs to the account or the session and must go.
  data.SelectServer = Share(ServerProto{.server_idx = 3});
  data.AssetBundleNo = 12;
  data.UpdateGuild(Share(GuildProto{.guild_idx = 5, .guild_crystal = 40}));
  data.UpdateGuildSchedule(Share(GuildInfoRes{.guild_raid_end_at = 99}));
  data.EventMainData->Update({MakeRef<EventMainDataProto>(), MakeRef<EventMainDataProto>()});
  data.SetClearRelationStory(1);
  data.ShopRefresh->SetDue(EShopRefreshType::VIP, true);
  data.StatisticsGold.Set(9);
  data.IsSessionInvalid = true;
  data.IsBadClientRevision = true;

  data.OnUnloadGame();
  EXPECT_FALSE(data.User);
  // This login does not carry the material added above, so anything found in Material afterwards
  // would be left over from the first one.
  LogIn();

  EXPECT_EQ(data.GetOwnAsset(CostType::GuildCrystal), 0);
  EXPECT_EQ(data.GuildRaidEndAt, 0);
  EXPECT_TRUE(data.EventMainData->Items.empty());
  EXPECT_TRUE(data.Material->Items.empty());
  EXPECT_FALSE(data.IsClearRelationStory(1));
  EXPECT_FALSE(data.ShopRefresh->IsDue(EShopRefreshType::VIP));
  EXPECT_EQ(data.StatisticsGold.Value(), 0);
  EXPECT_FALSE(data.IsSessionInvalid || data.IsBadClientRevision);
  // Exactly the new login's characters; had the old list been added to instead of replaced, there
  // could be more.
  EXPECT_EQ(data.SubChars.Count(), 2);
  EXPECT_EQ(data.SelectedServerIdx(), 3);
  EXPECT_EQ(data.AssetBundleNo, 12);
}

TEST_F(Login, ABadEntryCostsOnlyItself) {
  ExpectError("null");
  ExpectError("no character 999");
  ExpectError("no item 999");
  ExpectError("no equipment 999");
  // The round time is the lowest 64-bit value and the zone the highest 32-bit one, so the date
  // arithmetic has to cope with both ends.
  LogIn(LoginWith(R"(
    "sub_char_info": [null, {"char_id": 999}, {"char_id": 1001, "char_param": null, "char_equip": [null]}],
    "materials": [null, {"material_id": 999, "count": 1}, {"material_id": 1, "count": 1}],
    "equips": [null, {"equip_id": 999}, {"equip_id": 101}], "tokens": [null], "party_info": [null], "main_job_list": [null],
    "deck_group_list": [null], "alba_list": [null], "shop_refresh_list": [null], "shop_vendor_list": [null],
    "jewels": null, "pass_list": [null], "land_war_current_round_type": "LAND_WAR_BATTLE",
    "land_war_current_round_time": -9223372036854775808, "server_time_zone": 2147483647)"));

  // The null and the unknown 999 are dropped, but 1001 stays although its char_param and its only
  // equipment entry are null.
  EXPECT_EQ(data.SubChars.Count(), 1);
  EXPECT_EQ(data.MainCharAllList.Count(), 3);
  EXPECT_EQ(data.Material->Items.Count(), 1);
  EXPECT_EQ(data.Equip->Items.Count(), 1);
  EXPECT_EQ(data.GetPartyBattlePoint(PartyType::PARTY_NORMAL), 1000);
  EXPECT_FALSE(data.GetShopVendor());
}

TEST_F(Login, FailsCleanlyWithoutAUserOrAMainCharacter) {
  // The errors are announced in another order than they occur in: the unknown character comes
  // first below.
  ExpectError("lacks the user");
  ExpectError("no character 999");
  // An unknown id fails the whole login here, while in sub_char_info it costs just that entry.
  login->main_char_info->char_id = 999;
  EXPECT_FALSE(data.OnLogin(login));
  login->user_info = nullptr;
  EXPECT_FALSE(data.OnLogin(login));
  EXPECT_FALSE(data.User);
}

TEST_F(Login, ReportsTheRoleAndEachActiveDayOnce) {
  List<std::string> reports;
  // Subscribed once, ahead of three logins, so a login must not replace the events object or its
  // subscribers.
  data.Events->RoleLoggedIn.Subscribe(
      [&](const auto& role) { reports.push_back(role.isNew ? "new" : role.roleLevel); });
  data.Events->UserExperience.Subscribe([&](const auto& event) { reports.push_back("day " + event.value); });
  data.SelectServer = MakeRef<ServerProto>();
  // With the switch off the first login is not reported, so three logins give two role reports.
  KeConfigManager::Current().NerionEnabled = false;
  LogIn();
  KeConfigManager::Current().NerionEnabled = true;
  LogIn();
  // With lv left at its default the role was reported as new. Now it is not, and the level
  // reported is 10, not this 5.
  data.SelectServer->lv = 5;
  LogIn();
  // The repeated "2" must be swallowed, while "3" is a new day and is reported.
  for (const char* day : {"2", "2", "3"}) data.UserExperienceEvent("active_days", day);

  EXPECT_THAT(reports, ElementsAre("new", "10", "day 2", "day 3"));
}

}  // namespace
}  // namespace kest::test
