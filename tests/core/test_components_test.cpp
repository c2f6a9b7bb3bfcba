/*
 * Runs the small test tools that developers place in a scene: an effect tester, a figure that
 * plays an animation when tapped, a task cancellation sample and a login decoding sample. Each is
 * built from markup, driven by taps or by stepping time, and judged by its visible state, its log
 * lines or the file it writes. The effect tester also keeps its hit times in the preferences, so
 * these are set up before it is built.
 */
#include "core/devtools/test_components.h"
#include "engine/animation/skeleton.h"
#include "engine/async/clock.h"
#include "engine/base/log.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/records/codec.h"
#include "engine/text/format.h"
#include "protocol/core/account.h"
#include "support/ui_test.h"

namespace kest {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

class TestComponents : public test::UiTest {
 protected:
  std::vector<std::string> lines;
  LogListener listener{[this](LogLevel, std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(TestComponents, TheEffectTesterPlaysItsHitsOnTimeAndKeepsTheTimes) {
  // One time is removed and the other set, so the tool has to start the attack from its own
  // default and the skill from what was kept.
  Preferences::DeleteKey("AtkHitTime");
  Preferences::SetFloat("SklHitTime", 0.3f);
  // The tool finds its nodes by the names given in the markup, so they must match the names of the
  // nodes above it.
  const auto tool = Build<FX_testTool>(R"(<Node>
    <Node name="Chr" x="-200"/>
    <Node name="Enemy" x="200"/>
    <Node name="PosL"/>
    <Node name="PosR"/>
    <Node name="Back"/>
    <Node name="AtkUse"/><Node name="AtkHit"/><Node name="SklUse"/><Node name="SklHit"/>
    <Use template="Builtin/Prefabs/FxTestTool" Chracter="Chr" Enemy="Enemy" bg="Back" FX_Atk_Use="AtkUse"
         FX_Atk_Hit="AtkHit" FX_Skl_Use="SklUse" FX_Skl_Hit="SklHit" SklHit2="0.5"/>
  </Node>)");
  EXPECT_EQ(tool->atackAniName, "AtkEnd_01");
  EXPECT_FLOAT_EQ(tool->SklHitTime, 0.3f) << "as kept";
  EXPECT_FALSE(tool->FX_Atk_Hit->IsActive());

  // Two taps on the plus: 0.1 s to the first hit, kept for the next time.
  Tap("ChangeAtkHitTime(0.05)");
  Tap("ChangeAtkHitTime(0.05)");
  Frame();
  EXPECT_FLOAT_EQ(tool->AtkHitTime, 0.1f);
  EXPECT_FLOAT_EQ(Preferences::GetFloat("AtkHitTime"), 0.1f);
  EXPECT_THAT(Texts(), testing::Contains("AtkHit :0.10"));

  Tap("Attack");
  EXPECT_TRUE(tool->FX_Atk_Use->IsActive());
  EXPECT_EQ(tool->aniName, "AtkEnd_01");
  // The hit is due 0.1 s after the tap: at 0.05 s it must still be hidden, and at 0.15 s it must
  // show.
  Step(0.05);
  EXPECT_FALSE(tool->FX_Atk_Hit->IsActive());
  Step(0.1);
  EXPECT_TRUE(tool->FX_Atk_Hit->IsActive());

  Tap("Skill");
  EXPECT_FALSE(tool->FX_Atk_Use->IsActive()) << "one move's effects at a time";
  EXPECT_TRUE(tool->FX_Skl_Use->IsActive());

  Tap("ChangeSpeed(0.2)");
  Frame();
  EXPECT_FLOAT_EQ(Clock::TimeScale(), 1.2f);
  // The time scale belongs to the clock and not to the tool, so it is brought back to 1 for
  // everything that follows.
  Tap("ChangeSpeed(-0.2)");

  Tap("ChangeBg");
  EXPECT_FALSE(tool->bg->IsActive());
  Tap("ChangeBg");
  EXPECT_TRUE(tool->bg->IsActive());

  Tap("OnBtnFlip");
  // Flipping swaps the places of the two figures at -200 and 200 and mirrors the character and the
  // effects through a negative scale. A second flip must restore both.
  EXPECT_EQ(tool->chrPos->LocalPosition().x, 200);
  EXPECT_EQ(tool->enemyPos->LocalPosition().x, -200);
  EXPECT_EQ(tool->chracterAxis->Scale().x, -1);
  EXPECT_EQ(tool->FX_Skl_Hit->Scale().x, -1);
  Tap("OnBtnFlip");
  EXPECT_EQ(tool->chrPos->LocalPosition().x, -200);
  EXPECT_EQ(tool->FX_Skl_Hit->Scale().x, 1);
}

TEST_F(TestComponents, ATapPlaysTheAnimationOnceFromIdle) {
  // The figure itself has no size, so the tap lands on the child that covers 200 by 300 and passes
  // the animation on to it.
  const auto figure = Build<Skeleton>(R"(<Skeleton figure="Figures/Sword1" animation="Idle" width="0" height="0">
    <Node name="Hit" width="200" height="300" with="Graphic SkeletonAniTest" AniName="Smile"/></Skeleton>)");
  Tap("Hit");
  EXPECT_EQ(figure->CurrentName(0), "Smile");
  // Just past the end of the animation, which shows that it plays once and does not loop.
  Step(figure->Duration("Smile") + 0.1);
  EXPECT_EQ(figure->CurrentName(0), "Idle");
}

TEST_F(TestComponents, ACancelledTaskEndsItsCallerAndWhatWaitsOnIt) {
  Build(R"(<Node script="AsyncTaskTest"/>)");
  Step(0.5);
  // The list is exact: the second task logs its start but no "Hi", and nothing that waited on it
  // adds a line. The number before each bar varies between runs.
  EXPECT_THAT(lines, ElementsAre(MatchesRegex("[0-9]+\\| Start #1 "), MatchesRegex("[0-9]+\\| Hi #1 "),
                                 "the continuation waits", MatchesRegex("[0-9]+\\| Start #2 ")));
}

TEST_F(TestComponents, TheLoginSampleDecodesWithEveryKeySkipped) {
  const std::string& sample = JsonTest::Sample();
  EXPECT_GT(sample.size(), 10'000u);
  for (const char* key : {"user_info", "main_char_info", "sub_char_info", "equips", "materials", "equip_pieces",
                          "char_pieces", "emoticons", "party_info", "current_server_time"}) {
    // The quotes and the colon make sure that the name is found as a key and not as part of some
    // value.
    EXPECT_THAT(sample, HasSubstr(Format("\"{0}\":", key)));
  }
  const Ref<LoginRes> decoded = records::Decode<LoginRes>(sample);
  ASSERT_TRUE(decoded);
  // The decoding succeeds although the sample leaves this part out, which then stays null.
  EXPECT_FALSE(decoded->server);

  Build(R"(<Node script="JsonWebRequestTest"/>)");
  Step(1);
  // The file must hold the sample unchanged after the component has run.
  EXPECT_EQ(ReadTextFile(DataFolder() / JsonWebRequestTest::kFileName), sample);
}

}  // namespace
}  // namespace kest
