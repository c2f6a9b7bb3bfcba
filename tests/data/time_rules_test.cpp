/*
 * Pins down the second at which time-bound rules change, by moving the clock and asking the
 * holders again. Midnight in the base zone comes 3 hours after the login and midnight in the
 * server's zone 17 hours after it, so a rule tied to the wrong zone fails. Begins leaves the clock
 * at the moment it tested, and the checks that follow it run at that time unless they move the
 * clock themselves.
 */
#include "core/config/config.h"
#include "data/content/alba_data.h"
#include "data/content/day_dungeon_data.h"
#include "data/content/event_data.h"
#include "data/guild/explore_data.h"
#include "data/guild/land_war_data.h"
#include "data/missions/attendance_data.h"
#include "data/shop/gacha_data.h"
#include "data/shop/package_data.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "data/zones.h"
#include "protocol/battle_guild/explore.h"
#include "protocol/shop_event/shop_vendor.h"

namespace kest::test {
namespace {

class TimeRules : public ZonesTest {
 protected:
  // The rows go to ZonesTest before the login, so the holders work with them from the start. They
  // are made to differ in one respect, such as a daily limit, a cool time or a sale period, so
  // that a test can tell which field a rule obeys.
  TimeRules()
      : ZonesTest({{"EventShopItem", R"([{"Id": 1, "BuyDailyMax": 3}, {"Id": 2}])"},
                   {"AttendanceSpecial", R"([{"Id": 1, "Rwd": [1]}, {"Id": 2, "Rwd": [1, 1]}])"},
                   {"GachaAd", R"([{"Id": 1, "AdView": true}, {"Id": 2}, {"Id": 3, "CoolTime": 60}])"},
                   {"ShopPackage", R"([
                       {"Id": 1, "EndAt": "2026-03-11 08:00:00", "BuyMax": 1, "GoogleProductID": "a", "ShopTab": 7},
                       {"Id": 2, "StartAt": "2026-03-11 09:00:00", "EndAt": "2030-01-01 00:00:00", "BuyMax": 1,
                        "BuyResetTime": 1, "GoogleProductID": "b", "ShopTab": 7},
                       {"Id": 3, "GoogleProductID": "c", "ShopTab": 7}])"}}) {
    LogIn(login);
  }

  // The rule is false a second before `moment`, and true at it.
  static testing::AssertionResult Begins(std::int64_t moment, const std::function<bool()>& rule) {
    // The rule is called once at each time, so it may itself repeat an update that has to happen
    // under the new clock.
    At(moment - 1);
    if (rule()) return testing::AssertionFailure() << "too early";
    At(moment);
    // The << binds tighter than the ?:, so the message goes to the failure alone.
    return rule() ? testing::AssertionSuccess() : testing::AssertionFailure() << "too late";
  }
};

TEST_F(TimeRules, ThePlayersDayEndsAtMidnightOfTheBaseZone) {
  data.AttendanceBasic->Update(Share(AttendanceBasicInfoProto{.attend_date = kLoginTime}));
  EXPECT_TRUE(Begins(kBaseMidnight, [&] { return data.AttendanceBasic->HasUndoneItem(); }));

  // The first has no reward left.
  data.AttendanceSpecial->Update(
      std::vector{Share(AttendanceSpecialInfoProto{1, 1, 0}), Share(AttendanceSpecialInfoProto{2, 1, kLoginTime})});
  // Entry 1 has a date of 0, so by date alone it would be due before midnight and fail as too
  // early. Entry 2 has taken one of its two rewards and waits for the next day.
  EXPECT_TRUE(Begins(kBaseMidnight, [&] { return data.AttendanceSpecial->FindHasUndoneItem() != nullptr; }));

  data.DayDungeon->Updata({Share(DayDungeonGrpProto{.meta_id = 1, .buy_at = kLoginTime})}, {});
  EXPECT_TRUE(Begins(kBaseMidnight, [&] { return !data.DayDungeon->IsOpenGrp(1); }));

  EXPECT_TRUE(Begins(kBaseMidnight, [&] {
    // The record is fed in again on each call, so its last use is judged against the clock of that
    // call.
    data.EventDungeon->Updata(
        {Share(EventDungeonGrpProto{.dungeon_id = 1, .use_count = 2, .last_use_at = kLoginTime})});
    return data.EventDungeon->GetCurrentTrialCount(1) == 0;
  }));
  EXPECT_TRUE(Begins(kBaseMidnight, [&] {
    data.EventShopData->UpdateUserData(
        std::vector{Share(EventShopItemProto{1, 3, 3, kLoginTime}), Share(EventShopItemProto{2, 3, 3, kLoginTime})});
    return data.EventShopData->GetUserData(1)->buy_daily == 0;
  }));
  // Item 2 has no BuyDailyMax, and its count stays at 3 over the same midnight.
  EXPECT_EQ(data.EventShopData->GetUserData(2)->buy_daily, 3);
}

TEST_F(TimeRules, TheMemorialRewardWaitsOnTheChosenWeekday) {
  // kBaseMidnight begins Thursday, 12 March 2026, so three days on it is Sunday the 15th.
  constexpr std::int64_t kSunday = kBaseMidnight + 3 * kDay;
  data.User->MemorialDay.Set(DayType::DAY_SUN);
  EXPECT_TRUE(Begins(kSunday, [&] {
    // The refresh is part of the rule because the weekday has to be taken anew after the clock has
    // moved.
    data.TodayRefresh();
    return data.AttendanceMemorial->HasUndoneItem();
  }));
  data.AttendanceMemorial->SetLastReward(kSunday);
  EXPECT_FALSE(data.AttendanceMemorial->HasUndoneItem());
}

TEST_F(TimeRules, WaitsAndOffersEndOnTheSecond) {
  constexpr std::int64_t kEnd = kLoginTime + kMinute;
  EXPECT_TRUE(Begins(kEnd, [&] { return data.User->IsGetHuntReward(); }));

  // Only offer 3, with its cool time of 60 seconds, may turn free at kEnd. If 1, which needs an
  // advert, or 2, without a cool time, counted as free, the rule would hold too early.
  data.Gacha->UpdateUserData(std::vector{Share(GachaAdProto{1, 1, 0}), Share(GachaAdProto{3, 1, kLoginTime})});
  EXPECT_TRUE(Begins(kEnd, [&] { return data.Gacha->GetIsAvailableGachaFree(); }));

  data.AlbaData->Update(std::vector{Share(AlbaProto{.location = 1, .is_run = true, .alba_end_at = kEnd})});
  EXPECT_TRUE(Begins(kEnd, [&] { return data.AlbaData->AlbaStatus(1) == EAlbaStatus::Complete; }));
  EXPECT_TRUE(Begins(kEnd, [&] { return data.AlbaData->GetRemainMinutes() <= 0; }));

  data.Explore->Ing = MakeRef<KeExploreData>(Share(ExploreProto{.end_at = kEnd}));
  EXPECT_TRUE(Begins(kEnd, [&] { return data.Explore->GetStatus(data.Explore->Ing) == EExploreStatus::Finish; }));

  data.ShopTrigger->SetTriggerShopData(Share(ShopTriggerProto{.buy_end_at = kEnd}));
  // This trigger has to wait until the offer set above runs out at kEnd. The null list after it
  // must not drop it.
  data.SetShopTriggerList({Share(ShopTriggerChangeBaseProto{Share(ShopTriggerChangeAddProto{.meta_id = 2})})});
  data.SetShopTriggerList(nullptr);
  EXPECT_TRUE(Begins(kEnd, [&] { return data.ShopTrigger->GetTriggerPopupInfo() != nullptr; }));

  // These include their last second.
  data.AddShopVendor(Share(ShopVendorProto{.buy_end_at = kEnd}));
  EXPECT_TRUE(Begins(kEnd + 1, [&] { return !data.GetShopVendor(); }));
  data.EventMainData->Update(
      {Share(EventMainDataProto{.start_at = kLoginTime, .end_at = kEnd, .event_dungeon_menu = 1, .event_shop = 1})});
  const auto runs = [&] { return data.EventMainData->GetInProgressEvent(EventSystemType::Dungeon) != nullptr; };
  EXPECT_TRUE(Begins(kEnd + 1, std::not_fn(runs)));
  // Tested last, as it puts the clock back to the start of the event. The event is then running,
  // so the missing shop below is due to its type and not to the time.
  EXPECT_TRUE(Begins(kLoginTime, runs));
  EXPECT_FALSE(data.EventMainData->GetInProgressEvent(EventSystemType::Shop));
}

TEST_F(TimeRules, PackagesSellByTheServersWallClock) {
  const auto listed = [&] { return data.ShopPackage->GetAvailableItems(EShopType::PACKAGE).Count(); };
  // Package 1 ends at 08:00 in the server's zone, an hour after the login, and is still listed in
  // that second. The count of 0 right after it also shows that package 3, without dates, is not
  // listed.
  EXPECT_TRUE(Begins(kLoginTime + kHour + 1, [&] { return listed() == 0; }));
  data.ShopPackage->UpdateBuyCount(1, 1);
  data.ShopPackage->UpdateBuyCount(2, 1);
  At(kLoginTime);
  EXPECT_EQ(listed(), 0);
  // Package 2 has reached its BuyMax too, but its BuyResetTime keeps it on sale, so it appears at
  // 09:00.
  EXPECT_TRUE(Begins(kLoginTime + 2 * kHour, [&] { return listed() == 1; }));
  KeConfigManager::Current().Use3rdShop = true;
  // The packages have only a GoogleProductID, and with this switch on none of them is listed.
  EXPECT_EQ(listed(), 0);
}

TEST_F(TimeRules, AHiddenBannerReturnsAtMidnightOfTheServersZone) {
  const auto advert = Share(ShopPopupProto{.meta_id = 4, .short_cut = 13, .short_cut_item_id = 1});
  data.ShopBanner->Update({Share(ShopPopupProto{.meta_id = 1}), Share(ShopPopupProto{.meta_id = 2, .lv_min = 11}),
                           Share(ShopPopupProto{.meta_id = 3, .lv_max = 9}), advert});
  // The player is level 10, so the banners from 11 up and to 9 drop out, leaving the first one and
  // the advert.
  EXPECT_EQ(data.ShopBanner->GetAvailableItems().Count(), 2);
  data.ShopPackage->UpdateBuyCount(1, 1);
  // The advert leads to package 1, which has just sold out.
  EXPECT_FALSE(data.ShopBanner->IsAvailable(advert));

  data.ShopBanner->SetNotToday(1);
  // By then the base zone has been in its new day for 14 hours, which must not bring the banner
  // back.
  EXPECT_TRUE(Begins(kServerMidnight, [&] { return !data.ShopBanner->GetAvailableItems().empty(); }));
}

TEST_F(TimeRules, TheLandWarMovesThroughItsPhasesByItself) {
  using enum LandWarRoundType;
  tables.GameConstant()->LandWarReadyMinute = 30;
  tables.GameConstant()->LandWarBattleMinute = 90;
  constexpr std::int64_t kReadyEnd = kLoginTime + 10 * kMinute;
  data.LandWar->SetCurrentInfo(LAND_WAR_READY, kReadyEnd);

  // The minutes count from the end of the first ready phase and repeat every 120, 90 of battle and
  // 30 of ready. Minute 1300 is 100 into a round, so ready, with 20 left until the next battle;
  // 1210 is 10 into one, so battle, with 110 left.
  const struct {
    int minute;
    LandWarRoundType phase;
    double untilBattle;
  } cases[] = {{-10, LAND_WAR_READY, 10},  {0, LAND_WAR_BATTLE, 120},   {20, LAND_WAR_BATTLE, 100},
               {90, LAND_WAR_READY, 30},   {250, LAND_WAR_BATTLE, 110}, {1210, LAND_WAR_BATTLE, 110},
               {1300, LAND_WAR_READY, 20}, {1430, LAND_WAR_READY, 10}};
  for (const auto& [minute, phase, untilBattle] : cases) {
    At(kReadyEnd + minute * kMinute);
    EXPECT_EQ(data.LandWar->GetRemainMinutes(), untilBattle) << minute;
    // Asked a second time, because catching up with the phases must not move them on again.
    EXPECT_EQ(data.LandWar->GetRemainMinutes(), untilBattle) << minute;
    EXPECT_EQ(data.LandWar->CurrentRoundType.Value(), phase) << minute;
  }

  // Ready and battle now add up to 0 minutes, so stepping from round to round would never reach
  // the present. The call has to return and leave the phase as given.
  tables.GameConstant()->LandWarBattleMinute = -30;
  data.LandWar->SetCurrentInfo(LAND_WAR_BATTLE, 0);
  EXPECT_EQ(data.LandWar->CurrentRoundType.Value(), LAND_WAR_BATTLE);
}

}  // namespace
}  // namespace kest::test
