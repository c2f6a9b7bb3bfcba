/*
 * Runs a logged-in client against a loopback server while the tests move its clock, to check what
 * a new day, a pause, a state change and the end of a session do to the player's data. The fixture
 * points the entry URL at that server, so a test first scripts replies with Answer(), then shifts
 * the time or changes state, and waits for requests, windows or values to show the outcome. Most
 * checks need frames to run between cause and effect, which Linger() and the waits provide.
 */
#include <gmock/gmock.h>

#include "core/config/entry_meta.h"
#include "core/game_lifecycle_manager.h"
#include "core/states/game_state_manager.h"
#include "core/time/time.h"
#include "data/items/equip_data.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "net/api_server.h"
#include "protocol/core/enums.h"
#include "support/loopback_server.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/item_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest {
namespace {

using Lifecycle = KeGameLifecycleManager;

class LifeCycle : public test::WindowTest {
 protected:
  // The server and the login are member initialisers, so both are ready before this body uses
  // them.
  LifeCycle() { data.EntryMeta = Share(KeEntryMeta{.EntryUrl = server.Url("/")}); }

  void Answer(const std::string& request, std::string body = "{}") {
    server.On("/" + request, {.headers = {{"Kest-Result", "KTR_SUCCESS"}}, .body = body});
  }
  // Adds to the current reading, so calls build on each other: 10.02 minutes moves the clock on by
  // 601.2 seconds. It runs no frames itself.
  static void PassMinutes(double minutes) { Clock::SetUtcSeconds(Clock::UtcSeconds() + minutes * 60); }
  // For what must not happen: the game runs its own while, then every request it sent meanwhile is answered.
  void Linger(double seconds) {
    Step(seconds);
    WaitUntil(
        [] {
          // A client that has made no API server yet has nothing to wait for, so an empty handle
          // counts as idle.
          const Handle<KTApiServer> api = KTApiServer::Existing();
          return !api || api->IsIdle();
        },
        "the answers to the client's requests");
  }

  test::LoopbackServer server;
  KeDataManager& data = test::LogIn();
};

TEST_F(LifeCycle, EachNewDayIsRefreshedOnce) {
  Answer("AttendanceMemorialInfoReq");
  Answer("AchieveMissionInfoReq");
  Lifecycle::Instance().OnLogin();
  for (int day = 1; day <= 2; ++day) {
    Linger(4);
    // Day 1 expects 0 requests, so the login alone refreshes nothing; day 2 expects the 2 of the
    // first refresh, so a repeat during the four seconds would show.
    EXPECT_EQ(server.Requests().size(), 2 * (day - 1));
    // Emptied first, so that a count above zero can only come from the refresh.
    data.User->BossTicket.Set(0);
    PassMinutes(24 * 60);
    WaitUntil([&] {
      return server.RequestCount("/AchieveMissionInfoReq") == day &&
             server.RequestCount("/AttendanceMemorialInfoReq") == day;
    });
    EXPECT_GT(data.User->BossTicket.Value(), 0);
  }
}

TEST_F(LifeCycle, PushesGoStaleAfterMoreThanTenMinutesAway) {
  Lifecycle::Instance();
  // Exactly ten minutes is still fresh and 1.2 seconds more is stale. The short absence comes last
  // to show that the flag is cleared again.
  for (const double minutes : {10.0, 10.02, 1.0}) {
    MainLoop::SetPaused(true);
    PassMinutes(minutes);
    MainLoop::SetPaused(false);
    EXPECT_EQ(Lifecycle::IsNotiPause(), minutes > 10) << minutes;
  }
}

TEST_F(LifeCycle, NotificationsArePlannedForWhatIsAheadAndSwitchedOn) {
  // Joins the pushes as key@minutes with no separator, so an empty string means that none is
  // planned.
  const auto plan = [&](double idleMinutes, List<int> switchedOff) {
    data.User->LastHuntRewardAt.Set(KeTime::NowOnServerTimeZone().AddMinutes(-idleMinutes));
    data.UserSetting->PushOff = switchedOff;
    std::string planned;
    for (const KeLocalPush& push : Lifecycle::PlanLocalPushes()) planned += Format("{0}@{1}", push.key, push.minutes);
    return planned;
  };
  // After 650 idle minutes the 10-hour mark (600) is past and the 12-hour one (720) is 70 minutes
  // ahead. At 730 both are past. With no idle time both lie ahead, and switching off 3 leaves only
  // the 10-hour push.
  EXPECT_EQ(plan(650, {}), "12hour_autoreward_push_id@70");
  EXPECT_EQ(plan(730, {}), "");
  EXPECT_EQ(plan(0, {3}), "10hour_autoreward_push_id@600");
  data.SkipLocalPush = true;
  EXPECT_EQ(plan(0, {}), "");
}

TEST_F(LifeCycle, TheGuildTabOpensOnlyWithItsData) {
  AddTemplate("UI/Home/Home_Main", R"(<Node script="KeUIMain" fill="night"/>)");
  AddTemplate("UI/Guild/Guild_Main", R"(<Node script="KeUIMain" fill="night"/>)");
  Answer("GuildInfoReq", R"({"guild_idx": 0, "last_land_war_grade": 4})");
  Answer("GuildApplyInfoReq", R"({"apply_guild": {}})");
  AddTemplate("UI/Battle/Battle_Main", R"(<Node script="KeUIMain"/>)");
  KeGameStateManager& states = KeGameStateManager::Instance();
  Wait("Home_Main");

  states.ChangeState(EGameState::Guild);
  // Leaving before any frame has run abandons the change, so the guild's answer must not reach the
  // user data: the grade stays 0 and not 4.
  states.ChangeState(EGameState::Home);
  Linger(1);
  EXPECT_EQ(data.User->LastGuildLandWarGrade, 0);

  states.ChangeState(EGameState::Guild);
  // The state does not change within the call, because the guild's data has to arrive first.
  EXPECT_EQ(states.CurrentState(), EGameState::Home);
  Wait("Guild_Main");
  EXPECT_EQ(data.User->LastGuildLandWarGrade, 4);
  WaitUntil([&] { return data.IsApplyGuild; });
}

TEST_F(LifeCycle, ExpressionsSeeThePlayerUntilTheSessionEnds) {
  data.User->DaughterName.Set("Pip");
  EXPECT_EQ(GetString("{$Daughter.Name} {$Gold.Has(10000)} {$Gold.Has(10001)} {$Char.Has(1002)}"),
            "Pip True False True");

  const KeTableManager& tables = KeTableManager::Instance();
  const auto helmet = MakeRef<KeEquipItemData>(tables.ItemEquip()
                                                   .Find([&](const auto& row) {
                                                     return tables.ItemEquipType()[row->Type]->Slot ==
                                                            static_cast<int>(EquipSlotType::HELMET);
                                                   })
                                                   ->Id);
  // The item with id -1 stands ahead of the helmet, so the lookup has to get past it.
  data.Equip->Items = {MakeRef<KeEquipItemData>(-1), helmet};
  const char* question = "{$Daughter.IsAvailableEquip(HELMET)} {$Daughter.IsEquipped(HELMET)}";
  EXPECT_EQ(GetString(question), "True False");
  // Putting the helmet on a character flips both answers: it is no longer available, but equipped.
  helmet->CharId = 1001;
  EXPECT_EQ(GetString(question), "False True");

  data.OnUnloadGame();
  EXPECT_EQ(GetString("{$Daughter.Name} {$Gold.Has(1)}"), "Daughter False");
  // The names typed for a new account serve until it exists.
  data.TypedDaughterName = "Typed";
  EXPECT_EQ(GetString("{$Father.Name} {$Daughter.Name}"), "Father Typed");
}

}  // namespace
}  // namespace kest
