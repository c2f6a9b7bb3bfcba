#include "data/content/event_data.h"
#include "data/shorthands.h"
#include "engine/async/clock.h"
#include "protocol/shop_event/event.h"
#include "server/call.h"
#include "server/handlers/event_shop_state.h"
#include "server/server_rules/events.h"
#include "support/game_test.h"

namespace kest::test {
namespace {

constexpr int kTradeEvent = 12;
constexpr int kEventGoods = 2;

class EventExchange : public GameTest {
 protected:
  EventExchange() {
    // Half a day into a round of events.
    const std::int64_t now = Clock::UtcSeconds();
    Clock::SetUtcSeconds(now - now % server::kEventCycleSeconds + server::kSecondsPerDay / 2);
    Login();
  }

  void OpenShop() {
    Tap("OnBtnEventExchange");
    Wait("Shop_EventExchange");
  }
};

TEST_F(EventExchange, TheBannerIsDismissedForGoodAndADailyLimitStopsAtZero) {
  OpenShop();
  Wait("PopUp_Event_Banner");
  Tap("NotToday");
  EXPECT_TRUE(Data().EventBanner->GetIsShowed(kTradeEvent));

  // The second goods has ten to an event. The cells come in one after the other.
  Step(1);
  Tap("btnBuyLimit");
  Tap("OnBtnOk");
  Step(1);
  WaitUntil([] { return Data().EventShopData->GetUserData(kEventGoods)->buy_event == 1; }, "the purchase");
  WaitForText("9/10");

  // Bought out, it reads 0/10 and is sold out, after a restart too.
  Server().game.Edit([](server::Call& call) {
    FindBy(call.State<server::EventShopState>().items, &EventShopItemProto::shop_item_id, kEventGoods)->buy_event = 10;
  });
  Back();
  Restart();
  OpenShop();
  Linger(1);
  EXPECT_FALSE(Visible("PopUp_Event_Banner"));
  WaitForText("0/10");
  EXPECT_TRUE(Visible("goSoldOut"));

  // When the event ends the shop closes, and the lobby no longer offers it.
  Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kEventRunSeconds);
  WaitUntil([&] { return !Visible("Shop_EventExchange"); }, "the shop to close");
}

}  // namespace
}  // namespace kest::test
