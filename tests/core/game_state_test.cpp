/*
 * Checks how the game state manager moves between states and how the tabs behave on screen. The
 * first test replaces the states with ones that append their calls to a shared string, so the
 * order of warm-up, start, end and refresh can be compared as text. The second uses the real
 * manager with small window templates and follows the windows, a popup and the back key.
 */
#include <gmock/gmock.h>

#include "core/states/game_state_manager.h"
#include "engine/async/main_loop.h"
#include "engine/text/format.h"
#include "support/window_test.h"

namespace kest {
namespace {

using enum EGameState;

std::string calls;

struct NotingState : KeBaseGameState {
  explicit NotingState(EGameState id) : id(id) {}

  bool CanEnter() const override { return id != Quest; }
  // Guild alone asks for a warm-up. Note() returns true because the string cannot be empty once it
  // has appended to it, so the call is noted and the answer given in one expression.
  bool DoWarmUp(const KeGameStateData&) override { return id == Guild && Note("warm"); }
  void DoStart(const KeGameStateData&) override { Note("start"); }
  void DoEnd() override { Note("end"); }
  void DoRefresh() override { Note("refresh"); }
  bool Note(const char* what) const { return !(calls += Format("{0}.{1} ", id, what)).empty(); }

  EGameState id;
};

struct NotingStates : KeGameStateManager {
  void InitStates() override {
    for (const EGameState id : {Load, Home, Guild, Quest}) m_States[id] = std::make_unique<NotingState>(id);
    KeGameStateManager::InitStates();
  }
};

using GameStates = test::WindowTest;

TEST_F(GameStates, AWarmUpKeepsTheOldStateUntilItEndsOrIsAbandoned) {
  const auto states = Node::Create("States")->Add<NotingStates>();
  // Takes the notes and empties the string, so that each check sees only the calls since the one
  // before.
  const auto took = [] { return std::exchange(calls, {}); };
  states->ChangeState(Home);
  EXPECT_EQ(took(), "Load.start Load.end Home.start ");

  states->ChangeState(Guild);
  states->ChangeState(Guild);
  states->ChangeState(Home);
  states->WarmedUp(Guild, {});
  // The second request for Guild starts no second warm-up. Going back to Home ends Guild without a
  // start, and Home is refreshed because it was never left. The late WarmedUp() then finds nothing
  // waiting and is ignored.
  EXPECT_EQ(took(), "Guild.warm Guild.end Home.refresh ");

  // States that cannot be entered disturb nothing.
  states->ChangeState(Guild);
  states->ChangeState(Quest);
  states->ChangeState(None);
  EXPECT_EQ(states->CurrentState(), Home);
  states->WarmedUp(Guild, {});
  // Quest refuses entry and None has no state here, so the warm-up of Guild is still waiting and
  // can complete. Home ends only at that moment.
  EXPECT_EQ(took(), "Guild.warm Home.end Guild.start ");
}

TEST_F(GameStates, TabsKeepTheirWindowsAndTheBackKeyGoesHome) {
  AddTemplate("UI/Home/Home_Main", R"(<Node script="KeUIMain" fill="night"/>)");
  AddTemplate("UI/Quest/Quest2_Main", R"(<Node script="KeUIMain" fill="night"/>)");
  AddTemplate("UI/Test/Offer", R"(<Node script="KeUIWindow" fill="night"/>)");
  KeGameStateManager& states = KeGameStateManager::Instance();
  const Handle<Node> home = Wait("Home_Main");
  Frame();

  // Left again before its window could open.
  states.ChangeState(Quest);
  states.ChangeState(Home);
  Step(0.1);
  EXPECT_EQ(Ui().CurrentWindow().GetNode(), home);

  Ui().OpenPopup("Test/Offer");
  Wait("Offer");
  Frame();
  // Home is already the current state; asking for it again closes the popup above it.
  states.ChangeState(Home);
  EXPECT_FALSE(Visible("Offer"));

  states.ChangeState(Quest);
  Wait("Quest2_Main");
  EXPECT_FALSE(home->IsActive());
  Back();
  // The same node comes back: the window was only hidden, not built anew.
  EXPECT_EQ(Wait("Home_Main"), home);
  EXPECT_FALSE(Visible("Quest2_Main"));

  Back();
  Wait("Do you want to quit the game?");
  Tap("OnBtnOK");
  WaitUntil(&MainLoop::IsQuitRequested);
}

}  // namespace
}  // namespace kest
