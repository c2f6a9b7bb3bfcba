#include "missions/story/typewriter.h"

#include "engine/async/main_loop.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "support/ui_test.h"

namespace kest {
namespace {

class StoryTypewriter : public test::UiTest {};

// A story waits on the game clock for as long as the typewriter says its line takes, and a touch goes on once that
// wait is over. Started in the middle of a frame, as a touch starts the next line, the last letter comes in the very
// frame that the wait ends, however seldom frames come: a line that looks whole is one that a touch goes on from.
TEST_F(StoryTypewriter, TheLastLetterComesAsTheWaitForTheLineEnds) {
  const Handle<Text> text = Build<Text>(R"(<Label text="Three great lanterns once kept the valley bright."/>)");
  const Handle<KeTypewriter> typewriter = text->GetNode()->GetOrAdd<KeTypewriter>();
  for (const double frame : {1.0 / 60, 0.25, 1.0 / 3}) {
    SCOPED_TRACE(frame);
    bool ended = false;
    MainLoop::Post([&] {
      typewriter->Play(0.025f);
      CallAfter(typewriter, typewriter->Seconds(), [&] { ended = true; });
    });
    MainLoop::Tick(frame);
    EXPECT_EQ(text->VisibleCharacters(), 0) << "typed before any time had passed";
    for (double typed = 0; !ended && typed < 5; typed += frame) {
      MainLoop::Tick(frame);
      ASSERT_EQ(text->VisibleCharacters() < 0, ended) << "after " << typed + frame << " s";
    }
    EXPECT_TRUE(ended);
  }
}

}  // namespace
}  // namespace kest
