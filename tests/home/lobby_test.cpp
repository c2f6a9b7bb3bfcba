/*
 * Drives the lobby by taps, drags and the back key, and judges it by the nodes and texts on
 * screen, the player's data and the requests that Hooks() has counted. State is changed in two
 * ways: through Server().game.Edit, which the client learns of from a push or a later answer, or
 * directly in Data(), whose changes the lobby follows. A newly chosen character is reported only
 * when the lobby is left, so tests visit the hub before they count update requests, and restart to
 * see what the server kept. One test near the end sends requests to the server without a lobby.
 */
#include <gmock/gmock.h>

#include "character/interaction/char_interact_manager.h"
#include "core/states/game_state_manager.h"
#include "core/time/time.h"
#include "data/characters/char_data.h"
#include "data/data_events.h"
#include "data/guild/land_war_data.h"
#include "data/items/equip_data.h"
#include "data/new_mark_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/input/input.h"
#include "engine/render/text.h"
#include "engine/text/format.h"
#include "home/lobby/home.h"
#include "home/lobby/home_banner.h"
#include "protocol/battle_guild/story.h"
#include "protocol/character_item/home_char.h"
#include "protocol/core/home.h"
#include "protocol/core/push.h"
#include "server/call.h"
#include "server/handlers/explore_state.h"
#include "server/handlers/guild_raid_state.h"
#include "server/server_rules/events.h"
#include "support/game_test.h"
#include "support/server_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/client/table_manager.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/effects/spine_tint.h"

namespace kest {
namespace {

using testing::Contains;
using testing::Not;

constexpr int kDaughter = 1;
constexpr int kBramble = 1003;
// Contains compares whole strings, so these lines must match the shown texts to the last full
// stop.
constexpr char kGreeting[] = "Rest your feet, Papa. I will take the first watch.";
constexpr char kIdleLine[] = "The valley looks lovely from up here.";
constexpr char kMailLine[] = "A letter has come for us!";

class Lobby : public test::GameTest {
 protected:
  // Looked up afresh on each call, so a test that restarts the game or changes screens gets the
  // window of that moment.
  static Handle<KeUIHome> Home() { return Ui().FindByClass<KeUIHome>(); }
  static Handle<Node> Stage() { return Home()->GetNode()->Find("Char/Pos_Ch"); }
  static EGameState State() { return KeGameStateManager::Instance().CurrentState(); }
  static std::int64_t Now() { return DateTime::UtcNow().ToUnixSeconds(); }

  // The name of the illustration on the stage.
  static std::string Figure() {
    // The name is cut at its first bracket, so "Home_Pip(x)" reads as "Home_Pip". Without a
    // bracket, find gives npos and the whole name stays; an empty stage gives an empty name.
    const Handle<KeSpineSubway> figure = Stage()->GetInChildren<KeSpineSubway>();
    return figure ? figure->Name().substr(0, figure->Name().find('(')) : "";
  }
  // A positive distance goes back one character and a negative one goes forward. The step lets the
  // change play out before the stage is read.
  void Swipe(float distance) {
    Drag("Touch", {distance, 0});
    Step(0.7);
  }
  // Changes the character without a swipe. The id is set first, because SetChar is given only a
  // direction and no character.
  void Show(int charId) {
    Data().User->HomeCharId.Set(charId);
    Home()->SetChar(ESwipeDirection::None);
  }
  // Guild mates open a raid and an exploration, whose pushes light their badges.
  void OpenRaidAndExploration() {
    // This only makes both openings due. They happen in the Tick below, and both badges are
    // awaited before returning, so a later check that a badge is gone cannot pass merely because
    // it never came.
    Server().game.Edit([](server::Call& call) {
      call.account.guild->guild_point = 10'000;
      call.State<server::ExploreState>().next_mate_open_at = call.now;
      call.State<server::GuildRaidState>().next_mate_open_at = call.now;
    });
    Server().game.Tick();
    Wait("OnBtnGuildRaidBadge");
    Wait("OnBtnExploreBadge");
  }
  // Leaves the lobby and comes back, which is what sends a changed character or outfit to the
  // server.
  void VisitHub() {
    Tap("OnBtnQuest");
    Tap("Quest2_Main/Close");
    Wait("Home_Main");
    Step(0.3);
  }
};

TEST_F(Lobby, SwipesGoRoundTheCastAndTheServerHearsOfThemOnLeaving) {
  Login();
  EXPECT_EQ(Figure(), "Home_Sword3");
  Swipe(300);
  // The main character comes first, so one step back from her wraps round to the last of SubChars.
  EXPECT_EQ(Data().HomeCharId(), Data().SubChars.back()->CharId);
  Swipe(-300);
  EXPECT_EQ(Figure(), "Home_Sword3");

  // Neither a slow drag nor one on the banners is a swipe.
  const Vec2 start = CenterOf("Touch");
  // The pointer rests for 0.4 seconds between press and move, which is what makes this drag a slow
  // one.
  PointerDown(start);
  Step(0.4);
  PointerMove(start + Vec2{200, 0});
  PointerUp();
  Drag("Strip", {-250, 0});
  VisitHub();
  // The first two swipes cancelled each other out and the two drags changed nothing, so she leaves
  // with the character she came with and there is nothing to report.
  EXPECT_EQ(Hooks().Count<HomeCharUpdateReq>(), 0);

  Swipe(-300);
  EXPECT_EQ(Figure(), "Home_Pip");
  VisitHub();
  EXPECT_EQ(Hooks().Count<HomeCharUpdateReq>(), 1);
  Restart();
  EXPECT_EQ(Figure(), "Home_Pip");
}

TEST_F(Lobby, AChangeThatAnotherScreenInterruptsIsFinishedOnTheReturn) {
  Login();
  Data().User->HomeCharId.Set(kBramble);
  // No step follows, so the mail is tapped while the character is still sliding in.
  Home()->SetChar(ESwipeDirection::Left);
  Tap("OnBtnMail");
  Wait("Mail_Main");
  Step(1);
  Back();
  EXPECT_EQ(Figure(), "Home_Bramble");
  // The touch area moves with the slide. If the interrupted change were left half done, it would
  // stand off the middle of the screen even with the right figure on it.
  EXPECT_NEAR(CenterOf("Touch").x, CenterOf("Home_Main").x, 1);
}

TEST_F(Lobby, TheCharacterComesEvenWithoutTheStories) {
  // Set before Login, so that a request made while logging in already fails.
  Hooks().Fail<StoryModeInfoReq>(KTResult::BadMetaId);
  Login();
  EXPECT_EQ(Figure(), "Home_Sword3");
}

TEST_F(Lobby, EveryThirdGreetingGetsAnImpatientAnswer) {
  Login();
  // The fourth tap shows that the count starts over after the impatient answer: two greetings, the
  // answer, then a greeting again.
  for (const char* answer : {kGreeting, kGreeting, "Yes, yes, hello! Can we set off now?", kGreeting}) {
    Tap("Touch");
    Step(2);
    EXPECT_THAT(Texts(), Contains(answer));
  }
}

TEST_F(Lobby, IdleTalkBeginsWithTheMailAndRunsOnlyOnce) {
  Login();
  Home()->SetChar(ESwipeDirection::None);
  Step(2);
  // Idle talk is asked for a second time while the first is still waiting. Counted from SetChar,
  // nothing may show at 4 seconds, and the letter's line must be up at 7, with the ordinary line
  // after it.
  KeCharInteractManager::Instance().PlayInteraction();
  Step(2);
  EXPECT_FALSE(Visible("Tooltip_Interaction"));
  Step(3);
  EXPECT_THAT(Texts(), Contains(kMailLine));
  Wait(kIdleLine);
}

// With the mailbox emptied by her taps, the idle talk goes round its lines without the one about a letter.
TEST_F(Lobby, NoLetterIsSpokenOfWithAnEmptyMailbox) {
  Login();
  Tap("OnBtnMail");
  Tap("OnBtnAllReward");
  Tap("PopUp_Com_GetReward/Ok");
  Tap("OnBtnAllRemoveMail");
  Wait("trEmpty");
  Tap("OnBtnClose");
  // The talk is watched only once the client's own mail mark is off, since until then a line about
  // a letter would be in order.
  WaitUntil([] { return !Data().NewMark->Mail.Value(); }, "the empty mailbox's mark");
  bool saidLetter = false;
  int idleLines = 0;
  bool wasTalking = false;
  // The condition also does the recording: each time it is checked it notes whether the letter was
  // spoken of, and it ends the wait when the idle line comes up for the second time, so a full
  // round has been watched.
  WaitUntil(
      [&] {
        const std::vector<std::string> shown = Texts();
        saidLetter |= std::ranges::count(shown, kMailLine) > 0;
        const bool isTalking = std::ranges::count(shown, kIdleLine) > 0;
        // Counts the moments the line appears, not the checks that see it: shown, shown, gone,
        // shown counts as two.
        idleLines += isTalking && !wasTalking ? 1 : 0;
        wasTalking = isTalking;
        return idleLines == 2;
      },
      "two rounds of idle talk", 60);
  EXPECT_FALSE(saidLetter);
}

TEST_F(Lobby, ASecondOutfitIsPreviewedUntilItsStoryIsCleared) {
  Login();
  EXPECT_FALSE(Visible("OnBtnCutInDead"));
  Show(kBramble);
  Tap("OnBtnCutInDead");
  WaitForText("To earn this outfit for Bramble, finish the story");
  EXPECT_FALSE(Visible("Com_Footer"));
  Tap("OnBtnCutInDeadOkay");
  EXPECT_TRUE(Visible("Com_Footer"));
  EXPECT_EQ(Figure(), "Home_Bramble");

  // The story is cleared on the server alone. After the visit to the hub, the same button changes
  // the outfit instead of previewing it.
  Server().game.Edit([](server::Call& call) {
    call.account.story_mode_list.push_back(Share(StoryModeProto{.group_id = 1, .meta_id = 101}));
  });
  VisitHub();
  Tap("OnBtnCutInDead");
  EXPECT_EQ(Figure(), "Home_BrambleAlt");
  // The second outfit has no lines, so a tap is answered by no greeting.
  Tap("Touch");
  Step(2);
  EXPECT_FALSE(Visible("Tooltip_Interaction"));
  VisitHub();
  // Only the character whose outfit was changed is in the list.
  EXPECT_EQ(Hooks().Last<HomeCharUpdateReq>()->home_char_image_list.Count(), 1);
  Restart();
  EXPECT_EQ(Figure(), "Home_BrambleAlt");
}

TEST_F(Lobby, TheMainCharacterHasNoAlternateImageWhateverTheServerSays) {
  Login();
  // Written straight into the account, past the check that the update request goes through, so
  // after the restart the client itself has to turn the image down.
  Server().game.Edit(
      [](server::Call& call) { call.account.home_char_image_list = {Share(HomeCharImageProto{kDaughter, 2})}; });
  Restart();
  EXPECT_EQ(Figure(), "Home_Sword3");
  Tap("Touch");
  Wait(kGreeting);
}

TEST_F(Lobby, AThreeFingerTapMakesSilhouettesOnlyWhenTheSettingAllows) {
  Login();
  // The refused tap comes first, so the second has to turn the silhouettes on from off. Both
  // happen in one session, so the setting must be read at the tap and not at login.
  for (const bool isAllowed : {false, true}) {
    Data().EnableSubwayModeSetting = isAllowed;
    Send({InputEvent::Kind::ThreeFingerTap, CenterOf("Touch")});
    Step(0.2);
    EXPECT_EQ(Stage()->GetInChildren<KeSpineSubway>()->SubwayOn(), isAllowed);
  }
}

TEST_F(Lobby, MarksAreFetchedAgainOnlyWhenAScreenAsksAndKeptWhenTheyComeLate) {
  Login();
  const int fetches = Hooks().Count<HomeInfoReq>();
  EXPECT_TRUE(Visible("m_uiItemMail/New"));
  // Back asks whether to quit, and the cancel closes that question. Neither counts as a return to
  // the lobby, so no marks are fetched.
  Back();
  Tap("OnBtnCancel");
  Linger(0.2);
  EXPECT_EQ(Hooks().Count<HomeInfoReq>(), fetches);

  // The demo has a free pull waiting; the next answer says nothing waits.
  EXPECT_TRUE(Visible("Com_Footer/Gacha/New"));
  Hooks().Override<HomeInfoReq>({.new_mark_info = Share(NewMarkProto{})});
  Tap("OnBtnMail");
  Wait("Mail_Main");
  Step(0.5);
  Back();
  WaitUntil([this] { return !Visible("Com_Footer/Gacha/New"); }, "the fresh marks");
  EXPECT_FALSE(Visible("m_uiItemMail/New"));
  // The whole trip to the mail and back costs exactly one fetch.
  EXPECT_EQ(Hooks().Count<HomeInfoReq>(), fetches + 1);

  // With the override gone, the server's real answer has the mail mark on again. The lobby is left
  // right after asking, so the answer arrives on another screen and must still reach the player's
  // data.
  Hooks().Clear();
  Home()->Refresh();
  KeGameStateManager::Instance().ChangeState(EGameState::Quest);
  WaitUntil([] { return Data().NewMark->Mail.Value(); });
}

TEST_F(Lobby, CountdownsSurviveASwipeAndAnotherScreenAndAnEndedEventLeaves) {
  Launch();
  const auto event = Share(EventMainDataProto{
      .meta_id = 1, .end_at = Now() + 40, .event_roulette = 1, .home_btn_name = 9016524, .home_btn_icon = 101});
  // In place before Login, so the first answer already carries the event. Only the event list is
  // replaced; the rest stays as the server sent it. The event has a roulette and nothing else,
  // which is why no dungeon button may show below.
  Hooks().Amend<HomeInfoReq>([event](HomeInfoRes& res) { res.event_main_list = {event}; });
  Login();
  // A step of 1.5 seconds is longer than one tick of a countdown in seconds, so a running one must
  // have changed its text.
  const auto ticks = [this](std::string_view label) {
    const auto text = Wait(label)->Get<Text>();
    const std::string before = text->GetText();
    Step(1.5);
    return text->GetText() != before;
  };
  Swipe(-300);
  EXPECT_TRUE(ticks("m_txTriggerRemainTime"));
  EXPECT_TRUE(ticks("m_txEventRouletteRemainTime"));
  Home()->SetVisibility(false);
  Home()->SetVisibility(true);
  EXPECT_TRUE(ticks("m_txTriggerRemainTime"));
  EXPECT_TRUE(ticks("m_txEventRouletteRemainTime"));
  EXPECT_FALSE(Visible("OnBtnEventDungeon"));

  // The four checks above take about 6 of the event's 40 seconds, so its end is still to come
  // here. The entry must then go, not stay behind with a notice.
  WaitUntil([this] { return !Visible("OnBtnEventRoulette"); }, "the event's end", 60);
  EXPECT_THAT(Texts(), Not(Contains("This event is over.")));
}

// The round of events ends at midnight, as the lobby stands open: each entry goes as its event does.
TEST_F(Lobby, EndedEventsLeaveTheLobbyAtTheirEnd) {
  // A round that ends in January 2027, at midnight.
  constexpr std::int64_t roundEnd = server::kEventCycleSeconds * 1'302 + server::kEventRunSeconds;
  // Set before Login, so the lobby opens with a minute of the round left. The entries are first
  // seen to be there, or their absence at the end would prove nothing.
  Clock::SetUtcSeconds(static_cast<double>(roundEnd - 60));
  Login();
  const char* entries[] = {"OnBtnEventDungeon", "OnBtnEventExchange", "OnBtnEventRoulette"};
  for (const char* entry : entries) EXPECT_TRUE(Visible(entry)) << entry;
  WaitUntil([] { return Now() >= roundEnd + 1; }, "the end of the round", 90);
  Step(1.5);
  for (const char* entry : entries) EXPECT_FALSE(Visible(entry)) << entry;
}

TEST_F(Lobby, AGuildBadgeFollowsItsPushAndTheSettingsAndEndsWithTheRaid) {
  Login();
  Tap("OnBtnQuest");
  Server().game.Edit([](server::Call& call) {
    call.Push(ChannelServerProtocol::GUILD_RAID_OPEN_NOTI_ID, GuildRaidOpenNoti{call.now + 600});
  });
  // The end time is shortened only after the push has arrived, because the push would otherwise
  // overwrite it with its own, 600 seconds ahead.
  WaitUntil([] { return Data().GuildRaidEndAt != 0; });
  Data().GuildRaidEndAt = Now() + 5;
  Tap("Quest2_Main/Close");
  Wait("OnBtnGuildRaidBadge");
  EXPECT_FALSE(Visible("OnBtnExploreBadge"));
  Step(7);
  EXPECT_FALSE(Visible("OnBtnGuildRaidBadge"));

  // The exploration is running and news of it comes, so only the switched-off notice can be what
  // keeps its badge away.
  Data().GuildExploreEndAt = Now() + 600;
  Data().UserSetting->UpdateNotiOff(NotiType::ExploreOpen, true);
  Data().Events->GuildNewsPushed.OnNext(NotiType::ExploreOpen);
  // In the war's battle round the neighbours fight over lands of their own: here no land is under attack.
  for (const auto& spot : Data().LandWar->Spots) spot->AttackGuildIdx.Set(0);
  Data().Events->GuildNewsPushed.OnNext(NotiType::LandWarAttack);
  EXPECT_FALSE(Visible("OnBtnExploreBadge"));
  EXPECT_FALSE(Visible("OnBtnLandWarBadge"));
}

// A tapped badge counts on until the guild's hall has been seen; one not yet tapped stays.
TEST_F(Lobby, ATappedGuildBadgeStaysUntilTheHallOpens) {
  Login();
  OpenRaidAndExploration();
  // The badge leads through the hall to the raid.
  Tap("OnBtnGuildRaidBadge");
  Wait("GuildRaid_Main");
  Back();
  Wait("Guild_Main");
  Back();
  // The other badge is awaited first, so the raid's is looked for in a lobby that has drawn its
  // badges.
  Wait("OnBtnExploreBadge");
  Linger(0.5);
  EXPECT_FALSE(Visible("OnBtnGuildRaidBadge"));
}

TEST_F(Lobby, TurningEveryNoticeOffInTheSettingsHidesTheBadges) {
  Login();
  OpenRaidAndExploration();
  Tap("OnBtnUserInfo");
  Tap("PopUp_UserInfo_Main/Settings");
  Tap("OnBtnGameAlarmSetting");
  Tap("PopUp_Setting_GameAlarm/All/Off");
  Tap("OnBtnOnSave");
  // The save must have closed this window before Back is pressed. Otherwise one of the two presses
  // would go to it, and the lobby would not be reached.
  WaitUntil([] { return !Ui().Get("PopUp_Setting_GameAlarm"); }, "the alarms to close on saving");
  Back();
  Back();
  Wait("Home_Main");
  Linger(0.5);
  EXPECT_FALSE(Visible("OnBtnGuildRaidBadge"));
  EXPECT_FALSE(Visible("OnBtnExploreBadge"));
}

TEST_F(Lobby, BannersComeAndGoWithTheirDates) {
  Login();
  const auto pages = [] { return Home()->GetNode()->GetAllInChildren<KeUISHomeBanner>().Count(); };
  const auto in = [](int seconds) {
    // The table keeps its dates as text in the server's time zone, so they are written the same
    // way here.
    return (KeTime::NowOnServerTimeZone() + TimeSpan::FromSeconds(seconds)).ToString("yyyy-MM-dd HH:mm:ss");
  };
  WaitUntil([&] { return pages() == 3; });

  const auto& banners = KeTableManager::Instance().Banner();
  // At 1 second only banner 2 is in date. At 4 it has ended and banner 1 has yet to begin, so the
  // strip is hidden. At 7 banner 1 has begun. SetBanner is called just once, so the later changes
  // must come with time alone.
  banners[1]->StartAt = in(6);
  banners[2]->EndAt = in(3);
  banners[3]->Open = false;
  Home()->GetNode()->GetInChildren<KeUIHomeBannerController>()->SetBanner();
  Step(1);
  EXPECT_EQ(pages(), 1);
  Step(3);
  EXPECT_FALSE(Visible("Strip"));
  Step(3);
  EXPECT_EQ(pages(), 1);
}

TEST_F(Lobby, TheHeaderCelebratesOnlyGainsThatAreSeen) {
  Login();
  ReactiveProperty<std::int64_t>& gold = Data().User->GoldFree;
  gold.Set(1000);
  EXPECT_THAT(Texts(), Contains("1,000"));
  EXPECT_FALSE(Visible("m_goGoldFx"));
  for (const int total : {2000, 3000}) {
    gold.Set(total);
    Step(3);
    EXPECT_TRUE(Ui().Get("Com_Header").GetNode()->Find("Bar/Purses/Gold/m_goGoldFx")->IsActive());
  }

  Tap("m_toggleUI");
  EXPECT_THAT(Texts(), Not(testing::AnyOf(Contains("3,000"), Contains("Mail"), Contains("Home"))));
  // Gained while the header is hidden. The new sum must be there when it returns, but the effect,
  // still active after the gain to 3,000, must be off.
  gold.Set(4000);
  Tap("m_toggleUI");
  EXPECT_THAT(Texts(), Contains("4,000"));
  EXPECT_FALSE(Ui().Get("Com_Header").GetNode()->Find("Bar/Purses/Gold/m_goGoldFx")->IsActive());
}

// Nobody tells the footer: its marks follow the player's data as it changes.
TEST_F(Lobby, TheFooterMarksItsTabAFullBagAndABeginnersNextBoss) {
  Login();
  Step(0.3);
  EXPECT_FLOAT_EQ(Wait("Com_Footer/Home/Face")->Scale().x, 1.2f);
  const KeTableManager& tables = KeTableManager::Instance();
  // Only items that nobody wears take up room in the bag.
  const auto unworn = Data().Equip->Items.Where([](const auto& item) { return item->CharId == 0; });
  // One number serves two separate marks. With 1, the bag has a free slot and the boss is past the
  // one to be pointed out. With 0, the bag is exactly full, its icon replaces the new mark, and
  // the battle tab is marked.
  for (const int spare : {1, 0}) {
    tables.InvenEquSlot()[Data().User->EquipSlotId]->Slot = unworn.Count() + spare;
    // The bag's size is the table's, so the bag's own event stands for the gain that filled it.
    Data().Events->ItemsChanged.OnNext();
    Data().User->ClearHuntId.Set(tables.GameConstant()->TutoReq_BossNoti + spare);
    EXPECT_EQ(!Visible("m_goFullInvenIcon"), spare > 0);
    EXPECT_EQ(!Visible("Com_Footer/Inven/New"), spare == 0);
    EXPECT_EQ(!Visible("Com_Footer/Battle/New"), spare > 0);
  }
  // The guild's first visit of the day takes the academy's mark away.
  ASSERT_TRUE(Data().User->IsGuildMember());
  for (const bool visited : {false, true}) {
    Data().User->TodayGuildLoginRewarded.Set(visited);
    EXPECT_EQ(!Visible("Com_Footer/Guild/Open/New"), visited);
  }
  Tap("OnBtnQuest");
  Step(0.3);
  EXPECT_EQ(Wait("Com_Footer/Home/Face")->Scale().x, 1);
}

// The shops open over the lobby or the bag: the currency shop marks its own tab while it shows, and the store (from
// the bag's diamonds), which has none, marks no tab at all.
TEST_F(Lobby, TheFooterMarksTheShopWhileItIsOpen) {
  Login();
  struct Case {
    const char *from, *open, *shown, *marked;
  };
  // The store is reached through the currency shop, so two windows are open afterwards.
  const auto openStore = [this] {
    Tap("Com_Footer/Shop");
    Wait("Shop_Main");
    Tap("BuyDiamonds");
  };
  for (const Case& c : {Case{"OnBtnHome", "Com_Footer/Shop", "Shop_Main", "Com_Footer/Shop/Selected"},
                        Case{"OnBtnInven", "Com_Footer/Shop", "Shop_Main", "Com_Footer/Shop/Selected"},
                        Case{"OnBtnInven", "the store", "Shop_Pay_Main", nullptr}}) {
    SCOPED_TRACE(Format("{0} {1}", c.from, c.open));
    Tap(c.from);
    Step(0.3);
    // "the store" is no node but a sign to take the longer way. The string_view makes this a
    // comparison of text and not of pointers.
    c.open == std::string_view("the store") ? openStore() : Tap(c.open);
    Wait(c.shown);
    if (c.marked) Wait(c.marked);
    Step(0.3);
    for (const char* tab : {"Home", "Inven", "Shop"}) {
      const std::string selected = Format("Com_Footer/{0}/Selected", tab);
      // A null mark stops at the &&, so it is never compared with the string, and every tab is
      // then expected to be unmarked.
      EXPECT_EQ(Visible(selected) != nullptr, c.marked && selected == c.marked) << tab;
    }
    // Closes from the top down. Where the shop is itself the window shown, the second round finds
    // it gone and skips it, so Back is not pressed once too often.
    for (const char* window : {c.shown, "Shop_Main"}) {
      if (!Visible(window)) continue;
      Back();
      WaitUntil([&] { return !Visible(window); }, window);
    }
    WaitUntil([this] { return !Visible("Com_Footer/Shop/Selected"); }, "the shop's tab to let go");
  }
}

TEST_F(Lobby, TheHubExplainsItsLocksAndMarksOnlyWhatHasATicket) {
  Login();
  // Level 7 is below both locks tried here, 10 and 12.
  Data().User->Lv.Set(7);
  Data().User->BossTicket.Set(0);
  Tap("OnBtnQuest");
  // Waiting for a mark that must come makes sure the hub has drawn its marks before one is found
  // missing.
  Wait("Pvp/Open/New");
  EXPECT_FALSE(Visible("BossRetry/Open/New"));
  Tap("PartyRaid/Locked");
  Wait("Opens at level 12.");
  Tap("Guild/Locked");
  Wait("Opens at level 10.");
  EXPECT_EQ(State(), EGameState::Quest);
}

using HomeServer = test::ServerTest;

TEST_F(HomeServer, KeepsOnlyOwnedCharactersAndNoAlternateImageOfTheMainOne) {
  EXPECT_EQ(Send(HomeCharUpdateReq{.home_char_id = 1012}).result, KTResult::BadMetaId);
  Ok(HomeCharUpdateReq{kDaughter, {Share(HomeCharImageProto{kDaughter, 2})}});
  // Edit is used here only to read. The request was accepted, so what matters is what was kept: no
  // image but the first, and an empty list passes too.
  Game().Edit([](server::Call& call) {
    for (const auto& choice : call.account.home_char_image_list) EXPECT_EQ(choice->image, 1);
  });
}

// A newly opened main story is offered, and taken up from the box; during a tutorial nothing is asked.
TEST_F(Lobby, ANewMainStoryIsOfferedOutsideTutorials) {
  Login();
  KeTutorialManager::Instance().SetTutorialModeExceptionCase(true);
  Data().Events->MainStoryOpened.OnNext(3);
  Step(0.5);
  EXPECT_FALSE(Visible("Com_Msg_YesNo"));
  KeTutorialManager::Instance().SetTutorialModeExceptionCase(false);

  // A different episode from the one raised during the tutorial, so the box that comes up is known
  // to belong to this event.
  Data().Events->MainStoryOpened.OnNext(2);
  WaitForText("Episode 2 of the main story is open.");
  Tap("Com_Msg_YesNo/Ok");
  Wait("StoryMode_Main");
}

}  // namespace
}  // namespace kest
