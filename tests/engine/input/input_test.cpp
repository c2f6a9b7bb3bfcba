/*
 * Lays out a small stage of probes, feeds it pointer and key events, and compares the order in
 * which handlers run with a written-out sequence. The probes append to one shared string, which
 * the fixture clears before it builds the stage. Polling and the back event are checked apart from
 * the probes, by a subscriber that samples input in the update phase and by a counter.
 */
#include "engine/input/input.h"

#include "engine/async/main_loop.h"
#include "engine/input/pointer.h"
#include "engine/scene/bindings.h"
#include "support/ui_test.h"

namespace kest {
namespace {
// Notes are separated by a trailing space, so expected strings end in one too.
std::string heard;
}  // namespace

class PointerProbe : public Component,
                     public PressHandler,
                     public ClickHandler,
                     public HoverHandler,
                     public DragHandler,
                     public DropHandler {
  void Note(const char* what) { heard += Name() + '.' + what + ' '; }
  void OnPointerDown(const PointerEvent&) override { Note("down"); }
  void OnPointerUp(const PointerEvent&) override { Note("up"); }
  void OnPointerClick(const PointerEvent&) override { Note("click"); }
  void OnPointerEnter(const PointerEvent&) override { Note("enter"); }
  void OnPointerExit(const PointerEvent&) override { Note("exit"); }
  void OnBeginDrag(const PointerEvent&) override { Note("begin"); }
  void OnDrag(const PointerEvent&) override { Note("drag"); }
  void OnEndDrag(const PointerEvent&) override { Note("end"); }
  // Names both ends of the drop: with A let go over B the note is "B.drop:A ".
  void OnDrop(const PointerEvent& event) override { Note(("drop:" + event.dragged->Name()).c_str()); }
};
KEST_REGISTER(PointerProbe, Component) {}

namespace {

using Kind = InputEvent::Kind;

class InputTest : public test::UiTest {
 protected:
  InputTest() {
    heard.clear();
    // Under and A cover the same square, and A comes later, so it is hit first. A's panel is a
    // child without the script, so A hears of events only if they reach the parent.
    Build(R"(<Node>
               <Panel name="Under" script="PointerProbe" x="-200" width="100" height="100"/>
               <Node name="A" script="PointerProbe" x="-200" width="100" height="100"><Panel/></Node>
               <Panel name="B" script="PointerProbe" x="200" width="100" height="100"/>
             </Node>)");
  }
};

TEST_F(InputTest, AWobbleIsStillAClickOnTheTopmost) {
  PointerDown(CenterOf("A"));
  // One unit short of the threshold, so no drag begins and the click survives.
  PointerMove(CenterOf("A") + Vec2{Input::DragThreshold() - 1, 0});
  PointerUp();
  EXPECT_EQ(heard, "A.enter A.down A.up A.click ");
  EXPECT_EQ(Input::HitAll(CenterOf("A"))[1]->Name(), "Under");
}

TEST_F(InputTest, TheDropComesBeforeTheEndOfTheDrag) {
  PointerDown(CenterOf("A"));
  PointerMove(CenterOf("B"));
  PointerUp();
  EXPECT_EQ(heard, "A.enter A.down A.exit B.enter A.begin A.drag A.up B.drop:A A.end ");
}

TEST_F(InputTest, LosingTheWindowOrTheNodeEndsThePressWithoutAClick) {
  PointerDown(CenterOf("B"));
  Send({Kind::Cancel});
  PointerUp();
  EXPECT_EQ(heard, "B.enter B.down B.up ");

  PointerDown(CenterOf("A"));
  // With A gone, the release finds Under on top. Under is entered, but gets no up or click, since
  // the press did not begin on it.
  Visible("A")->DestroyNow();
  heard.clear();
  PointerUp();
  EXPECT_EQ(heard, "Under.enter ");
}

TEST_F(InputTest, PollingSeesEachEdgeOfAFastTapAndTheImitatedGestures) {
  std::string frames;
  const Disposable watch = MainLoop::On(Phase::Update).Subscribe([&] {
    // The phase's number picks the letter, so the enum's order matters here.
    for (const Touch& touch : Input::Touches()) frames += "BMSE"[static_cast<int>(touch.phase)];
    frames += Input::WasPointerPressed() ? "+ " : Input::WasPointerReleased() ? "- " : " ";
  });
  Input::Post({Kind::Down});
  Send({Kind::Up});
  Send({Kind::ThreeFingerTap});
  Send({.kind = Kind::Wheel, .wheel = {0, 1}});
  watch.Dispose();
  // Down and up were queued together yet show in separate frames. The imitated touches set neither
  // edge, and an idle frame would add a lone space.
  EXPECT_EQ(frames, "B+ E- BBB EEE BB MM EE ");
}

TEST_F(InputTest, BackComesOnRelease) {
  int backs = 0;
  Input::OnBack().Subscribe(Stage(), [&] { ++backs; });
  Send({.kind = Kind::KeyDown, .press = {Key::Escape}});
  EXPECT_EQ(backs, 0);
  Send({.kind = Kind::KeyUp, .press = {Key::Escape}});
  EXPECT_EQ(backs, 1);
}

}  // namespace
}  // namespace kest
