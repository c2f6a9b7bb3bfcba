#include "guild/explore/explore_bg_scroll.h"
#include "engine/async/clock.h"
#include "engine/render/image.h"
#include "support/ui_test.h"

namespace kest {
namespace {

class ExploreBgScroll : public test::UiTest {
 protected:
  Handle<RawImage> strip = Build<RawImage>(
      R"(<RawImage script="KeUISExploreBgScroll" texture="SpriteBG/Explore/Explore_Trail" uv-max="0.5 1"/>)");
  Handle<KeUISExploreBgScroll> scroll = strip->GetNode()->Get<KeUISExploreBgScroll>();

  float Offset() const { return strip->UvRect().min.x; }
};

// The strip keeps its window of the texture and slides it by the clock; stopped, it stays, and moving again it
// catches up with the clock rather than going on from where it stopped.
TEST_F(ExploreBgScroll, SlidesWithTheClockOnlyWhilePlaying) {
  const float still = Offset();
  Step(1);
  EXPECT_EQ(Offset(), still);

  scroll->Init(true);
  Step(0.5);
  const float moving = Offset();
  EXPECT_NE(moving, still);
  EXPECT_FLOAT_EQ(strip->UvRect().max.x - moving, 0.5f);

  scroll->SetScrollMove(false);
  Step(1);
  EXPECT_EQ(Offset(), moving);
  scroll->SetScrollMove(true);
  Frame();
  const auto expected = static_cast<float>(std::fmod(Clock::Time() * -0.3, 1.0));
  EXPECT_NEAR(Offset(), expected, 0.02f);
}

}  // namespace
}  // namespace kest
