#include "content/party_raid/party_raid_main.h"

#include "content/hunt/boss_ticket_refill.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "server/call.h"
#include "server/rules/holdings.h"
#include "support/game_test.h"

namespace kest::test {
namespace {

constexpr double kHour = 3600;

class PartyRaidMain : public GameTest {
 protected:
  void SetUp() override {
    Login();
    Tap("OnBtnQuest");
    Tap("PartyRaid/Open");
    Wait("Slot0");
  }
  std::string NameOnSlot(int index) {
    return Visible("Slot" + std::to_string(index) + "/m_txName")->Get<Text>()->GetText();
  }
};

// The first slot turns over every hour, the others together every three; a slot with two raids swaps them.
TEST_F(PartyRaidMain, TheSlotsTurnOverWithTheServersClock) {
  const std::string first = NameOnSlot(0);
  const std::string second = NameOnSlot(1);
  const std::string third = NameOnSlot(2);
  Clock::SetUtcSeconds(Clock::UtcSeconds() + kHour);
  Step(1.5);
  EXPECT_NE(NameOnSlot(0), first);
  EXPECT_EQ(NameOnSlot(2), third) << "a slot with one raid always shows it";
  Clock::SetUtcSeconds(Clock::UtcSeconds() + 2 * kHour);
  Step(1.5);
  EXPECT_NE(NameOnSlot(1), second);

  // Choosing a slot shows its current raid in detail.
  Tap("Slot1");
  WaitForText(NameOnSlot(1));
}

TEST_F(PartyRaidMain, WithoutTicketsStartingOffersToBuyThem) {
  Server().game.Edit([](server::Call& call) {
    SpendToken(call, TokenType::PartyRaid, TokenCount(call, TokenType::PartyRaid));
    (void)call.TakeChanges();
  });
  Restart();
  Tap("OnBtnQuest");
  Tap("PartyRaid/Open");
  Tap("Start");
  WaitUntil([] { return Ui().Get<KeUISHuntBossTicketRefill>() != nullptr; }, "the ticket popup");
}

}  // namespace
}  // namespace kest::test
