/*
 * Spins the wheel once through the lobby's buttons, compares where it comes to rest with the prize
 * in the server's reply, then moves the clock past the event's run and expects spinning to be
 * refused.
 */
#include "protocol/shop_event/roulette.h"
#include "data/shorthands.h"
#include "engine/async/clock.h"
#include "engine/widgets/button.h"
#include "server/call.h"
#include "server/server_rules/events.h"
#include "support/game_test.h"
#include "tables/catalogue/mission_rows.h"

namespace kest::test {
namespace {

constexpr int kWheel = 1;
constexpr float kSlotDegrees = 45;  // eight prizes

class Roulette : public GameTest {
 protected:
  Roulette() {
    // Half a day into a round of events.
    const std::int64_t now = Clock::UtcSeconds();
    // Subtracting the remainder lands on the start of the current round; this precedes the login,
    // so she enters with the event running.
    Clock::SetUtcSeconds(now - now % server::kEventCycleSeconds + server::kSecondsPerDay / 2);
    Login();
  }
  bool CanSpin() { return Visible("Start")->Get<Button>()->IsInteractable(); }
};

TEST_F(Roulette, TheWheelStopsOnTheServersPrizeAndAnEndedEventStopsIt) {
  int prize = 0;
  // The reply is left as it is; the hook only notes which prize the server drew.
  const Disposable amended =
      Hooks().Amend<EventRoulettePickReq>([&](EventRoulettePickRes& res) { prize = res.reward_id; });
  Tap("OnBtnEventRoulette");
  Tap("NotToday");
  Tap("OnBtnWheel");
  Step(1);
  // Spinning, the wheel keeps the player in.
  Back();
  EXPECT_TRUE(Visible("Roulette_Main"));

  Wait("PopUp_Com_GetItem");
  const auto prizes = Tables().RewardRoulette().FindAll([](const auto& row) { return row->EventRoulette == kWheel; });
  const int slot = prizes.IndexWhere([&](const auto& row) { return row->Id == prize; });
  ASSERT_GE(slot, 0);
  const float angle = Visible("m_trRouletteRoot")->Children().front()->Rotation();
  // A prize in slot 2 needs the wheel turned by -90 degrees: -90 + 45 * 2 + 720 = 720, whose
  // remainder is 0.
  EXPECT_NEAR(std::fmod(angle + kSlotDegrees * slot + 720, 360.0f), 0, 0.5f);
  Tap("PopUp_Com_GetItem/Ok");
  WaitUntil([&] { return CanSpin(); }, "the wheel to be ready again");

  Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kEventRunSeconds);
  WaitForText("This event has ended.");
  EXPECT_FALSE(CanSpin());
  Back();
  WaitUntil([&] { return !Visible("Roulette_Main"); }, "the wheel to close");
}

}  // namespace
}  // namespace kest::test
