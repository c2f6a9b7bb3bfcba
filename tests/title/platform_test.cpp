#include <gmock/gmock.h>

#include "core/config/config.h"
#include "core/game_lifecycle_manager.h"
#include "core/time/time.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/io/browser.h"
#include "engine/io/crypto.h"
#include "engine/scene/scenes.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "home/chat/chat_manager.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "support/loopback_server.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"
#include "title/contents_open_manager.h"
#include "title/platform/ad_manager.h"
#include "title/platform/game_chat_manager.h"
#include "title/platform/gamepot_manager.h"
#include "title/platform/nerion_manager.h"
#include "title/platform/stand_in.h"
#include "title/time_reward_event.h"
#include "tools/driver/game.h"

namespace kest {
namespace {

using StandIn::Outcome;
using StandIn::TheScript;

// What the first row of the diamond shop sells: the server refuses a product that no shop sells.
std::string SoldProduct() { return KeTableManager::Instance().ShopDia()[1]->GoogleProductID; }
using testing::ElementsAre;
using testing::HasSubstr;

class Platform : public test::GameTest {
 protected:
  // The login runs in this constructor, so a derived fixture has to hand its settings up here; by
  // the time its own body ran, the login would be over.
  explicit Platform(std::vector<std::string> settings = {}) : GameTest({.demo = true, .settings = settings}) {
    Login();
  }

  // Each callback adds one word and a space, so a single string shows which answers came, how many
  // and in what order. The callbacks hold this fixture's pointer and must not be called after it
  // is gone.
  KePurchaseCallbacks Recorded() {
    return {[this] { heard += "success "; }, [this](int code) { heard += Format("failure{0} ", code); },
            [this] { heard += "cancel "; }};
  }

  // Not cleared between purchases, so each expectation spells out all the answers so far: "success
  // " after the first, "success cancel " after the second.
  std::string heard;
};

TEST_F(Platform, APurchaseEndsInExactlyOneAnswer) {
  KeGamePotManager& gamePot = KeGamePotManager::Instance();
  // A success is told once the server has settled it, and the next purchase must not take its callbacks first.
  for (const auto& [button, answered] :
       {std::pair{"Platform_Dialog/Confirm", "success "}, std::pair{"Platform_Dialog/Cancel", "success cancel "}}) {
    gamePot.RequestPurchase(1, SoldProduct(), Recorded());
    WaitForText("costs nothing");
    Tap(button);
    WaitUntil([&] { return heard == answered; }, "the answer");
  }
  test::ExpectError("[GamePot] onPurchaseFailure Code=7");
  TheScript().purchase = Outcome::Fail;
  gamePot.RequestPurchase(1, SoldProduct(), Recorded());
  WaitUntil([&] { return heard == "success cancel failure7 "; }, "the failure");
  // A success with no purchase pending: the failure has already used up the callbacks, so nothing
  // more may be heard.
  gamePot.onPurchaseSuccess();
  EXPECT_EQ(heard, "success cancel failure7 ");
}

TEST_F(Platform, TheStoreSpeaksTheLanguagesItHasAndForgetsALinkRemoved) {
  KeGamePotManager& gamePot = KeGamePotManager::Instance();
  gamePot.SetLanguage(GameLanguage::Japanese);
  EXPECT_EQ(gamePot.GetLanguage(), "ja");
  gamePot.SetLanguage(GameLanguage::ChineseTraditional);
  EXPECT_EQ(gamePot.GetLanguage(), "zh-TW");
  gamePot.SetLanguage(GameLanguage::Spanish);
  EXPECT_EQ(gamePot.GetLanguage(), "zh-TW") << "a language the store lacks leaves its own";

  // Links are made and removed some time after the call, hence the waits on the status. The check
  // on the other provider shows that the status is kept for each one separately.
  gamePot.CreateLink(EGamePotLinking::GOOGLE);
  WaitUntil([&] { return gamePot.GetLinkingStatus(EGamePotLinking::GOOGLE); }, "the link");
  EXPECT_FALSE(gamePot.GetLinkingStatus(EGamePotLinking::APPLE));
  gamePot.DeleteLink(EGamePotLinking::GOOGLE);
  WaitUntil([&] { return !gamePot.GetLinkingStatus(EGamePotLinking::GOOGLE); }, "the link's removal");
}

TEST_F(Platform, TheStorePricesEveryKindOfProduct) {
  const KeTableManager& tables = KeTableManager::Instance();
  const auto expectPrices = [](const auto& table) {
    for (const auto row : table)
      EXPECT_EQ(KeGamePotManager::Instance().GetItemPrice(row->GoogleProductID), "Free") << row->GoogleProductID;
  };
  expectPrices(tables.ShopDia());
  expectPrices(tables.ShopPackage());
  expectPrices(tables.ShopPeriod());
  expectPrices(tables.ShopTrigger());
  expectPrices(tables.Pass());
  // An id that no shop lists gets an empty price, so "Free" above is not merely the answer to
  // everything.
  EXPECT_EQ(KeGamePotManager::Instance().GetItemPrice("unlisted"), "");
}

TEST_F(Platform, OnlyWebAddressesFromThePublisherAreOpened) {
  std::vector<std::string> opened;
  // Addresses are recorded here instead of being opened in a browser.
  SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  for (const char* url : {"https://example.org/update", "file:///etc/passwd"}) {
    KeGamePotManager::Instance().onNeedUpdate({.message = "Please update", .url = url, .isForce = true});
    Tap("Com_Msg_OkOnly/Ok");
  }
  // The web address is opened as given. The file address is replaced by the configured store link,
  // so her OK still leads somewhere.
  EXPECT_THAT(opened, ElementsAre("https://example.org/update", KeConfigManager::Current().GoogleStoreAppLink));
}

TEST_F(Platform, AnEarnedAdvertIsRewardedOnResumeAndReportedOnce) {
  test::LoopbackServer publisher;
  // Has to be set before the first advert, so that its report goes to the loopback server, where
  // it can be counted.
  KeConfigManager::Current().AdReportUrl = publisher.Url();
  std::vector<EAdResult> results;
  for (const char* button : {"Platform_Dialog/Cancel", "Platform_Dialog/Confirm"}) {
    EXPECT_TRUE(KeAdManager::Instance().Show([&](EAdResult result) { results.push_back(result); }));
    // The window hidden and shown again meanwhile neither ends the advert nor spoils its reward.
    MainLoop::SetPaused(true);
    MainLoop::SetPaused(false);
    // The advert holds the pause itself, so resuming the window does not lift it while the box is
    // open.
    EXPECT_TRUE(MainLoop::IsPaused());
    Tap(button);
    WaitUntil([] { return !MainLoop::IsPaused(); });
  }
  // One more pause and resume after both adverts are over, which must not bring the reward or its
  // report a second time.
  MainLoop::SetPaused(true);
  MainLoop::SetPaused(false);
  WaitUntil([&] { return publisher.RequestCount("/act/adViewLimit") > 0; }, "the report");
  // A second report would be on its way by now.
  Step(0.5);
  WaitUntil([] { return !MainLoop::HasBackgroundWork(); }, "the reports sent");

  // The cancelled advert leaves no entry at all: its callback is not called with some other
  // result.
  EXPECT_THAT(results, ElementsAre(EAdResult::Finished));
  ASSERT_EQ(publisher.RequestCount("/act/adViewLimit"), 1);
  const std::int64_t role = Data().User->UserIdx;
  // The signature is the MD5, in hex, of the game code, the role and a fixed ending, so for role 7
  // the hashed text starts with "ZOVAK7". The timestamp is not part of it and changes from run to
  // run, so it is matched only as digits.
  EXPECT_THAT(publisher.Requests()[0].body,
              testing::MatchesRegex(Format("gamecode=ZOVAK&roleid={0}&timestamp=[0-9]+&signature={1}", role,
                                           ToHex(Md5(Format("ZOVAK{0}KEST#LOCAL_AD#SIGN_KEY#", role))))));
}

// The launch's news, which the download asks for on every launch, stays away for the day once she says so, unless
// there is other news; from the profile it shows whenever she asks.
TEST_F(Platform, TheLaunchsNewsCanBeSkippedForTheDay) {
  // Tells whether the launch's news appears within half a second. When it does, the box is left
  // open, and the caller must answer it before asking again, or the first wait here would not end.
  const auto launchNews = [this] {
    // Once the last box has gone and its answer has come.
    WaitUntil([this] { return !Visible("Platform_Dialog"); }, "the box to close");
    Step(0.1);
    KeGamePotManager::Instance().ShowNotice(true);
    Linger(0.5);
    return Visible("Platform_Dialog") != nullptr;
  };
  ASSERT_TRUE(launchNews());
  // Confirm only closes the box, so the news shows again at the next asking; Cancel is the button
  // that puts it off for the day.
  Tap("Platform_Dialog/Confirm");
  ASSERT_TRUE(launchNews());
  EXPECT_THAT(Join(Texts(), " "), HasSubstr("Not today"));
  Tap("Platform_Dialog/Cancel");
  EXPECT_FALSE(launchNews());
  // A new launch asks for it again, and it stays away.
  KeGameLifecycleManager::QuitGame();
  Frame();
  bool seen = false;
  WaitUntil(
      [&] {
        // Looked for at every poll, before the launch is moved on, because a box that came and
        // went on the way would be missed by a single look at the end. The text tells the news
        // from other boxes.
        seen |= Visible("Platform_Dialog") && Contains(Join(Texts(), " "), "Welcome to Kest");
        StepTowardsLobby(*this);
        return Scenes::CurrentName() == "Main" && Data().User;
      },
      "the next launch");
  EXPECT_FALSE(seen);
  LogIn(*this);

  // False asks as the profile does: the news shows although it was put off, and without the offer
  // to skip it.
  KeGamePotManager::Instance().ShowNotice(false);
  Wait("Platform_Dialog");
  EXPECT_THAT(Join(Texts(), " "), testing::Not(HasSubstr("Not today")));
  Tap("Platform_Dialog/Confirm");

  // 86,400 seconds on, it is the next day and the skip no longer holds.
  Clock::SetUtcSeconds(Clock::UtcSeconds() + 24 * 60 * 60);
  EXPECT_TRUE(launchNews());
  Tap("Platform_Dialog/Confirm");
}

TEST_F(Platform, ARestartDuringAnAdvertEndsItUnrewarded) {
  int rewards = 0;
  // Counts finished adverts only, so an advert that ends in any other way leaves the count at 0.
  const auto count = [&](EAdResult result) { rewards += result == EAdResult::Finished; };
  KeAdManager::Instance().Show(count);
  Wait("Platform_Dialog");
  Restart();
  EXPECT_FALSE(MainLoop::IsPaused());
  EXPECT_EQ(rewards, 0);

  // The script now finishes the advert without a tap. This shows that the one cut off by the
  // restart does not block the next, and that the count rises to 1 and not 2.
  TheScript().advert = Outcome::Succeed;
  EXPECT_TRUE(KeAdManager::Instance().Show(count));
  WaitUntil([&] { return rewards == 1; });
}

TEST_F(Platform, AWeeklyBonusFallsOnTheWeekdayOfItsStart) {
  // The row points into the table itself, so the changes below are what the icon and the
  // notifications read.
  const auto row = KeTableManager::Instance().TimeRewardEvent()[1];
  const DateTime now = KeTime::NowOnServerTimeZone();
  // Sets the clock to 19:00 today in the server's time zone, going back if it is already later.
  Clock::SetUtcSeconds(Clock::UtcSeconds() + (now.Date().AddHours(19) - now).TotalSeconds());
  row->RepeatType = TimeRewardEventRepeatType::Weekly;
  row->PushSetCount = 3;
  // Fourteen days is two whole weeks, so the start shares today's weekday and the bonus is on.
  row->StartDate = now.Date().AddDays(-14).ToString("yyyy-MM-dd HH:mm:ss");
  EXPECT_TRUE(TimeRewardEventIconController::IsBuffPartyRaid());

  // Due in five and in twelve days; the third round is past the end.
  row->StartDate = now.Date().AddDays(-2).ToString("yyyy-MM-dd HH:mm:ss");
  row->EndDate = now.Date().AddDays(15).ToString("yyyy-MM-dd HH:mm:ss");
  EXPECT_FALSE(TimeRewardEventIconController::IsBuffPartyRaid());
  TimeRewardEventPush::SetLocalPush();
  std::vector<long> days;
  for (const auto& notification : TheScript().notifications)
    days.push_back(std::lround(notification.minutesAhead / (24 * 60)));
  // Each round has two notifications at different hours; rounding to whole days gives both the
  // same number.
  EXPECT_THAT(days, ElementsAre(5, 5, 12, 12));
}

TEST_F(Platform, BonusHoursAreAnnouncedAndReplacedAtTheNextLogin) {
  // Moves the clock to an hour of the server's today, schedules the notifications afresh and
  // returns how many minutes ahead each one lies.
  const auto moveTo = [](int hour) {
    const DateTime now = KeTime::NowOnServerTimeZone();
    Clock::SetUtcSeconds(Clock::UtcSeconds() + (now.Date().AddHours(hour) - now).TotalSeconds());
    TimeRewardEventPush::SetLocalPush();
    std::vector<long> minutes;
    for (const auto& notification : TheScript().notifications)
      minutes.push_back(std::lround(notification.minutesAhead));
    return minutes;
  };
  // Seen from 17:00, the two fall at 18:00 and 19:30.
  EXPECT_THAT(moveTo(17), ElementsAre(60, 150));
  EXPECT_THAT(TheScript().notifications[0].message, HasSubstr("pay double"));
  EXPECT_FALSE(TimeRewardEventIconController::IsBuffPartyRaid());
  // At 19:00 the first has passed and the second is 30 minutes off. The earlier 60 and 150 are
  // gone, so scheduling replaces the old list and does not add to it.
  EXPECT_THAT(moveTo(19), ElementsAre(30));
  EXPECT_EQ(TimeRewardEventIconController::IsEventTime(TimeRewardEventType::PartyRaid), std::pair(true, 2.0f));
  Data().UserSetting->PushOff = {16};
  // A type she has switched off schedules nothing, and what was scheduled before is cleared as
  // well.
  EXPECT_THAT(moveTo(17), ElementsAre());
}

TEST_F(Platform, ALockedContentExplainsItselfUntilItOpens) {
  // The row is pointed at a small window made for this test, whose button names must match Btn and
  // BtnDisable. The template has to be added before the popup is opened.
  const auto row = KeTableManager::Instance().ContentsOpen()[EContentsOpen::Guild];
  row->Prefab = "Menu";
  row->Btn = "Enter";
  row->BtnDisable = "Locked";
  AddTemplate("UI/Test/Menu", R"(<Column script="KeUIWindow"><Button name="Enter"/><Button name="Locked"/></Column>)");
  Data().User->Lv.Set(row->Lv - 1);
  const Handle<KeUIWindow> menu = Ui().OpenPopup("Test/Menu");
  Tap("Locked");
  EXPECT_FALSE(Visible("Enter"));
  WaitForText(ToString(row->Lv));

  // The row's own level is enough to open the content; one below it, as above, is not.
  Data().User->Lv.Set(row->Lv);
  Ui().SetCurrentWindow(menu);
  Frame();
  EXPECT_TRUE(Visible("Enter") && !Visible("Locked"));
}

class NerionPlatform : public Platform {
 protected:
  // The same login, with this platform switched on before it starts.
  NerionPlatform() : Platform({"NerionEnabled=true"}) {}
};

TEST_F(NerionPlatform, OnlyAClearYesIsASuccessfulPayment) {
  KeNerionManager& nerion = KeNerionManager::Instance();
  TheScript().purchase = Outcome::Succeed;
  // A purchase that succeeds here is heard as a cancel first and then, once the server has settled
  // it, as a success.
  nerion.RequestPurchase(1, SoldProduct(), Recorded());
  // The pay centre would take the callbacks of a purchase that the server has not settled yet.
  WaitUntil([this] { return heard == "cancel success "; }, "the settlement");
  nerion.RequestPurchaseVHCenter(Recorded());
  // The yes is a JSON string and not the boolean true, so it counts as a failure, with code 0.
  nerion.onPayCenter(R"({"isSuccess": "true"})");
  // The pay centre's own yes follows on the next frame, and finds the purchase over.
  Step(0.1);
  EXPECT_EQ(heard, "cancel success cancel failure0 ");
  EXPECT_TRUE(TheScript().events.contains("enter_payment"));
}

// Runs the whole login with game chat on and again with it off, so both ways of carrying a message
// meet the same expectations. WithParamInterface adds only the parameter, since the base fixture
// is already a test.
class Chat : public Platform, public testing::WithParamInterface<const char*> {
 protected:
  Chat() : Platform({Format("GameChatEnabled={0}", GetParam())}) {}
};

TEST_P(Chat, AMessageIsStoredWhenItComesBack) {
  // The chat manager may not exist yet, so it is checked before it is asked whether it listens.
  WaitUntil(
      [] { return KeChatManager::Existing() && KeChatManager::Existing()->IsListening(ChatMessageType::GuildChat); },
      "the guild's channel");
  KeChatManager& chat = KeChatManager::Instance();
  chat.ActivatedType.Set(ChatMessageType::GuildChat);
  chat.SetSpeechBubbleid(2);
  chat.SendChatMessage("Hello ª12ª");
  // Sending stores nothing by itself; the message appears only when the channel brings it back.
  EXPECT_FALSE(chat.GuildChatData.Latest);
  WaitUntil([&] { return bool(chat.GuildChatData.Latest); });

  const ChatMessageNoti& message = *chat.GuildChatData.Latest;
  // The number between the two ª signs is the emoticon: "Hello ª12ª" gives the text "Hello ", its
  // space kept, and the id 12.
  EXPECT_EQ(KeChatManager::GetRemoveEmoticonMsg(message.chat_message), "Hello ");
  EXPECT_EQ(KeChatManager::GetEmoticonID(message.chat_message), 12);
  EXPECT_EQ(message.speech_bubble_id, 2);
  EXPECT_EQ(message.user_name, Data().User->Name.Value());
  EXPECT_NEAR(message.send_time, Clock::UtcSeconds(), 35);
  EXPECT_EQ(chat.ServerChatData.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(, Chat, testing::Values("true", "false"));

TEST(CloudChat, AMalformedMessageIsSkippedAlone) {
  const CloudChatMessage good{"c", "1970-01-01T09:01:00+09:00", R"({"Msg":"hi"})", "5", "Ann"};
  // 09:01 at nine hours ahead of UTC is 00:01 UTC on the first day of the epoch, hence 60 seconds.
  EXPECT_EQ(KeGameChatManager::GetConvetMessage(good, ChatMessageType::GuildChat)->send_time, 60);
  // Spoils one field at a time in a fresh copy, so that a bad date, bad JSON or a bad sender is
  // each enough on its own to give no message.
  for (const auto field : {&CloudChatMessage::created_at, &CloudChatMessage::content, &CloudChatMessage::sender_id}) {
    CloudChatMessage bad = good;
    bad.*field = "{nonsense";
    EXPECT_FALSE(KeGameChatManager::GetConvetMessage(bad, ChatMessageType::GuildChat));
  }
}

}  // namespace
}  // namespace kest
