#include "content/party_raid/party_raid_main.h"

#include <algorithm>

#include "battle/modes/party_raid_battle.h"
#include "content/hunt/boss_ticket_refill.h"
#include "content/party_raid/party_raid_setting.h"
#include "core/time/time.h"
#include "data/user_data.h"
#include "data/zones.h"
#include "engine/async/clock.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"
#include "protocol/battle_guild/party_raid.h"
#include "server/call.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "support/game_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/texts.h"

namespace kest::test {
namespace {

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

class PartyRaidCountdowns : public GameTest {
 protected:
  std::string TextOf(std::string_view field) {
    const Handle<Node> node = Visible(field);
    return node ? node->Get<Text>()->GetText() : std::string();
  }
};

// Slot 1 counts to the next whole hour, slots 2 to 5 to the next of every third hour from midnight, the tickets to
// midnight while they are short of the day's, and not at all once a new day has filled them; all on the base time zone.
// Half a second past the minute keeps each line within its minute for a while.
TEST_F(PartyRaidCountdowns, EachLineCountsToItsOwnTurn) {
  struct Case {
    int hour, minute;
    std::string_view firstSlot, otherSlots;
  };
  const Case cases[] = {
      {22, 30, "Next raid in 29m", "Next raid in 01h 29m"},
      {0, 10, "Next raid in 49m", "Next raid in 02h 49m"},
      {14, 45, "Next raid in 14m", "Next raid in 14m"},
  };
  // One short of the day's tickets.
  LoginWith([](server::Call& call) {
    SpendToken(call, TokenType::PartyRaid,
               TokenCount(call, TokenType::PartyRaid) - call.constants.PartyRaid_BasicChallenge + 1);
    (void)call.TakeChanges();
  });
  const int dailyTickets = KeTableManager::Instance().GameConstant()->PartyRaid_BasicChallenge;
  Tap("OnBtnQuest");
  Tap("PartyRaid/Open");
  Wait("Slot0");
  const std::string refill = GetString(2001888, KeUIUtils::ConvertRemainDateTime(KeTime::UntilNextDay()));
  WaitUntil([&] { return TextOf("m_txRefreshTimer") == refill; }, refill);
  for (const Case& c : cases) {
    const DateTime now = KeTime::NowOnBaseTimeZone();
    const DateTime at = now.Date().AddDays(1).AddHours(c.hour).AddMinutes(c.minute).AddSeconds(0.5);
    Clock::SetUtcSeconds(Clock::UtcSeconds() + (at - now).TotalSeconds());
    const std::string lines = std::string(c.firstSlot) + " | " + std::string(c.otherSlots) + " | no refill";
    // The new day has filled the tickets, and a full counter says nothing of a refill.
    WaitUntil(
        [&] {
          return TextOf("m_txRemainTimeSlot1").starts_with(c.firstSlot) &&
                 TextOf("m_txRemainTimeOther").starts_with(c.otherSlots) && TextOf("m_txRefreshTimer").empty() &&
                 Data().User->PartyRaidTicket.Value() >= dailyTickets;
        },
        lines);
  }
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
  WaitUntil([] { return Ui().FindByClass<KeUISHuntBossTicketRefill>() != nullptr; }, "the ticket popup");
}

}  // namespace
}  // namespace kest::test

namespace kest::test {
namespace {

TEST_F(PartyRaidMain, ARaidIsFoughtAloneForATicketAndTheScreenComesBack) {
  const int tickets = Data().User->PartyRaidTicket.Value();
  Tap("Start");
  Wait("Com_PartySetting_Enemy");
  EXPECT_EQ(Hooks().Last<PartyRaidBattleInfoReq>()->meta_id, Ui().FindByClass<KeUIPartyRaidMain>()->GetCurrentRaidID());
  Tap("OnBtnAutoSetting");
  Tap("Solo");
  WaitForText("Fight this raid alone?");
  Tap("OnBtnOK");
  WaitUntil([] { return Ui().FindByClass<KeUIPartyRaidBattle>() != nullptr; }, "the fight");
  EXPECT_EQ(Data().User->PartyRaidTicket.Value(), tickets - 1);
  const Handle<Node> footerTabs = Ui().Get("Com_Footer").GetNode()->Find("Menu");
  EXPECT_FALSE(footerTabs->IsActive()) << "a fight hides the footer's tabs";
  Wait("Com_BattleResult", kLongestFight);
  Tap("OnBtnOk");
  WaitUntil([] { return !Ui().FindByClass<KeUIPartyRaidBattle>() && !Ui().FindByClass<KeUIPartyRaidSetting>(); },
            "the raid screen");
  Wait("Slot0");
  EXPECT_TRUE(footerTabs->IsActive());
}

TEST_F(PartyRaidMain, ATooWeakPartyIsToldSoAndSendsNothing) {
  // The last slot's raid asks for more than the main character alone has.
  Server().game.Edit(
      [](server::Call& call) { server::SetParty(call, PartyType::PARTY_RAID, {server::MainChar(call)->char_id}); });
  Restart();
  Tap("OnBtnQuest");
  Tap("PartyRaid/Open");
  Tap("Slot4");
  Tap("Start");
  Wait("Com_PartySetting_Enemy");
  Tap("Solo");
  WaitForText("Your party still has an empty slot.");
  Tap("OnBtnOK");
  WaitForText("The party is not strong enough");
  EXPECT_EQ(Hooks().Count<PartyRaidSoloBattleStartReq>(), 0);
}

}  // namespace
}  // namespace kest::test

namespace kest::test {
namespace {

// The nodes under `root`, itself included, whose name begins with `prefix`, and the images that show `sprite`.
struct Marks {
  int rows = 0;
  int sprites = 0;
};
Marks Count(const Handle<Node>& root, std::string_view prefix, const Ref<Sprite>& sprite) {
  Marks marks;
  if (!root->IsActiveInHierarchy()) return marks;
  if (root->Name().starts_with(prefix)) ++marks.rows;
  if (const auto image = root->Get<Image>(); image && image->GetSprite() == sprite) ++marks.sprites;
  for (const Handle<Node>& child : root->Children()) {
    const Marks below = Count(child, prefix, sprite);
    marks.rows += below.rows;
    marks.sprites += below.sprites;
  }
  return marks;
}

// The setting shows the enemies' power beside the power mark; the result shows what each fighter dealt, which is
// another figure, so it is named as damage and never carries that mark.
TEST_F(PartyRaidMain, TheResultNamesDamageApartFromPower) {
  Tap("Slot2");
  Tap("Start");
  Wait("Com_PartySetting_Enemy");
  Tap("OnBtnAutoSetting");
  Tap("Solo");
  Tap("OnBtnOK");
  const Handle<Node> result = Wait("Com_BattleResult", kLongestFight);
  Step(0.5);
  const Marks marks = Count(result, "Com_BattleResult_Record", Sprite::Find("UI/sword"));
  EXPECT_GT(marks.rows, 1);
  EXPECT_EQ(marks.sprites, 0) << "the power mark on a result";
  const auto texts = Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "damage"), marks.rows);
}

}  // namespace
}  // namespace kest::test

namespace kest::test {
namespace {

class PartyRaidBuff : public GameTest {};

// The daily double-reward hours show on the screen as a badge with its ratio.
TEST_F(PartyRaidBuff, TheRewardEventShowsItsRatio) {
  Login();
  const DateTime now = KeTime::NowOnServerTimeZone();
  Clock::SetUtcSeconds(Clock::UtcSeconds() + (now.Date().AddDays(1).AddHours(19) - now).TotalSeconds());
  Tap("OnBtnQuest");
  Tap("PartyRaid/Open");
  WaitForText("x2");
  Tap("OnBtnShowTimeBuffToolTip");
  WaitForText("multiplied by 2");
}

}  // namespace
}  // namespace kest::test
