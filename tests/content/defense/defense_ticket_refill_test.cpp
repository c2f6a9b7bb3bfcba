/*
 * Drives the popup that turns ticket items into defence tickets: the limits of its count, the
 * exchange itself, and an answer that comes after it has closed. Each test logs in first and then
 * calls Own, which sets the stock and opens the popup.
 */
#include "content/defense/defense_ticket_refill.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "protocol/battle_guild/hunt.h"
#include "server/call.h"
#include "server/server_rules/holdings.h"
#include "support/game_test.h"

namespace kest::test {
namespace {

constexpr int kDefenseTicketItem = 16;

class DefenseTicketRefill : public GameTest {
 protected:
  // Sets the stock exactly, whatever was there: with 5 owned, Own(3) spends 5 and grants 3. The
  // restart brings the new stock to the client before the popup reads it.
  void Own(std::int64_t count) {
    Server().game.Edit([count](server::Call& call) {
      Spend(call, RwdType::Material, kDefenseTicketItem, CountOf(call, RwdType::Material, kDefenseTicketItem));
      Grant(call, RwdType::Material, kDefenseTicketItem, count);
      (void)call.TakeChanges();
    });
    Restart();
    KeUISDefenseTicketRefill::Show(nullptr);
    Wait("Defense_TicketRefill");
  }
  std::string Chosen() { return Visible("Count")->Get<Text>()->GetText(); }
};

TEST_F(DefenseTicketRefill, TheCountStaysBetweenOneAndWhatIsOwnedAndUseTurnsItIntoTickets) {
  Login();
  Own(3);
  const int tickets = Data().User->DefenseWarCount.Value();
  EXPECT_EQ(Chosen(), "1");
  Tap("Fewer");
  EXPECT_EQ(Chosen(), "1") << "minus never goes below one";
  Tap("More");
  EXPECT_EQ(Chosen(), "3") << "an overshooting step stops at what is owned";
  WaitForText("You have no more defence ticket items.");
  // From the cap of 3, a single step down gives the 2 that is then used.
  Tap("Minus");
  EXPECT_EQ(Chosen(), "2");

  Tap("Use");
  WaitUntil([] { return !Ui().FindByClass<KeUISDefenseTicketRefill>(); }, "the popup to close");
  // By the time the popup has closed, the answer must be in: 2 tickets more, and 3 - 2 = 1 item
  // left.
  EXPECT_EQ(Data().User->DefenseWarCount.Value(), tickets + 2);
  EXPECT_EQ(Data().Material->GetCount(kDefenseTicketItem), 1);
  EXPECT_EQ(Hooks().Last<BattleTokenBuyReq>()->count, 2);
}

TEST_F(DefenseTicketRefill, WithoutTicketItemsNothingIsSent) {
  Login();
  Own(0);
  // With nothing owned the count starts at 0, so the lower limit of one gives way to the stock.
  EXPECT_EQ(Chosen(), "0");
  Tap("Minus");
  EXPECT_EQ(Chosen(), "0");
  Tap("Use");
  WaitForText("You have no more defence ticket items.");
  EXPECT_EQ(Hooks().Count<BattleTokenBuyReq>(), 0);
}

TEST_F(DefenseTicketRefill, AnAnswerAfterTheCloseStillCounts) {
  Login();
  Own(2);
  const int tickets = Data().User->DefenseWarCount.Value();
  Disposable held = Hooks().HoldAnswer<BattleTokenBuyReq>();
  Tap("Use");
  WaitUntil([this] { return Hooks().Count<BattleTokenBuyReq>() == 1; }, "the request");
  Ui().FindByClass<KeUISDefenseTicketRefill>()->Close();
  held.Dispose();
  // One ticket, not two: the count starts at 1 and was never raised, though 2 items are owned.
  WaitUntil([&] { return Data().User->DefenseWarCount.Value() == tickets + 1; }, "the tickets");
}

}  // namespace
}  // namespace kest::test
