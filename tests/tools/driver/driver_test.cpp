#include <sstream>
#include <thread>

#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/io/files.h"
#include "engine/render/bitmap.h"
#include "engine/widgets/button.h"
#include "support/temp_folder.h"
#include "support/ui_test.h"

namespace kest {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;
using DriverTest = test::UiTest;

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

}  // namespace
}  // namespace kest
