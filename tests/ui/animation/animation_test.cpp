/*
 * Builds small scenes from markup, moves time on with Step and reads what the animated node then
 * shows. Step adds to the time already passed, so each expectation belongs to the sum of the steps
 * before it. Tolerances allow for a frame or so of overshoot, while values at rest are compared
 * exactly. The fixture supplies two presets, which several tests share through Play.
 */
#include "assets/asset_manager.h"
#include "engine/animation/skeleton.h"
#include "engine/render/canvas.h"
#include "engine/text/format.h"
#include "support/window_test.h"
#include "tables/catalogue/story_rows.h"
#include "ui/animation/ani_controller.h"
#include "ui/animation/spine_ani_controller.h"
#include "ui/animation/tweens.h"
#include "ui/effects/story_char_fx_controller.h"

namespace kest {
namespace {

class UiAnimationTest : public test::WindowTest {
 protected:
  UiAnimationTest() {
    // The end percentage is cut off from the end of the duration. Of 2 seconds, 20% is 0.4 and 30%
    // is 0.6, so the scale grows from 0.4 s to 1.4 s.
    AddTemplate("UI/UIAnimation/Grow",
                R"(<KeUIAniPreset m_fDuration="2" m_ScaleData.m_Scale="2" m_ScaleData.m_AniCurve="Linear"
        m_ScalePresetData.m_fStartPercentage="20" m_ScalePresetData.m_fEndPercentage="30"/>)");
    // Starts at 10 degrees and turns by 90, so it ends at 100 and passes 55 halfway.
    AddTemplate("UI/UIAnimation/Turn",
                R"(<KeUIAniPreset m_fDuration="3" m_RotData.m_Rot="90" m_RotData.m_AniCurve="Linear"
        m_RotData.m_bStartCustom="true" m_RotData.m_RotCustomPos="10" m_RotPresetData.m_bIsLoop="true" m_RotPresetData.m_iLoopNum="3"/>)");
  }

  // The preset is named without the leading "UI/" under which its template was added. The handle
  // is to the controller, and callers reach the animated node through GetNode.
  Handle<KeUIAniController> Play(std::string_view preset, std::string_view type = "Normal") {
    return Build<KeUIAniController>(Format(
        R"(<Node><Button text="Go" with="KeUIAniController" m_stPresetName="UIAnimation/{0}" m_EAniType="{1}"/></Node>)",
        preset, type));
  }
};

TEST_F(UiAnimationTest, PresetKeepsToItsShareOfTheDuration) {
  const Handle<Node> node = Play("Grow")->GetNode();
  Step(0.3);
  EXPECT_EQ(node->Scale().x, 1);
  // Now at 0.9 s, the middle of the growth from 0.4 s to 1.4 s, hence 1.5.
  Step(0.6);
  EXPECT_NEAR(node->Scale().x, 1.5, 0.06);
  Step(1.5);
  EXPECT_EQ(node->Scale().x, 2);
}

TEST_F(UiAnimationTest, PooledPresetRemembersNothingOfItsLastUse) {
  const auto idle = Play("Turn", "Idle");
  // Beyond the preset's 3 seconds: played as Idle it keeps turning.
  Step(4.5);
  EXPECT_NEAR(idle->GetNode()->Rotation(), 55, 10);
  // Gives the preset back, so that the next Play can get the same one.
  idle->ClearAniPreset();
  const Handle<Node> node = Play("Turn")->GetNode();
  Step(1.5);
  EXPECT_NEAR(node->Rotation(), 55, 10);
  Step(2);
  // At 3.5 s a Normal play has come to rest at 10 + 90. If Idle had stuck to the preset, it would
  // still be turning.
  EXPECT_EQ(node->Rotation(), 100);
}

TEST_F(UiAnimationTest, ClickPresetWaitsForThePress) {
  const Handle<Node> node = Play("Grow", "Click")->GetNode();
  // Longer than the whole preset, so a play that had started without the press would show.
  Step(3);
  EXPECT_EQ(node->Scale().x, 1);
  Tap("Go");
  Step(3);
  EXPECT_EQ(node->Scale().x, 2);
}

TEST_F(UiAnimationTest, EffectGoesBackToItsPoolAfterEachUse) {
  AddTemplate("UI/Test/Fx",
              R"(<KeAssetUIAni><Node with="KeUIAniController" m_stPresetName="UIAnimation/Grow"/></KeAssetUIAni>)");
  for (int use = 0; use < 2; ++use) {
    const auto effect = KeAssetManager::Instance().GetAsset<KeAsset>(EAssetType::UI, "Test/Fx", Stage());
    // The growth is over at 1.4 s, but the effect stays in use for the full 2 seconds of its
    // preset. It is free at 2.2 s. The second use repeats the timing on whatever the pool hands
    // out.
    Step(1.8);
    EXPECT_FALSE(effect->IsFreeInPool());
    Step(0.4);
    EXPECT_TRUE(effect->IsFreeInPool());
  }
}

TEST_F(UiAnimationTest, ColourRunsItsPassesAndStops) {
  const auto image =
      Build<Graphic>(R"(<Image with="KeUIAniColor" m_ETargetComponent="Image" m_Gradient="#000000 #ffffff"
      m_Duration="0.2" m_iColorLoopCount="2"/>)");
  // m_Duration is not the seconds of a pass: two passes of 0.2 would be over by now. Half grey at
  // 1.5 s and white at 2.5 s fit two passes of a second each.
  Step(1.5);
  EXPECT_NEAR(image->GetColor().r, 0.5, 0.06);
  Step(1);
  EXPECT_EQ(image->GetColor().r, 1);
}

TEST_F(UiAnimationTest, OnlyTheReusableScalePlaysWhenShownAgain) {
  for (const auto& [type, replays] : {std::pair{"KeTweenScale", false}, {"KeTweenScaleReusable", true}}) {
    const auto tween = Build<KeTweenScale>(Format(R"(<{0} from="0" to="1" playImmediately="true"/>)", type));
    int completions = 0;
    tween->CompleteCallback.Subscribe([&] { ++completions; });
    Step(1.1);
    // Hiding and showing is what starts the reusable tween again. The plain one stays finished, so
    // its count remains 1.
    tween->SetActive(false);
    tween->SetActive(true);
    Step(1.1);
    EXPECT_EQ(completions, replays ? 2 : 1);
  }
}

TEST_F(UiAnimationTest, SequenceRepeatsAndThenIdles) {
  const auto figure = Build<Skeleton>(
      R"(<Skeleton figure="Figures/Sword1" with="KeUISpineAniController" m_Target="." m_stIdelAni="Idle" m_iRepeatCount="2">
      <Item of="m_AppointAni" m_stAniName="Smile" m_iPlayCount="2"/>
      <Item of="m_AppointAni" m_stAniName="Talk" m_iPlayCount="-1" m_fTimeLimit="0.5"/></Skeleton>)");
  for (int pass = 0; pass < 2; ++pass) {
    // A pass is two Smiles and then Talk, cut off at 0.5 s because it would play endlessly. The
    // checks fall 0.2 s before the Smiles end and 0.25 s after. The steps of a pass overrun it by
    // 0.05 s, which leaves the second pass within the same margins.
    Step(2 * figure->Duration("Smile") - 0.2);
    EXPECT_EQ(figure->CurrentName(0), "Smile");
    Step(0.45);
    EXPECT_EQ(figure->CurrentName(0), "Talk");
    Step(0.3);
  }
  Step(0.2);
  EXPECT_EQ(figure->CurrentName(0), "Idle");
}

TEST_F(UiAnimationTest, EndlessSequenceOfMissingAnimationsLetsFramesEnd) {
  const auto controller =
      Build<KeUISpineAniController>(R"(<Skeleton figure="Figures/Sword1" with="KeUISpineAniController" m_Target="."
      m_stIdelAni="Idle" m_iRepeatCount="-1"><Item of="m_AppointAni" m_stAniName="None"/></Skeleton>)");
  // The figure has no such animation, so a round takes no time. Unless the endless repeat waits
  // for a frame between rounds, this Step never returns.
  Step(0.05);
  controller->EndRepeat();
  EXPECT_EQ(controller->m_Target->CurrentName(0), "Idle");
}

TEST_F(UiAnimationTest, SkippedStageDirectionsStayAtTheirEnd) {
  const auto fx = Build<KeUIStoryCharFxController>(R"(<Node><KeUIStoryCharFxController at="bottom" width="9" height="9">
      <Skeleton figure="Figures/Sword1"/></KeUIStoryCharFxController></Node>)");
  const Handle<Node> node = fx->GetNode();
  const auto figure = node->GetInChildren<Skeleton>();
  const Vec2 home = node->LocalPosition();
  fx->InitProperty();
  fx->SetFxData(Share(KeTableStoryCharacterFxData{
      .FxType = 2 | 4 | 8, .Time = 1, .StartPos = {0, 0}, .EndPos = {100, 0}, .AlphaVal = {0, 1}, .ScaleVal = {1, 2}}));
  fx->StartFx();
  Step(0.5);
  // Half of the one second: the position, the alpha and the scale run together, each from its
  // start value to its end value.
  EXPECT_NEAR((node->LocalPosition() - Vec2{50, 0}).Length(), 0, 4);
  EXPECT_NEAR(figure->GetColor().a, 0.5, 0.05);
  // Stopped halfway, yet everything jumps to its end value, as if the effect had been watched to
  // the end. Only ResetProperty takes the node home.
  fx->StopFx();
  Frame();
  EXPECT_EQ(node->LocalPosition(), (Vec2{100, 0}));
  EXPECT_EQ(node->Scale().x, 2);
  EXPECT_EQ(figure->GetColor().a, 1);
  fx->ResetProperty();
  EXPECT_EQ(node->LocalPosition(), home);
}

}  // namespace
}  // namespace kest
