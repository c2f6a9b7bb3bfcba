#include "core/time/time.h"
#include "data/content/event_data.h"
#include "engine/async/clock.h"
#include "engine/widgets/button.h"
#include "protocol/shop_event/event_dungeon.h"
#include "server/handlers/event_dungeon_state.h"
#include "server/server_rules/events.h"
#include "support/game_test.h"

namespace kest::test {
namespace {

constexpr int kFestival = 11;

class EventHub : public GameTest {
 protected:
  EventHub() {
    // Half a day into a round of events.
    const std::int64_t now = Clock::UtcSeconds();
    Clock::SetUtcSeconds(now - now % server::kEventCycleSeconds + server::kSecondsPerDay / 2);
    Login();
  }
  bool IsLocked(std::string_view button) { return !Visible(button)->Find("Button")->Get<Button>()->IsInteractable(); }
};

TEST_F(EventHub, LeadsToItsDungeonsAndShopUntilItsPartsEnd) {
  Tap("OnBtnEventDungeon");
  Tap("NotToday");
  EXPECT_TRUE(Data().EventBanner->GetIsShowed(kFestival));

  // Each visit of the dungeons asks for their progress; the back key leads to the hub first.
  const int asked = Hooks().Count("EventDungeonInfoReq");
  Tap("OnBtnDungeonMain");
  WaitUntil([&] { return Hooks().Count("EventDungeonInfoReq") == asked + 1; }, "the dungeons' progress");
  Back();
  Wait("m_goBase");
  EXPECT_TRUE(Visible("Event_Main"));

  // The hub's shop shows no banner over it.
  Tap("OnBtnExchange");
  Wait("Shop_EventExchange");
  Linger(1);
  EXPECT_FALSE(Visible("PopUp_Event_Banner"));
  Back();

  // The dungeons and the story close a day before the event does; the shop stays open.
  Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kEventRunSeconds - server::kSecondsPerDay);
  WaitUntil([&] { return IsLocked("m_goBattle") && IsLocked("m_goReply"); }, "the dungeons to close");
  EXPECT_FALSE(IsLocked("m_goExchange"));

  Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kSecondsPerDay);
  WaitUntil([&] { return !Visible("Event_Main"); }, "the hub to close");
  WaitForText("This event is over.");
}

// The dungeons left open over midnight give their cells the day's tries back, which the day's turn fetched.
TEST_F(EventHub, TheOpenDungeonsGetTheirTriesBackAtMidnight) {
  Edit([](server::Call& call) {
    call.State<server::EventDungeonState>() = {
        .round_start = server::EventRoundStart(call),
        .groups = {Share(EventDungeonGrpProto{.dungeon_id = 1, .use_count = 2, .last_use_at = call.now})}};
  });
  Tap("OnBtnEventDungeon");
  Tap("NotToday");
  Tap("OnBtnDungeonMain");
  WaitForText("3/5 tries left");

  const DateTime now = KeTime::NowOnBaseTimeZone();
  Clock::SetUtcSeconds(Clock::UtcSeconds() + (now.Date().AddDays(1) - now).TotalSeconds() + 1);
  WaitForText("5/5 tries left");
}

}  // namespace
}  // namespace kest::test
