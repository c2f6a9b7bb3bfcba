/*
 * Plays the opening battle on a device without a player, once to its own end and once with its
 * request failing. Open walks the title up to its start button, hides it and opens the battle
 * window, whose close action sets isClosed.
 */
#include "battle/modes/event_battle.h"

#include "protocol/battle_guild/story.h"
#include "support/game_test.h"

namespace kest::test {
namespace {

class OpeningBattle : public GameTest {
 protected:
  // Its steps pass the title of a device that has never played, through the download's box.
  OpeningBattle() : GameTest({}, Device::Fresh) {}

  Handle<KeUIEventBattle> Open() {
    Launch();
    for (const char* step : {"OnBtnMovieSkip", "OnBtnGuest", "Com_Msg_OkOnly/Ok", "Platform_Dialog/Confirm"}) Tap(step);
    Wait("OnBtnGameStart");
    Wait("Title_Main")->SetActive(false);
    const auto window = Ui().Open<KeUIEventBattle>(KeUIEventBattle::kPath, EUIOpenType::BattleLayer3);
    window->SetCloseAction([this] { isClosed = true; });
    return window;
  }

  bool isClosed = false;
};

TEST_F(OpeningBattle, PlaysWithoutAPlayerAndClosesItself) {
  const Handle<KeBattleManager> manager = Open()->m_BattleManager;
  WaitUntil([&] { return manager->CurrentState() == EBattleState::InBattle; });
  EXPECT_FALSE(Data().User);
  WaitUntil([&] { return isClosed; }, "the end of the battle", kLongestFight);
  EXPECT_EQ(Hooks().Count<OpeningTutorialBattleReq>(), 1);
}

TEST_F(OpeningBattle, ClosesOnceAnErrorIsDismissed) {
  Hooks().Fail<OpeningTutorialBattleReq>(KTResult::BadTime);
  Open();
  Wait("Com_Msg_OkOnly");
  // A step with the box still up shows that the error alone does not close the window; the tap
  // does.
  Step(1);
  EXPECT_FALSE(isClosed);
  Tap("OnBtnOk");
  WaitUntil([&] { return isClosed; });
}

}  // namespace
}  // namespace kest::test
