#include <gmock/gmock.h>

#include "core/config/config.h"
#include "core/game_lifecycle_manager.h"
#include "data/user_data.h"
#include "engine/async/main_loop.h"
#include "engine/io/files.h"
#include "engine/render/text.h"
#include "engine/resources/content.h"
#include "engine/scene/scenes.h"
#include "engine/text/format.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "support/loopback_server.h"
#include "title/platform/stand_in.h"
#include "tools/driver/game.h"

namespace kest {
namespace {

using StandIn::Outcome;
using StandIn::TheScript;
using testing::AllOf;
using testing::Contains;
using testing::Not;

// The title as it starts outside tests, preparing ahead, on a device that fetches everything.
class Title : public test::GameTest {
 protected:
  explicit Title(DriverOptions options = {.demo = true})
      : GameTest(PreparingAhead(std::move(options)), Device::Fresh) {}

  void LaunchAsGuest() {
    Launch();
    Tap("OnBtnMovieSkip");
    Tap("OnBtnGuest");
  }
  void GetToStartButton() {
    Tap("Com_Msg_OkOnly/Ok");
    Tap("Platform_Dialog/Confirm");
  }
  void ExpectMain() {
    WaitUntil([] { return Scenes::CurrentName() == "Main"; }, "the main scene");
    EXPECT_GT(Data().User->Lv.Value(), 1);
  }
  // From the lobby, by the profile, to the title's list of the games kept here.
  void LogOut(std::string_view whose) {
    Tap("OnBtnUserInfo");
    Tap("OnBtnLogOut");
    WaitForText(Format("Log out of {0}'s game?", whose));
    Tap("Com_Msg_YesNo/Ok");
    Wait("LogIn_PopUp");
  }
  // The demo server gives each new guest a game of her own, named after the one before.
  void PlayAsANewGuest(std::string_view whose) {
    Tap("Play as a new guest");
    WaitForText(whose);
    LogIn(*this);
  }
  // Taps what leads back into a kept game, and plays on in it as the player left it.
  void PlayOnAs(std::string_view tap, std::int64_t user) {
    Tap(std::string(tap));
    LogIn(*this);
    EXPECT_EQ(Data().User->UserIdx, user);
  }

 private:
  static DriverOptions PreparingAhead(DriverOptions options) {
    options.settings.emplace_back(kPrepareAhead);
    return options;
  }
};

struct Sdks {
  bool gamePot;
  bool nerion;
  AuthType auth;
};

class TitleWithSdks : public Title, public testing::WithParamInterface<Sdks> {
 protected:
  TitleWithSdks()
      : Title({.demo = true,
               .settings = {Format("GamePotEnabled={0}", GetParam().gamePot ? "true" : "false"),
                            Format("NerionEnabled={0}", GetParam().nerion ? "true" : "false")}}) {}
};

TEST_P(TitleWithSdks, ReachesTheMainSceneAndAgainAfterASoftRestart) {
  Login();
  const auto request = Hooks().Last<LoginReq>();
  EXPECT_EQ(request->auth_type, GetParam().auth);
  EXPECT_EQ(request->access_token.empty(), GetParam().auth == AuthType::None);
  EXPECT_EQ(request->session_id.empty(), !GetParam().nerion);
  EXPECT_EQ(TheScript().events.contains("finish_download_src"), GetParam().nerion);

  const std::int64_t userIdx = Data().User->UserIdx;
  Restart();
  EXPECT_EQ(KeGameLifecycleManager::SessionCount(), 2);
  EXPECT_EQ(Data().User->UserIdx, userIdx);
}

INSTANTIATE_TEST_SUITE_P(, TitleWithSdks,
                         testing::Values(Sdks{true, false, AuthType::Gamepot}, Sdks{true, true, AuthType::Nerion},
                                         Sdks{false, true, AuthType::Nerion}, Sdks{false, false, AuthType::None}));

class TitleWithShippedBundles : public Title {
 protected:
  TitleWithShippedBundles() : Title({.demo = true, .settings = {"AssetBundleSourceForAndroid=StreamingAssets"}}) {}
};

TEST_F(TitleWithShippedBundles, DownloadsNone) {
  Login();
  EXPECT_TRUE(ListFiles(DataFolder() / "ABs").empty());
}

TEST_F(Title, TheVideoEndsByItselfAndPlaysOnce) {
  Launch();
  Wait("OpeningVideo");
  Wait("OnBtnGuest");
  KeGameLifecycleManager::QuitGame();
  Step(0.1);
  EXPECT_FALSE(Visible("OpeningVideo"));
  Wait("OnBtnGuest");
}

TEST_F(Title, FailedLoginsCanBeRetried) {
  Hooks().Fail<LoginReq>(KTResult::KTR_DB_EXCEPTION);
  Hooks().Fail<UserLoginReq>(KTResult::KTR_DB_EXCEPTION);
  LaunchAsGuest();
  Tap("Com_Msg_OkOnly/Ok");
  const Disposable noServer = Hooks().Override<LoginReq>({});
  Tap("GameServerLogin");
  Tap("Com_Msg_OkOnly/Ok");
  noServer.Dispose();
  Tap("GameServerLogin");
  GetToStartButton();

  Tap("OnBtnGameStart");
  Tap("Com_Msg_OkOnly/Ok");
  Tap("OnBtnGameStart");
  ExpectMain();
}

TEST_F(Title, ALoginRefusedForGoodOffersNoRetry) {
  Hooks().Fail<LoginReq>(KTResult::KTR_BAD_CLIENT_REVISION);
  LaunchAsGuest();
  Tap("Com_Msg_OkOnly/Ok");
  Linger(1);
  EXPECT_EQ(Hooks().Count<LoginReq>(), 1);
  EXPECT_FALSE(Visible("GameServerLogin") || Visible("OnBtnGameStart") || Visible("Com_Msg_OkOnly"));
  // The title goes no further than the store, nor downloads for a client that cannot play.
  EXPECT_TRUE(Data().IsBadClientRevision);
}

TEST_F(Title, ASilentServerShowsTheCueUntilItAnswers) {
  test::ExpectError("ResponseError Msg=LoginReq");
  const Disposable down = Hooks().Fail<LoginReq>(KTResult::KTR_DEFAULT, 1000);
  LaunchAsGuest();
  Wait("WaitingCue");
  down.Dispose();
  Login();
}

TEST_F(Title, APlatformThatFailsOrIsCancelledExplainsAndStartsOver) {
  test::ExpectError("GamePot_LoginFailed");
  test::ExpectError("GamePot_LoginCanceled");
  TheScript().init = Outcome::Fail;
  Launch();
  Tap("OnBtnMovieSkip");
  WaitForText("3000.7");
  TheScript() = {.login = Outcome::Cancel};
  Tap("Com_Msg_OkOnly/Ok");

  Tap("OnBtnGuest");
  WaitForText("cancelled");
  TheScript().login = Outcome::Fail;
  Tap("Com_Msg_OkOnly/Ok");

  Tap("OnBtnGuest");
  WaitForText("3000.7");
  TheScript() = {};
  Login();
}

class TitleWithNerion : public Title {
 protected:
  TitleWithNerion() : Title({.demo = true, .settings = {"NerionEnabled=true"}}) {}
};

TEST_F(TitleWithNerion, AMalformedLoginFailsAndARefusedServerIsAskedAgain) {
  test::ExpectError("Nerion_LoginFailed");
  TheScript().login = Outcome::Fail;
  Launch();
  Tap("OnBtnMovieSkip");
  WaitForText("4000.0");
  TheScript() = {.serverCheck = Outcome::Fail};
  Tap("Com_Msg_OkOnly/Ok");

  WaitForText("game data");
  Tap("Com_Msg_OkOnly/Ok");
  Tap("OnBtnGameStart");
  Linger(5);
  EXPECT_EQ(Hooks().Count<UserLoginReq>(), 0);
  TheScript() = {};
  ExpectMain();
}

TEST_F(Title, TheServerListStartsTheGameOnTheServerPicked) {
  LaunchAsGuest();
  GetToStartButton();
  Tap("OnBtnSeverList");
  Tap("Realm 2");
  Wait("No. 003");
  Tap("My servers");
  Tap("No. 001");
  ExpectMain();
  EXPECT_EQ(Hooks().Last<UserLoginReq>()->server_idx, 1);
}

TEST_F(Title, ClosingTheServerListRightAfterAPickStartsTheGameOnce) {
  LaunchAsGuest();
  GetToStartButton();
  Tap("OnBtnSeverList");
  Step(0.5);
  const Disposable held = Hooks().Hold<UserLoginReq>();
  Tap("No. 001");
  Back();
  // Once the login is on its way, its wait covers the button; before, the tap must not start a second one.
  TryTapAtOnce("OnBtnGameStart");
  Step(1);
  // Or another server could be selected while this one is being entered.
  EXPECT_FALSE(Visible("OnBtnSeverList"));
  held.Dispose();
  ExpectMain();
  EXPECT_EQ(Hooks().Count<UserLoginReq>(), 1);
}

// A second player on this computer logs the first out, told that her game stays, and starts one of her own as a new
// guest; each game goes by whose it is, and each player comes back to her own.
TEST_F(Title, ASecondPlayerHasAGameOfHerOwnAndTheFirstKeepsHers) {
  Login();
  const std::int64_t first = Data().User->UserIdx;
  Tap("OnBtnUserInfo");
  Tap("OnBtnLogOut");
  Tap("Com_Msg_YesNo/Cancel");
  Linger(1);
  EXPECT_EQ(Scenes::CurrentName(), "Main");
  Back();

  LogOut("Wickham and Poppy");
  EXPECT_THAT(Texts(), Contains("Wickham and Poppy"));
  PlayAsANewGuest("Wickham2 and Poppy");
  EXPECT_NE(Data().User->UserIdx, first);

  LogOut("Wickham2 and Poppy");
  WaitForRows();
  EXPECT_THAT(Texts(), AllOf(Contains("Wickham and Poppy"), Contains("Wickham2 and Poppy")));
  Tap("Wickham and Poppy");
  Wait("OnBtnGameStart");
  EXPECT_THAT(Texts(), Contains("Wickham and Poppy"));
  Tap("OnBtnSeverList");
  WaitForRows();
  EXPECT_EQ(Wait("Com_ServerListEx/m_TextWhose")->Get<Text>()->GetText(), "Wickham and Poppy");
  EXPECT_THAT(Texts(), Not(Contains("Wickham2 and Poppy")));
  PlayOnAs("Com_ServerListEx/Close", first);
}

// Three players on one computer: each game kept here is on the list in sight, the latest played first, and the one
// played longest ago is reached by a tap, as the others are.
TEST_F(Title, EveryGameKeptHereIsInSightOnTheList) {
  Login();
  const std::int64_t first = Data().User->UserIdx;
  LogOut("Wickham and Poppy");
  PlayAsANewGuest("Wickham2 and Poppy");
  LogOut("Wickham2 and Poppy");
  PlayAsANewGuest("Wickham3 and Poppy");
  LogOut("Wickham3 and Poppy");
  WaitForRows();
  const std::vector<std::string> shown = Texts();
  const auto at = [&](std::string_view whose) { return std::ranges::find(shown, whose) - shown.begin(); };
  EXPECT_LT(at("Wickham3 and Poppy"), at("Wickham2 and Poppy"));
  EXPECT_LT(at("Wickham2 and Poppy"), at("Wickham and Poppy"));
  EXPECT_LT(at("Wickham and Poppy"), std::ssize(shown));
  PlayOnAs("Wickham and Poppy", first);
}

// A new guest closes the game before hers begins: the title offers the games kept here again, not her empty one.
TEST_F(Title, ANewGuestWhoLeavesBeforeHerGameBeginsFindsTheKeptGamesAgain) {
  Login();
  const std::int64_t first = Data().User->UserIdx;
  LogOut("Wickham and Poppy");
  // She has no game on the server until she registers one.
  const auto noGameYet = Share(ServerProto(*Data().SelectServer));
  noGameYet->lv = 0;
  Disposable unregistered = Hooks().Override<LoginReq>(LoginRes{noGameYet});
  Tap("Play as a new guest");
  Wait("OnBtnGameStart");
  unregistered.Dispose();

  // As the window's close and a new start find it: what the title reads is on the device.
  KeGameLifecycleManager::QuitGame();
  Wait("LogIn_PopUp");
  WaitForRows();
  EXPECT_THAT(Texts(), AllOf(Contains("Wickham and Poppy"), Contains("Play as a new guest")));
  PlayOnAs("Wickham and Poppy", first);
}

struct Outage {
  // What goes wrong on a host that otherwise serves the two metas.
  std::string path;
  test::LoopbackServer::Reply reply;
  int code;
  // What the client logs of it.
  std::vector<std::string> errors;
};

class TitleInAnOutage : public Title, public testing::WithParamInterface<Outage> {};

TEST_P(TitleInAnOutage, ShowsTheCodeAndQuits) {
  const auto& [path, reply, code, errors] = GetParam();
  test::LoopbackServer host;
  const std::string meta = "/Android/A1/Meta.json";
  const std::string entryUrl = path == "/metasync/sync" ? host.Url("/game") : Server().EntryUrl();
  host.On("/E-Android.json",
          {.body = Format(R"({{"Default": {{"EntryUrl": "{0}", "AssetUrl": "{1}"}}}})", entryUrl, host.Url())});
  host.On(meta, {.body = ReadFile(Content::ServerFolder() / meta.substr(1))});
  host.On(path, reply);
  for (const std::string& error : errors) test::ExpectError(error);

  Launch();
  KeConfigManager::Current().EntryMetaUrl = host.Url();
  Tap("OnBtnMovieSkip");
  if (code > 2001 && code != 2017) {
    Tap("OnBtnGuest");
    GetToStartButton();
  }
  WaitForText(Format("(Error {0})", code));
  Tap("Com_Msg_OkOnly/Ok");
  WaitUntil(&MainLoop::IsQuitRequested);
}

INSTANTIATE_TEST_SUITE_P(
    , TitleInAnOutage,
    testing::Values(Outage{"/E-Android.json", {.hangUp = true}, 1000, {"EntryMeta_NetworkFailed"}},
                    Outage{"/E-Android.json", {.status = 503}, 1001, {"EntryMeta_HttpFailed"}},
                    Outage{"/E-Android.json", {.body = "[]"}, 1002, {"EntryMeta_Exception Msg=Invalid format"}},
                    Outage{"/Android/A1/Meta.json", {.hangUp = true}, 2000, {"AssetBundle_NetworkFailed"}},
                    Outage{"/Android/A1/Meta.json", {.status = 404}, 2001, {"AssetBundle_HttpFailed"}},
                    Outage{"/metasync/sync",
                           {.status = 500},
                           2017,
                           {"table meta download error:(HTTP status 500)", "Json_DownloadFailed"}},
                    Outage{"/Android/A1/Bundles/ui.ab", {.status = 404}, 2010, {"DownloadFileNotFound"}}));

}  // namespace
}  // namespace kest
