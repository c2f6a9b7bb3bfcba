#include <gmock/gmock.h>

#include <utility>

#include "core/game_lifecycle_manager.h"
#include "core/sound/sound_manager.h"
#include "engine/render/text.h"
#include "engine/video/video_player.h"
#include "protocol/battle_guild/hunt.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "protocol/core/tutorial.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "support/new_player.h"
#include "title/new_account/intro_movie.h"
#include "title/platform/stand_in.h"
#include "title/tutorial/tutorial_manager.h"

namespace kest {
namespace {

using testing::Contains;

using NewAccount = test::NewPlayer;

TEST_F(NewAccount, PlaysFromAnEmptyDataFolderToARunningHunt) {
  WaitForText("Three great lanterns");
  EXPECT_TRUE(KeTutorialManager::Instance().IsPlaying());
  ReadUntil("EventBattle_Main");
  ReadUntil("m_uiNickname");
  for (const char* refused : {"T", "To by", "12345"}) {
    Name(refused);
    EXPECT_TRUE(Visible("m_uiNickname")) << refused;
  }
  Name("Tobias");
  WaitForText("Yours, Tobias.");

  ReadUntil("IntroMovieController");
  const Handle<VideoPlayer> video = Wait("IntroMovieController")->GetInChildren<VideoPlayer>();
  WaitUntil([&] { return video->Time() > 1; }, "the movie");
  Tap("OnBtnFullScreen");
  Tap("OnBtnSkip");

  Name("W");
  EXPECT_FALSE(Visible("m_uiJob"));
  Tap("m_Input");
  Type("illa\n");
  Tap("Bow");
  WaitForText("sharp-eyed");
  Tap("OnBtnConfirm");
  WaitForMain();

  const auto sent = Hooks().Last<UserRegisterReq>();
  EXPECT_EQ(sent->user_name, "Tobias");
  EXPECT_EQ(sent->char_name, "Willa");
  EXPECT_EQ(sent->job_type, JobType::JT_ARCHER);

  FollowTour({"Step_Mail", "Step_Gift", "Step_Hunt", "Step_Drops", "Step_Chest"});
  Tap("Com_TutoRwd/Ok");
  EXPECT_EQ(Hooks().Count<TutorialCompleteReq>(), 1);
  const int battles = Hooks().Count<HuntBattleStartReq>();
  WaitUntil([&] { return Hooks().Count<HuntBattleStartReq>() > battles; }, "the hunt's next battle", kLongestFight);
  EXPECT_TRUE(Visible("Battle_Main"));

  // Her first day's stamp card follows the choice of her day, in the same visit to the lobby.
  Tap("OnBtnHome");
  Tap("Tue");
  Tap("OnBtnSelectConfirm");
  Wait("PopUp_Attendance_Basic");
}

// The daughter's box offers a name; the first key she types replaces it rather than adding to it.
TEST_F(NewAccount, TheSuggestedNameGivesWayToTheFirstKey) {
  GetToMovie();
  Tap("OnBtnSkip");
  Tap("m_Input");
  Type("Odalind");
  EXPECT_THAT(Texts(), Contains("Odalind"));
  Tap("m_uiCharNickname/OnBtnConfirm");
  Wait("m_uiJob");
  Tap("m_uiJob/OnBtnConfirm");
  WaitForMain();
  EXPECT_EQ(Hooks().Last<UserRegisterReq>()->char_name, "Odalind");
}

TEST_F(NewAccount, QuittingBeforeRegistrationRestartsTheIntro) {
  GetToMovie();
  Step(1);
  KeGameLifecycleManager::QuitGame();
  Tap("OnBtnGameStart");
  WaitForText("Three great lanterns");
  EXPECT_EQ(Hooks().Count<UserRegisterReq>(), 0);
  EXPECT_FALSE(KeSoundManager::GetMute(ESoundType::BGM));
}

// The intro ignores the back key, but not a box that asks something over it.
TEST_F(NewAccount, TheBackKeyAnswersABoxDuringTheIntro) {
  WaitForText("Three great lanterns");
  Tap("OnBtn_Skip");
  Wait("Com_Msg_YesNo");
  Back();
  Step(0.5);
  EXPECT_FALSE(Visible("Com_Msg_YesNo"));
  EXPECT_TRUE(Visible("Story_Main"));
  Back();
  Step(0.5);
  EXPECT_FALSE(Ui().CurrentWindowInNotice());
}

TEST_F(NewAccount, ARefusedRegistrationCanBePutRight) {
  GetToJob();
  const auto refuse = [&](KTResult result, std::string_view shown) {
    const Disposable failure = Hooks().Fail<UserRegisterReq>(result);
    Tap("m_uiJob/OnBtnConfirm");
    Wait(shown);
  };
  test::ExpectError("GamePot_LoginFailed");
  StandIn::TheScript().login = StandIn::Outcome::Fail;
  Tap("OnBtnConfirm");
  WaitForText("3000.");
  EXPECT_EQ(Hooks().Count<UserRegisterReq>(), 0);
  StandIn::TheScript().login = StandIn::Outcome::Succeed;
  const Disposable busy = Hooks().Fail<UserRegisterReq>(KTResult::BadServerIdx);
  Tap("Com_Msg_OkOnly/Ok");
  WaitUntil([&] { return Hooks().Count<UserRegisterReq>() == 1; }, "OK to try again");
  Tap("Com_Msg_OkOnly/Ok");
  refuse(KTResult::KTR_CREATE_USE_USER_NAME, "m_goIsAleadyExist");
  Name("Tobit");
  refuse(KTResult::KTR_CREATE_FORMAT_CHAR_NAME, "m_uiCharNickname/m_goIsCharRegex");
  EXPECT_THAT(Texts(), Contains("Tobit"));
  Tap("m_uiCharNickname/m_Input");
  Type("\b");
  EXPECT_FALSE(Visible("m_uiCharNickname/m_goIsCharRegex"));
  Type(std::string(12, '\b').append("Poppy"));
  Tap("OnBtnConfirm");

  const Disposable lostAnswer = Hooks().Add(UserRegisterReq::kName, [](const server::Hooks::Proceed& proceed) {
    proceed();
    return server::Answer{KTResult::KTR_CREATE_ALREADY_USER};
  });
  Tap("m_uiJob/OnBtnConfirm");
  WaitForMain();
  EXPECT_EQ(Hooks().Last<UserRegisterReq>()->user_name, "Tobit");
  EXPECT_EQ(Hooks().Last<UserRegisterReq>()->char_name, "Poppy");
}

// Nobody she can meet bears the father's name, and no hero the daughter's: each is refused as she gives it, before
// any story speaks it, and the refusal stays under the box until she edits the name, however long she looks.
TEST_F(NewAccount, ANameOfANeighbourOrAHeroIsRefused) {
  ReadUntil("m_uiNickname");
  Name("Marigold");
  Wait("m_goIsAleadyExist");
  EXPECT_EQ(Hooks().Last<UserNameCheckReq>()->user_name, "Marigold");
  EXPECT_FALSE(Visible("Story_Main"));
  Tap("m_Input");
  Type("\b");
  EXPECT_FALSE(Visible("m_goIsAleadyExist"));
  Name("Tobias");
  WaitForText("Yours, Tobias.");
  ReadUntil("IntroMovieController");
  Tap("OnBtnSkip");
  Name("WREN");
  EXPECT_EQ(Wait("m_uiCharNickname/m_txRefusal")->Get<Text>()->GetText(),
            "One of the heroes already has that name. Pick another for your daughter.");
  Linger(4);
  EXPECT_TRUE(Visible("m_uiCharNickname/m_txRefusal"));
  EXPECT_FALSE(Visible("m_uiJob"));
  Tap("m_uiCharNickname/OnBtnConfirm");
  Linger(1);
  EXPECT_TRUE(Visible("m_uiCharNickname/m_txRefusal"));
  Tap("m_Input");
  Type("\b");
  EXPECT_FALSE(Visible("m_uiCharNickname/m_txRefusal"));
  Name("Willa");
  Tap("m_uiJob/OnBtnConfirm");
  WaitForMain();
  EXPECT_EQ(Hooks().Last<UserRegisterReq>()->user_name, "Tobias");
  EXPECT_EQ(Hooks().Last<UserRegisterReq>()->char_name, "Willa");
}

// His box refuses as hers does, the refusal staying under it however long he looks; it takes no more letters than the
// rule allows, and the name sent by Enter is the one registered.
TEST_F(NewAccount, TheFathersBoxKeepsItsRefusalAndItsLength) {
  ReadUntil("m_uiNickname");
  // A letter of a script that names do not take is told apart from a symbol.
  const std::pair<const char*, const char*> refusals[] = {
      {"Tom\U0001F600", "That has words or symbols that are not allowed."},
      {"\u0633\u0627\u0645\u064A",
       "A name can use only the letters A to Z, digits, Japanese kana, Chinese characters and Hangul."}};
  for (const auto& [refused, refusal] : refusals) {
    Name(refused);
    EXPECT_EQ(Wait("m_uiNickname/m_txRefusal")->Get<Text>()->GetText(), refusal) << refused;
  }
  Linger(4);
  EXPECT_TRUE(Visible("m_uiNickname/m_txRefusal"));
  Tap("m_Input");
  Type("\b");
  EXPECT_FALSE(Visible("m_uiNickname/m_txRefusal"));

  // Sent by Enter, which also ends the editing.
  Type(std::string(12, '\b').append("Bartholomewson\n"));
  WaitForText("Yours, Bartholomews.");
  ReadUntil("IntroMovieController");
  Tap("OnBtnSkip");
  Tap("m_uiCharNickname/OnBtnConfirm");
  Tap("m_uiJob/OnBtnConfirm");
  WaitForMain();
  EXPECT_EQ(Hooks().Last<UserRegisterReq>()->user_name, "Bartholomews");
}

// The choice of a job has no way back, so a server that keeps turning her away must not keep her there.
TEST_F(NewAccount, ASecondRefusalThatNoNameMendsStartsOver) {
  GetToJob();
  const Disposable failing = Hooks().Fail<UserRegisterReq>(KTResult::KTR_DB_EXCEPTION, 2);
  Tap("m_uiJob/OnBtnConfirm");
  Tap("Com_Msg_OkOnly/Ok");
  Tap("m_uiJob/OnBtnConfirm");
  Tap("Com_Msg_OkOnly/Ok");
  Tap("OnBtnGameStart");
  WaitForText("Three great lanterns");
  EXPECT_EQ(Hooks().Count<UserRegisterReq>(), 2);
}

TEST_F(NewAccount, AFailedFirstLoginGoesBackToTheStartButton) {
  GetToJob();
  const Disposable failure = Hooks().Fail<UserLoginReq>(KTResult::BadServerIdx);
  Tap("OnBtnConfirm");
  Tap("Com_Msg_OkOnly/Ok");
  Tap("OnBtnGameStart");
  WaitForMain();
  EXPECT_EQ(Hooks().Count<UserRegisterReq>(), 1);
}

TEST_F(NewAccount, TheMovieMutesTheGameUntilItClosesInAnyWay) {
  GetToMovie();
  Step(85);
  EXPECT_TRUE(KeSoundManager::GetMute(ESoundType::BGM));
  Step(3);
  EXPECT_FALSE(Visible("IntroMovieController"));
  EXPECT_FALSE(KeSoundManager::GetMute(ESoundType::BGM));

  const auto movie = Ui().OpenPopup<KeUIIntroMovie>("Tutorial/IntroMovieController");
  movie->Init(EIntroOrientation::Landscape, false);
  Step(1);
  EXPECT_TRUE(Visible("TrVideoLandscape"));
  EXPECT_FALSE(Visible("btnMini"));
  EXPECT_TRUE(KeSoundManager::GetMute(ESoundType::ENV));
  movie->Close();
  EXPECT_FALSE(KeSoundManager::GetMute(ESoundType::ENV));
}

}  // namespace
}  // namespace kest
