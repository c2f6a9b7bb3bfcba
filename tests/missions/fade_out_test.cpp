/*
 * Opens the same fade popup twice, checking that it is about half dark midway and gone afterwards,
 * so state left from the first run would show in the second.
 */
#include "missions/story/fade_out.h"

#include "support/game_test.h"

namespace kest::test {
namespace {

class FadeOut : public GameTest {
 protected:
  void SetUp() override { Login(); }
};

TEST_F(FadeOut, DarkensOverAHundredFramesThenLeavesAndDoesItAgainWhenReused) {
  for (int opening = 0; opening < 2; ++opening) {
    const auto fade = Ui().OpenPopup<KeFadeOut>(KeFadeOut::kPath);
    ASSERT_TRUE(fade);
    Wait("FadeOut_Black");
    for (int frame = 0; frame < 50; ++frame) Frame();
    EXPECT_GT(fade->AlphaRatio(), 0.3f);
    EXPECT_LT(fade->AlphaRatio(), 0.7f);
    // With the fifty above this makes 110 frames, ten beyond the fade's hundred.
    for (int frame = 0; frame < 60; ++frame) Frame();
    EXPECT_FALSE(Visible("FadeOut_Black")) << "opening " << opening;
  }
}

}  // namespace
}  // namespace kest::test
