/*
 * Plays the attribute dungeon through its windows, with the clock set to a Wednesday: the ticket
 * bar, the stage list, a fight and a skip, the purchase of another day's group and the turn of the
 * day. The fixture logs in with emptied dungeon records, so a test can count wins and purchases
 * from nothing. Later edits to the server's state are followed by Restart, whose new login brings
 * them to the client. Results are mostly read from the client's data rather than from the screen.
 */
#include "battle/modes/attr_battle.h"
#include "content/attr_dungeon/attr_dungeon_windows.h"
#include "content/attr_dungeon/attr_party_setting.h"
#include "core/time/time.h"
#include "data/characters/party_data.h"
#include "data/content/day_dungeon_data.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "protocol/battle_guild/day_dungeon.h"
#include "support/game_test.h"
#include "tables/client/text.h"
#include "tools/driver/sight.h"
#include "ui/effects/text_effects.h"
#include "ui/utils/texts.h"

namespace kest::test {
namespace {

constexpr int kWednesday = 3;
// A stage's meta_id, not its place in the group: the group's step set beside it below is 3.
constexpr int kTopStage = 6;

class AttrDungeon : public GameTest {
 protected:
  // A Wednesday, with nothing played yet and no memorial day.
  void SetUp() override {
    // 10 March 2027 is a Wednesday. The clock is moved before the login, so that the login already
    // falls on that day.
    Clock::SetUtcSeconds(DateTime(2027, 3, 10, 6).ToUnixSeconds());
    // The memorial day has to go as well as the records, because it opens every group and would
    // leave none to buy.
    LoginWith([](server::Call& call) {
      call.account.day_dungeon_grp_list = {};
      call.account.day_dungeon_stage_list = {};
      call.user.memorial_day_type = DayType::DAY_NONE;
      call.account.notice = nullptr;
    });
  }

  // Works only while the clock stands on Wednesday, since it waits for the first stage of that
  // day's group.
  void OpenToday() {
    Tap("OnBtnQuest");
    Tap("AttrDungeon/Open");
    Tap("Today");
    WaitForText("Wednesday Forge I");
  }

  // From today's stage list to the result.
  void Fight() {
    Tap("OnBtnEnterAttrDungeon");
    Wait("Com_PartySetting_Enemy");
    Tap("OnBtnAttrDungeonEnter");
    // Returns once the fight is running, so the caller can still look at it, skip it or wait for
    // its end.
    WaitUntil([] { return Ui().FindByClass<KeUIAttrBattle>() && State() == EBattleState::InBattle; }, "the fight");
  }

  // Read from the client: 0 before any win and 2 after the first stage is won.
  static int Reached() { return Data().DayDungeon->GetStateByGrpId(kWednesday); }
  // Needs an open battle window, which is why the waits look for the window before they ask for
  // its state.
  static EBattleState State() { return Ui().FindByClass<KeUIAttrBattle>()->m_BattleManager->CurrentState(); }
};

// Short of the day's tickets, the bar counts down to the next day; full, it speaks of no refill.
TEST_F(AttrDungeon, TheTicketBarCountsDownToTheNextDayWhileShort) {
  Tap("OnBtnQuest");
  Tap("AttrDungeon/Open");
  WaitForText("3/3");
  // Gives a timer time to appear before its absence is checked.
  Linger(1.5);
  EXPECT_FALSE(Visible("m_txRefreshTimer"));

  // Only the client's count is lowered; the bar has to react to the value itself, without a
  // request.
  Data().User->AttributeTicket.Set(Data().User->AttributeTicket.Value() - 1);
  const auto timer = Wait("m_txRefreshTimer")->Get<Text>();
  // Built anew at each call, so each comparison uses the time left at that moment.
  const auto shows = [] { return GetString(2001889, KeUIUtils::ConvertRemainDateTime(KeTime::UntilNextDay())); };
  EXPECT_EQ(timer->PlainText(), shows());
  const std::string before = timer->PlainText();
  // Long enough for the wording to change, which tells a running timer from a text written once.
  Step(2 * 60);
  EXPECT_EQ(timer->PlainText(), shows());
  EXPECT_NE(timer->PlainText(), before);
}

TEST_F(AttrDungeon, TodaysGroupLeadsAWinOpensTheNextStageAndOnlyAClearedOneIsSkipped) {
  const int tickets = Data().User->AttributeTicket.Value();
  OpenToday();
  EXPECT_EQ(Reached(), 0);

  Fight();
  EXPECT_FALSE(Visible("Skip")) << "a stage never won offers no skip";
  WaitUntil([] { return !Ui().FindByClass<KeUIAttrBattle>() || State() == EBattleState::BattleEnd; }, "the end",
            kLongestFight);
  Wait("PopUp_AttrDungeon_Result/Win");
  Tap("OnBtnOk");
  WaitForText("1/3");
  EXPECT_EQ(Reached(), 2);
  EXPECT_EQ(Data().User->AttributeTicket.Value(), tickets - 1);
  EXPECT_FALSE(Ui().FindByClass<KeUIAttrBattle>());

  // Once the whole ladder is climbed, its top stage may be skipped.
  Server().game.Edit([](server::Call& call) {
    // The win above left this record behind; the fixture had emptied the list.
    FindBy(call.account.day_dungeon_grp_list, &DayDungeonGrpProto::meta_id, kWednesday)->step = 3;
    call.account.day_dungeon_stage_list.push_back(Share(DayDungeonStageProto{.meta_id = kTopStage, .win_count = 1}));
  });
  Restart();
  OpenToday();
  Fight();
  Tap("OnBtnAttrDungeonSkip");
  Wait("PopUp_AttrDungeon_Result/Win");
  Tap("OnBtnOk");
  // The stage was given one win, so the skip must make it two.
  WaitUntil([] { return Data().DayDungeon->GetStageById(kTopStage)->win_count == 2; }, "the skipped win");

  // Wednesday's party is kept apart from the others.
  const auto saved = Server().game.Read([](server::Call& call) {
    return FindBy(call.account.party_info, &PartyProto::party_type, PartyType::PARTY_DAY_DUNGEON_WED)->char_id_list;
  });
  EXPECT_EQ(saved, Data().Party->Get(PartyType::PARTY_DAY_DUNGEON_WED));
}

// The list open at midnight redraws for the new day: its group leads, marked as today's.
TEST_F(AttrDungeon, TheOpenListFollowsTheTurnOfTheDay) {
  Tap("OnBtnQuest");
  Tap("AttrDungeon/Open");
  // An empty string stands for a list or title not there yet, so the waits below simply go on.
  const auto leader = [] {
    const auto list = Ui().FindByClass<KeUIAttrDungeonMain>();
    const auto title = list ? list->GetNode()->GetInChildren<KeTextGradient>() : nullptr;
    return title ? title->GetNode()->Get<Text>()->PlainText() : std::string();
  };
  WaitUntil([&] { return leader() == "Wednesday Forge"; }, "Wednesday's group first");
  const DateTime now = KeTime::NowOnBaseTimeZone();
  // The jump is measured in the game's base time zone, whose midnight turns the day. At 15:00
  // there, 32400 seconds remain and the clock moves 32401, just past midnight.
  Clock::SetUtcSeconds(Clock::UtcSeconds() + (now.Date().AddDays(1) - now).TotalSeconds() + 1);
  WaitUntil([&] { return leader() == "Thursday Thicket"; }, "Thursday's group first");
  EXPECT_TRUE(Visible("Today"));
}

// On her day every group is open, and says so below its name, which it never covers.
TEST_F(AttrDungeon, HerDaysMarkLeavesEveryNameWhole) {
  Server().game.Edit([](server::Call& call) { call.user.memorial_day_type = DayType::DAY_WED; });
  Restart();
  Tap("OnBtnQuest");
  Tap("AttrDungeon/Open");
  Wait("GoMemorialDay");
  WaitForRows();
  const auto marks = VisibleNodes("GoMemorialDay");
  const auto names = VisibleNodes("TxtTite");
  // Without any marks the loops below would pass unseen. Every mark is held against every name,
  // not just its own group's.
  ASSERT_GE(marks.size(), 2u);
  for (const auto& mark : marks) {
    for (const auto& name : names) {
      EXPECT_TRUE(mark.rect.Intersection(name.rect).IsEmpty()) << name.node->Get<Text>()->PlainText();
    }
  }
}

TEST_F(AttrDungeon, AnotherDaysGroupIsBoughtForTheRestOfTheDay) {
  const int diamonds = Data().User->DiaTotal.Value();
  Tap("OnBtnQuest");
  Tap("AttrDungeon/Open");
  Tap("OpenDay");
  Tap("Buy");
  WaitUntil([] { return Data().DayDungeon->GrpList.Count() == 1; }, "the purchase");
  // The list began empty, so its one entry is the group just bought.
  const int bought = Data().DayDungeon->GrpList[0]->meta_id;
  EXPECT_NE(bought, kWednesday);
  EXPECT_TRUE(Data().DayDungeon->IsOpenGrp(bought));
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds - 50);

  // The next day it is closed again, and only that day's group is open.
  Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kSecondsPerDay);
  Restart();
  EXPECT_FALSE(Data().DayDungeon->IsOpenGrp(bought));
}

// The win comes with the answer to the start, not from playing the fight out, so it must count
// even when no battle window opens.
TEST_F(AttrDungeon, AStartAnsweredAfterThePartyClosedStillRecordsTheWin) {
  OpenToday();
  Tap("OnBtnEnterAttrDungeon");
  Wait("Com_PartySetting_Enemy");
  // Held until Dispose, so that the party window is certain to close before the answer arrives.
  Disposable held = Hooks().Hold<DayDungeonStartReq>();
  Tap("OnBtnAttrDungeonEnter");
  WaitUntil([this] { return Hooks().Count<DayDungeonStartReq>() == 1; }, "the request");
  Ui().FindByClass<KeUIAttrDungeonPartySetting>()->Close();
  held.Dispose();
  WaitUntil([] { return Reached() == 2; }, "the recorded win");
  // Leaves a moment in which a battle window could still wrongly open.
  Step(1);
  EXPECT_FALSE(Ui().FindByClass<KeUIAttrBattle>());
}

}  // namespace
}  // namespace kest::test
