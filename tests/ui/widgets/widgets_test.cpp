/*
 * Checks buttons, pointer handling, drag and drop, layout and mesh effects on small pieces of
 * markup built in a test window. Input is simulated and time is stepped by hand, so animated
 * values can be compared at a known moment, and mesh effects are judged by their vertices, as
 * multiples of the plain image's count.
 */
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "support/window_test.h"
#include "ui/buttons/button_ex.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/effects/style_pack.h"
#include "ui/effects/text_effects.h"
#include "ui/effects/ui_effect.h"
#include "ui/widgets/drag.h"
#include "ui/widgets/pointer_handler.h"
#include "ui/widgets/polygon.h"

namespace kest {
namespace {

using UiWidgetsTest = test::WindowTest;

TEST_F(UiWidgetsTest, ButtonSwellsAndRestylesWhilePressed) {
  const auto button =
      Build<ButtonEx>(R"(<Node><Button text="Go" width="300" with="ButtonScale ButtonStateAlpha" autoFillNormal="true">
      <Item of="pressedValues" target="Glow" alpha="0.2"/><Item of="disableValues" target="Glow" alpha="0"/>
      <Image name="Glow" at="fill"/></Button></Node>)");
  const auto glow = Visible("Glow")->Get<Image>();
  PointerDown(CenterOf("Go"));
  Step(0.2);
  EXPECT_FLOAT_EQ(button->GetNode()->Scale().x, 1.05f);
  EXPECT_FLOAT_EQ(glow->GetColor().a, 0.2f);
  PointerUp();
  // No time is stepped after the release: the colour returns at once, while the scale is animated
  // and is given 0.4 seconds below.
  EXPECT_EQ(glow->GetColor().a, 1);
  Tap("Go");
  Step(0.4);
  EXPECT_EQ(button->GetNode()->Scale().x, 1);
  button->SetInteractable(false);
  EXPECT_EQ(glow->GetColor().a, 0);
}

TEST_F(UiWidgetsTest, HoldRepeatsAndTapActsOnce) {
  const auto handler = Build<KeUIPointerHandler>(R"(<Node><Panel name="Spot" with="KeUIPointerHandler"/></Node>)");
  int actions = 0;
  handler->m_delIconFunc = [&] { ++actions; };
  handler->SetHovorState(true, 0.2f);
  Hold("Spot", 1.22);
  // The exchange reads the count and resets it, so the next hold starts from zero.
  EXPECT_EQ(std::exchange(actions, 0), 4);
  Hold("Spot", 0.3);
  // Held for longer than the 0.2 passed above, yet still short enough to count as one tap.
  EXPECT_EQ(std::exchange(actions, 0), 1);
}

TEST_F(UiWidgetsTest, DragAndDropTellsBothEnds) {
  const Handle<Node> root = Build(R"(<Node><Panel name="From" width="90" height="90" with="KeUISDragDropEvent"/>
      <Panel name="To" x="200" width="90" height="90" with="KeUISDragDropEvent"/><Panel name="Ghost" width="90" height="90" active="false"/></Node>)");
  const auto ends = root->GetAllInChildren<KeUISDragDropEvent>();
  std::vector<KeDragState> states;
  // Both ends are merged into one stream, so the list below also proves the order of events
  // between them.
  ends[0]->OnDragAsObservable().Merge(ends[1]->OnDragAsObservable()).Subscribe([&](const KeDragEventData& data) {
    states.push_back(data.state);
    // The ghost is handed over at Begin, in time to follow the very move that started the drag.
    if (data.state == KeDragState::Begin) ends[0]->SetDragItem(root->Find("Ghost"));
    if (data.state == KeDragState::Drop) EXPECT_TRUE(data.dragGO->Name() == "From" && data.dropGO->Name() == "To");
  });
  PointerDown(CenterOf("From"));
  PointerMove(CenterOf("To"));
  EXPECT_EQ(CenterOf("Ghost"), CenterOf("To"));
  PointerUp();
  using enum KeDragState;
  // The drop is reported before the end, and nothing is told twice although both nodes listen.
  EXPECT_EQ(states, (std::vector{Begin, Hover, Drop, End}));
  EXPECT_FALSE(Visible("Ghost"));
}

TEST_F(UiWidgetsTest, GridAppearsColumnByColumnAndLeavesNothingHalfShown) {
  const auto effect = Build<LayoutGroupEffect>(R"(<Grid with="LayoutGroupEffect" cell-size="200">
      <Repeat count="7"><Image with="Shadow"/></Repeat></Grid>)");
  const List<Handle<Node>> cells = effect->GetNode()->Children();
  effect->Play();
  Step(0.1);
  // Playing again starts over: the values below fit 0.2 seconds since this call, not 0.3 since the
  // first.
  effect->Play();
  Step(0.2);
  // Three columns: each adds 0.12 seconds and each row 0.05, so cell 5, in column 2 of row 1,
  // waits 0.24 + 0.05 = 0.29. The fade itself takes 0.3.
  const float delays[] = {0, 0.12f, 0.24f, 0.05f, 0.17f, 0.29f, 0.1f};
  for (int i = 0; i < cells.Count(); ++i) {
    EXPECT_NEAR(cells[i]->Get<CanvasGroup>()->alpha, Clamp01((0.2f - delays[i]) / 0.3f), 0.06) << i;
  }
  // Cell 1 is about a quarter visible here, (0.2 - 0.12) / 0.3. Switching the effect off must
  // finish the fade and give the shadow its own alpha back.
  effect->SetActive(false);
  EXPECT_EQ(cells[1]->Get<CanvasGroup>()->alpha, 1);
  EXPECT_EQ(cells[1]->Get<Shadow>()->EffectColor().a, 0.5f);
}

TEST_F(UiWidgetsTest, StyleGroupReachesHiddenPacksAndIgnoresUnknownStyles) {
  const auto group =
      Build<StyleGroup>(R"(<StyleGroup name="Group"><Image name="Mark" active="false" with="ColorPack OnOffPack"
      ColorPack.group="Group" OnOffPack.group="Group" colors="white, black" flags="0, 1"/></StyleGroup>)");
  // The mark is inactive at this point, so the style has to reach it while hidden for its flag to
  // show it.
  group->Apply(1);
  // The packs hold two entries, 0 and 1, so style 2 must leave them as they are.
  group->Apply(2);
  EXPECT_EQ(Wait("Mark")->Get<Image>()->GetColor(), kBlack);
}

TEST_F(UiWidgetsTest, EffectsRebuildTheMesh) {
  const auto image = Build<Image>(R"(<Image with="KeUIEffect"/>)");
  const auto effect = image->Get<KeUIEffect>();
  // Looks at the last vertex, which belongs to the image itself, since its copies come before it
  // in the mesh.
  const auto look = [&] { return image->GetMesh().paints[image->GetMesh().vertices.back().paint].effect; };
  const std::size_t plain = image->GetMesh().vertices.size();
  effect->SetEffectMode(KeUIEffect::EEffectMode::Nega);
  effect->SetShadowMode(KeUIEffect::EShadowMode::Outline);
  EXPECT_EQ(look().value().tone, Tone::Negative);
  // An outline is four shifted copies besides the image.
  EXPECT_EQ(image->GetMesh().vertices.size(), 5 * plain);
  effect->SetBlur(10);
  effect->SetEffectLevel(-1);
  EXPECT_EQ(effect->fBlur(), 4) << "at most the widest blur";
  EXPECT_EQ(effect->fEffectLevel(), 0);
  effect->SetEnabled(false);
  EXPECT_FALSE(look());

  const auto circled = Build<Image>(R"(<Image with="KeOutlineCircle" Shadow.effectColor="#ff0000"/>)");
  const Mesh& outlined = circled->GetMesh();
  EXPECT_EQ(outlined.vertices.size(), 11 * plain);
  // The first vertex is part of a copy, so it has the outline's colour and is drawn beneath the
  // image.
  EXPECT_EQ(outlined.vertices.front().color, (Color{1, 0, 0, 1}));
  // One ring of at least two copies, around the text itself.
  circled->Get<KeOutlineCircle>()->SetRings(0, 1, 0);
  EXPECT_EQ(circled->GetMesh().vertices.size(), 3 * plain);
  // 15 is a grid of 5 by 3: two samples on either side of the centre across, one above and below,
  // with the image in the middle.
  EXPECT_EQ(Build<Image>(R"(<Image with="KeOutlineBox" m_halfSampleCountX="2"/>)")->GetMesh().vertices.size(),
            15 * plain);
}

TEST_F(UiWidgetsTest, PolygonPullsItsCornersIn) {
  const auto chart = Build<KeUIPolygon>(R"(<KeUIPolygon width="200" height="100"/>)");
  // A value of 1 reaches 50 units, half the shorter side. The corners run left, down, right, up,
  // giving 50, 25, 10 and 50. The fifth value belongs to no corner; used for the first, its 0
  // would pull the left corner to the centre.
  chart->DrawPolygon(4, {1, 0.5f, 0.2f, 1, 0});
  const Rect bounds = chart->GetMesh().Bounds();
  EXPECT_NEAR((bounds.min - Vec2{-50, -25}).Length(), 0, 0.01);
  EXPECT_NEAR((bounds.max - Vec2{10, 50}).Length(), 0, 0.01);
}

}  // namespace
}  // namespace kest
