#include <sstream>
#include <thread>

#include "core/time/time.h"
#include "data/user_setting.h"
#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/io/files.h"
#include "engine/render/bitmap.h"
#include "engine/widgets/button.h"
#include "net/api_server.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/mail.h"
#include "server/call.h"
#include "support/game_test.h"
#include "support/temp_folder.h"
#include "support/ui_test.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"

namespace kest {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;
using DriverTest = test::UiTest;
using DriverInGame = test::GameTest;

TEST_F(DriverTest, TapWaitsUntilItsTargetIsUncovered) {
  const Handle<Node> root = Build("<Node><Button name='Go' at='center'/><Dim/></Node>");
  EXPECT_THAT([&] { Tap("Go"); }, ThrowsMessage<DriverError>(HasSubstr("covered by Stage/Inline(Clone)/Dim")));
  EXPECT_THAT([&] { Tap("Stop"); }, ThrowsMessage<DriverError>(HasSubstr("nothing called \"Stop\"")));

  const double uncoverAt = Clock::Time() + 5;
  double clickedAt = 0;
  MainLoop::On(Phase::Update).Subscribe(root, [&] { root->Find("Dim")->SetActive(Clock::Time() < uncoverAt); });
  root->GetInChildren<Button>()->onClick.Subscribe([&] { clickedAt = Clock::Time(); });
  Tap("Inline/Go");
  EXPECT_NEAR(clickedAt, uncoverAt, 0.2);
}

// A request sent late in a frame holds input before the overlay shows it: a tap then would lose its release.
TEST_F(DriverInGame, ATapWaitsForAHoldOfInputThatTheOverlayDoesNotShowYet) {
  Login();
  Disposable held = Hooks().HoldAnswer<MailInfoReq>();
  int frames = 0;
  const Disposable late = MainLoop::On(Phase::EndOfFrame).Subscribe([&] {
    constexpr int kHeldFrames = 30;
    if (++frames == 1) KTApiServer::Instance().Send(kNoWindow, MailInfoReq{});
    if (frames == kHeldFrames) held.Dispose();
  });
  Tap("OnBtnMail");
  late.Dispose();
  Wait("Mail_Main");
}

// The new day's refresh asks the server a moment after midnight, and holds input meanwhile.
TEST_F(DriverInGame, ATapWaitsForADueRefreshOfTheDay) {
  Login();
  const DateTime now = KeTime::NowOnBaseTimeZone();
  Clock::SetUtcSeconds(Clock::UtcSeconds() + (now.Date().AddDays(1) - now).TotalSeconds() + 1);
  Tap("OnBtnMail");
  EXPECT_EQ(Data().TokenRefreshAt, KeTime::NowOnBaseTimeZone().DayOfYear());
  Wait("Mail_Main");
}

// A notice pops in over the lobby and may grow over a button between its press and its release, whenever in its
// entrance the press comes.
TEST_F(DriverInGame, ATapWaitsForWhatPopsIn) {
  // Without the shop's advertisement, which would come at its first opening and again at the first after a midnight.
  LoginWith([](server::Call& call) { call.account.shop_popup_list.clear(); });
  constexpr int kEntranceFrames = 20;
  for (int frames = 0; frames < kEntranceFrames; ++frames) {
    KeUIUtils::ShowClientNotice(NotiType::GuildMemberLogin, "A mate is here");
    // The press comes that far into the entrance.
    for (int frame = 0; frame < frames; ++frame) Frame();
    Tap("OnBtnPayShop");
    Wait("BuyPackage");
    KeUIUtils::GoShortcut(ShortCutType::SC_Home_Main);
    Wait("Home_Main");
  }
}

TEST_F(DriverTest, SimulatedTimeDoesNotOutrunBackgroundWork) {
  bool done = false;
  const std::jthread worker([&done, work = BackgroundWork()] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    MainLoop::Post([&done] { done = true; });
  });
  const auto start = std::chrono::steady_clock::now();
  WaitUntil([&] { return done; });
  const std::chrono::duration<double> real = std::chrono::steady_clock::now() - start;
  EXPECT_LT(Clock::Time(), real.count() + 0.1);
}

TEST_F(DriverTest, RunsAScriptOnTheGallery) {
  const test::TempFolder folder;
  std::ostringstream output;
  for (const char* line : {"show Dev/Gallery", "# a note", "tap Your name", "type Wren\\b", "texts", "tap Lists",
                           "drag A gift from the inn 0 300", "step 0.5", "wait Snapping", "tree", "monkey 40 1"}) {
    Execute(line, output);
  }
  Execute("shot " + (folder / "shot.png").string(), output);
  EXPECT_THAT(output.str(), HasSubstr("\nWre\n"));
  EXPECT_THAT(output.str(), HasSubstr("  Gallery [0,0 720x1280]\n"));
  EXPECT_EQ(PictureSize(ReadFile(folder / "shot.png")), Vec2(720, 1280));
  EXPECT_THROW(Execute("drag Lists 5", output), DriverError);
  EXPECT_THROW(Execute("dance", output), DriverError);
}

TEST_F(DriverTest, TheClockMovesOnToTheNextSuchTimeOfDay) {
  constexpr double kDay = 24 * 60 * 60;
  constexpr double kHour = 60 * 60;
  std::ostringstream output;
  Clock::SetUtcSeconds(20 * kDay + 15 * kHour);
  Execute("clock 14:20", output);
  EXPECT_EQ(Clock::UtcSeconds(), 21 * kDay + 14 * kHour + 20 * 60);
  Execute("clock 23:59", output);
  EXPECT_EQ(Clock::UtcSeconds(), 21 * kDay + 23 * kHour + 59 * 60);
  // The time it is already is a day away.
  Execute("clock 23:59", output);
  EXPECT_EQ(Clock::UtcSeconds(), 22 * kDay + 23 * kHour + 59 * 60);
  for (const char* wrong : {"clock", "clock 7", "clock 24:00", "clock 12:60", "clock 1:2:3"}) {
    EXPECT_THROW(Execute(wrong, output), DriverError) << wrong;
  }
}

}  // namespace
}  // namespace kest
