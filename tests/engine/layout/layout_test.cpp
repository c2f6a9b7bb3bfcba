/*
 * Builds small trees of nodes, lets the layouts run, and compares where the nodes end up. Item,
 * Container and Label make the nodes, and BoxesOf runs a tick and turns the children's world
 * rectangles into whole numbers. An edit takes effect only when MainLoop::Tick or UpdateLayouts
 * runs, so a test has to call one of them between a change and a check. The last tests reset the
 * shared FrameStats counters after a first tick and then count the work that one change causes.
 */
#include "engine/layout/layout.h"

#include <gmock/gmock.h>

#include "engine/async/main_loop.h"
#include "engine/render/frame_stats.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

using testing::ElementsAre;
using Box = std::array<int, 4>;  // left, top, width, height

Handle<Node> Item(Handle<Node> parent, const LayoutItemSettings& settings) {
  const Handle<Node> node = Node::Create("Item", parent);
  node->Add<LayoutItem>()->Edit() = settings;
  return node;
}

// The node carries both a LayoutItem, by which it takes part in its parent's layout, and a Layout,
// which places its own children, so containers nest. Without a parent the item settings still give
// it its size.
Handle<Node> Container(const LayoutSettings& settings, const LayoutItemSettings& item, Handle<Node> parent = nullptr) {
  const Handle<Node> node = Item(parent, item);
  node->Add<Layout>()->Edit() = settings;
  return node;
}

Handle<Text> Label(Handle<Node> parent, std::string_view words) {
  const Handle<Text> text = Node::Create("Label", parent)->Add<Text>();
  text->SetText(words);
  return text;
}

// World y grows upwards while a Box counts its top downwards, so the top is the parent's upper
// edge less the child's: a child from y 40 to 60 in a parent from 0 to 100 has top 40. Hidden
// children are left out, which shifts the indices of those after them.
std::vector<Box> BoxesOf(Handle<Node> parent) {
  MainLoop::Tick(0);
  std::vector<Box> boxes;
  for (const Handle<Node> child : parent->Children()) {
    const Rect outer = parent->WorldRect();
    const Rect rect = child->WorldRect();
    const auto whole = [](float value) { return static_cast<int>(std::lround(value)); };
    if (!child->IsActive()) continue;
    boxes.push_back(
        {whole(rect.min.x - outer.min.x), whole(outer.max.y - rect.max.y), whole(rect.Width()), whole(rect.Height())});
  }
  return boxes;
}

// Each registered component tells a layout what it is to it as a cast would, so that a layout makes no cast.
TEST(LayoutTest, EveryComponentTellsItsLayoutPartsAsACastWould) {
  std::size_t measurable = 0;
  std::size_t steps = 0;
  for (const TypeInfo* type : TypeInfo::All()) {
    const std::unique_ptr<Component> component = type->Create();
    if (!component) continue;
    Component* const raw = component.get();
    EXPECT_EQ(raw->AsMeasurable(), dynamic_cast<Measurable*>(raw)) << type->Name();
    LayoutStep* const step = raw->AsLayoutStep();
    // This one is an ASSERT because the pointer is used below.
    ASSERT_EQ(step, dynamic_cast<LayoutStep*>(raw)) << type->Name();
    measurable += raw->AsMeasurable() != nullptr;
    if (!step) continue;
    ++steps;
    EXPECT_EQ(step->AsLayout(), dynamic_cast<Layout*>(raw)) << type->Name();
    EXPECT_EQ(step->AsLayoutItem(), dynamic_cast<LayoutItem*>(raw)) << type->Name();
  }
  // Without these counts an empty registry would pass. A third kind of LayoutStep component would
  // have to raise the second number.
  EXPECT_GE(measurable, 4u);
  EXPECT_EQ(steps, 2u);
}

TEST(LayoutTest, PlacesChildren) {
  using enum LayoutKind;
  const LayoutItemSettings small{.width = 40, .height = 20};
  const struct {
    const char* name;
    LayoutSettings settings;
    std::vector<LayoutItemSettings> children;
    // For the first case, 300 less 20 of padding, 10 of gaps and 40 for the small child leaves
    // 230, shared 1 to 3 as 57.5 and 172.5, which round to 58 and 173. In the second, each child
    // would get 150, but the first stops at 50 and its other 100 go to the second.
    std::vector<Box> expected;
  } cases[] = {
      {"a row shares what is left",
       {.kind = Row, .padding = {10, 10, 10, 10}, .gap = {5, 0}},
       {small, {.grow = 1}, {.grow = 3}},
       {{10, 40, 40, 20}, {55, 10, 58, 80}, {118, 10, 173, 80}}},
      {"a limit passes room on",
       {.kind = Row},
       {{.maxSize = {50, 100}, .grow = 1}, {.grow = 1}},
       {{0, 0, 50, 100}, {50, 0, 250, 100}}},
      {"between, reversed",
       {.kind = Row, .align = Align::End, .justify = Justify::Between, .reverse = true},
       {small, small},
       {{260, 80, 40, 20}, {0, 80, 40, 20}}},
      {"a column stretches only what has no width",
       {.kind = Column, .gap = {0, 10}, .justify = Justify::End},
       {small, {.height = 30, .margin = {5, 0, 15, 4}}},
       {{130, 36, 40, 20}, {5, 66, 280, 30}}},
      {"a stack",
       {.kind = Stack},
       {{}, {.width = 40, .height = 20, .align = Align::End}, {.width = 10, .height = 10, .ignore = true}},
       {{0, 0, 300, 100}, {260, 80, 40, 20}, {145, 45, 10, 10}}},
      {"a grid shares its width",
       {.kind = Grid, .gap = {20, 5}, .columns = 2},
       {{.height = 30}, {}, {}},
       {{0, 0, 140, 30}, {160, 0, 140, 30}, {0, 35, 140, 30}}},
      {"a grid takes as many columns as fit",
       {.kind = Grid, .gap = {10, 10}, .justify = Justify::Center, .cellSize = {100, 40}},
       {{}, {}, {}},
       {{45, 0, 100, 40}, {155, 0, 100, 40}, {45, 50, 100, 40}}},
      {"a grid of rows fills by column",
       {.kind = Grid, .rows = 2},
       {small, small, small},
       {{0, 0, 40, 20}, {0, 20, 40, 20}, {40, 0, 40, 20}}},
  };
  // In the grids, two columns with a gap of 20 are (300 - 20) / 2 = 140 wide. Cells of 100 with
  // gaps of 10 fit twice, since three need 320, and the 210 they take are centred from 45.
  for (const auto& each : cases) {
    const Handle<Node> parent = Container(each.settings, {.width = 300, .height = 100});
    for (const LayoutItemSettings& child : each.children) Item(parent, child);
    EXPECT_EQ(BoxesOf(parent), each.expected) << each.name;
  }
}

TEST(LayoutTest, ANestedTextWrapsBesideAnIconAndGrowsItsAncestors) {
  const Handle<Node> popup = Container({.padding = {10, 10, 10, 10}}, {.width = 320, .fit = FitContent::Height});
  const Handle<Node> row = Container({.kind = LayoutKind::Row}, {}, popup);
  // A sprite of 200 by 100 shown 20 high is 40 wide, the width checked below.
  Item(row, {.height = 20})->Add<Image>()->SetSprite(Share(Sprite{.size = {200, 100}}));
  const Handle<Text> text = Label(row, "Short");
  UpdateLayouts();
  const float oneLine = text->GetNode()->Size().y;
  EXPECT_EQ(popup->Size().y, oneLine + 20);

  text->SetText("A good deal longer than the one line that it had before");
  EXPECT_EQ(BoxesOf(row)[0][2], 40);
  EXPECT_EQ(text->LineCount(), 3);
  EXPECT_EQ(text->ShownSize(), text->Format().size);
  EXPECT_NEAR(popup->Size().y, 3 * oneLine + 20, 3);

  // The height must also shrink again, so the popup may not hold on to its earlier size.
  text->SetText("Short");
  UpdateLayouts();
  EXPECT_EQ(popup->Size().y, oneLine + 20);
}

TEST(LayoutTest, FollowsChildrenThatAreHiddenResizedMovedOrCloned) {
  const Handle<Node> wide = Container({}, {.width = 300, .fit = FitContent::Height});
  const Handle<Node> narrow = Container({}, {.width = 100, .height = 100});
  const Handle<Node> first = Item(wide, {.height = 10});
  const Handle<Node> second = Item(wide, {.height = 20});
  BoxesOf(wide);

  first->SetActive(false);
  EXPECT_THAT(BoxesOf(wide), ElementsAre(Box{0, 0, 300, 20}));
  // A height set on the node itself counts from here on, in place of the 20 that the item was made
  // with.
  second->SetSizeDelta({second->SizeDelta().x, 50});
  EXPECT_THAT(BoxesOf(wide), ElementsAre(Box{0, 0, 300, 50}));
  EXPECT_EQ(wide->Size().y, 50);

  // The width that it was stretched to is not its own.
  second->Clone(narrow);
  second->SetParent(narrow);
  EXPECT_THAT(BoxesOf(narrow), ElementsAre(Box{0, 0, 100, 50}, Box{0, 50, 100, 50}));
  // Only the hidden child is left, and it takes no room.
  EXPECT_EQ(wide->Size().y, 0);
}

TEST(LayoutTest, AnIgnoredChildThatRejoinsTakesItsPlace) {
  const Handle<Node> column = Container({}, {.width = 100, .fit = FitContent::Height});
  Item(column, {.height = 10});
  const Handle<Node> floating = Item(column, {.height = 20, .ignore = true});
  MainLoop::Tick(0);
  EXPECT_EQ(column->Size().y, 10);

  // The edit alone must bring the child back into the column: 10 + 20 = 30.
  floating->Get<LayoutItem>()->Edit().ignore = false;
  EXPECT_THAT(BoxesOf(column), ElementsAre(Box{0, 0, 100, 10}, Box{0, 10, 100, 20}));
  EXPECT_EQ(column->Size().y, 30);

  floating->Get<LayoutItem>()->Edit().ignore = true;
  MainLoop::Tick(0);
  EXPECT_EQ(column->Size().y, 10);
}

TEST(LayoutTest, OnlyWhatChangedIsLaidOutAgain) {
  const Handle<Node> page = Container({}, {.width = 300, .height = 900});
  std::vector<Handle<Text>> labels;
  for (int i = 0; i < 20; ++i) labels.push_back(Label(Container({.kind = LayoutKind::Row}, {}, page), "Row"));
  MainLoop::Tick(0);

  FrameStats() = {};
  // The same words again must cost nothing.
  labels[3]->SetText("Row");
  MainLoop::Tick(0);
  EXPECT_EQ(FrameStats().layouts, 0);

  labels[3]->SetText("Changed");
  MainLoop::Tick(0);
  // There are 21 layouts in the page, so at most three means that the other rows were left alone.
  EXPECT_LE(FrameStats().layouts, 3);
  EXPECT_EQ(FrameStats().textsShaped, 1);
}

TEST(LayoutTest, AHiddenRowWaitsUntilItIsShown) {
  const Handle<Node> page = Container({}, {.width = 300, .height = 900});
  const auto row = [&] { return Container({.kind = LayoutKind::Row}, {.fit = FitContent::Both}, page); };
  const Handle<Node> shown = row();
  const Handle<Node> hidden = row();
  const Handle<Text> seen = Label(shown, "A tag");
  const Handle<Text> unseen = Label(hidden, "A tag");
  hidden->SetActive(false);
  MainLoop::Tick(0);

  FrameStats() = {};
  seen->SetText("Another tag");
  unseen->SetText("Another tag");
  MainLoop::Tick(0);
  EXPECT_EQ(FrameStats().textsShaped, 1);

  // The counter was not reset, so 2 means that the hidden text is shaped once, now, with its
  // latest words, and the other one not again.
  hidden->SetActive(true);
  MainLoop::Tick(0);
  EXPECT_EQ(FrameStats().textsShaped, 2);
  EXPECT_GT(hidden->Size().x, 0);
  EXPECT_EQ(hidden->Size(), shown->Size());
  EXPECT_EQ(unseen->GetNode()->Size(), seen->GetNode()->Size());
}

}  // namespace
}  // namespace kest
