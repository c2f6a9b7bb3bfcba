#include "assets/asset_manager.h"
#include "core/game_lifecycle_manager.h"
#include "data/data_manager.h"
#include "engine/async/main_loop.h"
#include "engine/render/font.h"
#include "support/game_test.h"
#include "tools/driver/census.h"

namespace kest {
namespace {

// A taste of `tools/scripts/stress long-run`, which prepares ahead as the game does.
class LongRun : public test::GameTest {
 protected:
  LongRun() : GameTest({.demo = true, .settings = {kPrepareAhead}}) {}
};

TEST_F(LongRun, HuntingAndRestartingLeaveNothingBehind) {
  const auto playASession = [&] {
    Login();
    Tap("OnBtnBattle");
    Step(40);
    KeGameLifecycleManager::QuitGame();
    Wait("OnBtnGameStart");
    // What the title sets going on workers holds subscriptions until it is done, which under load takes longer.
    WaitUntil(
        [] {
          return !MainLoop::HasBackgroundWork() && !Font::IsPreparing() && !KeAssetManager::Instance().IsPreloading();
        },
        "the title's work done ahead");
    // The title keeps nothing of the account, whose pushes would otherwise hold subscriptions through it.
    EXPECT_FALSE(KeDataManager::Instance().MainChar);
    return Census::Take(*this, 3);
  };
  playASession();
  const Census warm = playASession();
  const Census last = playASession();
  EXPECT_FALSE(last.Exceeds(warm)) << warm.ToString() << " became " << last.ToString();
}

}  // namespace
}  // namespace kest
