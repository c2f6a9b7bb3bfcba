#include "protocol/core/tutorial.h"
#include "data/user_data.h"
#include "server/call.h"
#include "support/game_test.h"
#include "title/tutorial/tutorial_manager.h"

namespace kest {
namespace {

class Tour : public test::GameTest {
 protected:
  Tour() {
    Login();
    Server().game.Edit([](server::Call& call) { call.account.tutorial_group_id = 0; });
    Restart();
  }

  static bool IsPlaying() { return KeTutorialManager::Instance().IsPlaying(); }

  // The overlay covers everything, so a tap goes to it and is passed on. Like any tap it waits until the game takes
  // presses, or its release could be swallowed and the tap never seen.
  void TapThroughOverlay(std::string_view name) {
    AwaitPresses();
    PointerDown(CenterOf(name));
    PointerUp();
  }
  // The step after the hunt's opens once the hunt's next battle has been fought.
  void Follow(int steps) {
    for (int i = 0; i < steps; ++i) {
      Wait("Tuto_Tour/Ring", kLongestFight);
      Step(0.5);
      TapThroughOverlay("Tuto_Tour/Ring");
    }
  }
};

TEST_F(Tour, LeadsToTheHuntAndPaysOnce) {
  const int diamonds = Data().User->DiaTotal.Value();
  Wait("Step_Mail");
  TapThroughOverlay("OnBtnBattle");
  Back();
  Linger(1);
  EXPECT_TRUE(Visible("Step_Mail") && Visible("Home_Main"));

  Follow(5);
  Wait("Com_TutoRwd");
  Tap("Com_TutoRwd/Ok");
  WaitUntil([] { return !IsPlaying(); });
  EXPECT_TRUE(Visible("Battle_Main"));
  EXPECT_GT(Data().User->DiaTotal.Value(), diamonds);

  Restart();
  EXPECT_FALSE(IsPlaying());
  EXPECT_EQ(Hooks().Count<TutorialCompleteReq>(), 1);
}

TEST_F(Tour, StartsOverAfterARestartOrARefusal) {
  Follow(2);
  Restart();
  Wait("Step_Mail");

  Hooks().Fail<TutorialCompleteReq>(KTResult::KTR_DB_EXCEPTION);
  Follow(5);
  Tap("Com_Msg_OkOnly/Ok");
  EXPECT_FALSE(IsPlaying());
  Tap("OnBtnHome");
  Wait("Step_Mail");
}

TEST_F(Tour, EndsForGoodWhenTheServerIsFurtherOn) {
  Wait("Step_Mail");
  // As when the tour was finished on another device.
  Server().game.Edit([](server::Call& call) { call.account.tutorial_group_id = 1; });
  Follow(5);
  Tap("Com_Msg_OkOnly/Ok");
  Tap("OnBtnHome");
  Linger(2);
  EXPECT_FALSE(IsPlaying());
  EXPECT_FALSE(Visible("Step_Mail"));
}

TEST_F(Tour, AnAnswerWithoutTheProgressLeavesItToBeAskedFor) {
  const Disposable bare = Hooks().Amend<TutorialCompleteReq>([](auto& response) { response.tutorial = nullptr; });
  Follow(5);
  Tap("Com_TutoRwd/Ok");
  WaitUntil([] { return !IsPlaying(); });
  // The lobby's greeting popups and the hunt's report wait for this.
  WaitUntil([] { return KeTutorialManager::Instance().IsCompleteTutorial(1); }, "the progress");
  Tap("OnBtnHome");
  Linger(2);
  EXPECT_FALSE(IsPlaying());
  EXPECT_EQ(Hooks().Count<TutorialCompleteReq>(), 1);
}

}  // namespace
}  // namespace kest
