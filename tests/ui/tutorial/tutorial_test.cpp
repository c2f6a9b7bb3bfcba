/*
 * Checks a tutorial step laid over an open popup: it waits for the server, finds its target, and
 * lets a tap through to the highlighted button alone. The popup is opened first, because the
 * overlay looks up its target there.
 */
#include "ui/tutorial/tutorial.h"

#include "engine/base/log.h"
#include "engine/widgets/button.h"
#include "net/api_server.h"
#include "support/window_test.h"
#include "tables/catalogue/unlock_rows.h"

namespace kest {
namespace {

using TutorialOverlayTest = test::WindowTest;

TEST_F(TutorialOverlayTest, MarksItsTargetAndLetsOnlyThatTapThrough) {
  AddTemplate(
      "UI/Test/Lesson",
      R"(<Popup script="KeUIWindow"><Button name="BtnYes" text="Yes"/><Button name="BtnNo" text="No"/></Popup>)");
  const Handle<KeUIWindow> window = Ui().OpenPopup("Test/Lesson");
  Frame();
  std::string tapped;
  for (const Handle<Button> button : window->GetNode()->GetAllInChildren<Button>()) {
    button->onClick.Subscribe([&tapped, button] { tapped += button->Name(); });
  }
  const auto overlay = Build<KeUITutorial>(R"(<Node script="KeUITutorial" on-click="OnBtn_Click">
      <Node name="Step_1"><Node name="Lesson"><Node name="Absent"/><Node name="BtnNo"><TutorialFocus name="Focus"/></Node></Node></Node>
      <Node name="Step_2"/></Node>)");
  const Handle<Node> step = overlay->GetNode()->Find("Step_1");

  // A pending server task holds the step back: it stays hidden after the overlay is shown, until
  // PullTask ends the wait.
  KTApiServer::Instance().WaitInfo.PushTask();
  // The overlay is switched off while its step is set, so that showing it starts with the data in
  // place.
  overlay->SetActive(false);
  overlay->InitializeData()
      ->SetStep(Share(KeTableTutoStepData{.TargetObj = "Lesson", .TargetBtn = "Body/BtnNo", .Path = "Step_1"}))
      ->Refresh();
  overlay->SetActive(true);
  Frame();
  EXPECT_FALSE(step->IsActive());
  KTApiServer::Instance().WaitInfo.PullTask();
  Step(0.5);
  EXPECT_NEAR((CenterOf("Focus") - CenterOf("Window/BtnNo")).Length(), 0, 0.1);
  // A part of the overlay with no namesake in the popup is hidden.
  EXPECT_FALSE(step->Find("Lesson/Absent")->IsActive());

  // A tap beside the highlight is ignored quietly: the player did nothing wrong.
  int warnings = 0;
  const LogListener listener([&warnings](LogLevel level, std::string_view) { warnings += level != LogLevel::Info; });
  for (const char* label : {"Yes", "No"}) {
    // Asked before both taps, so the second pass proves that tapping Yes did not complete the
    // step.
    EXPECT_FALSE(overlay->IsStepCompleted());
    PointerDown(CenterOf(label));
    PointerUp();
  }
  EXPECT_EQ(tapped, "BtnNo");
  EXPECT_EQ(warnings, 0);
  EXPECT_TRUE(overlay->IsStepCompleted());
  EXPECT_FALSE(step->IsActive());
}

}  // namespace
}  // namespace kest
