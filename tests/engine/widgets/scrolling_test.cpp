/*
 * Drives scroll views, lists, grids and carousels with simulated drags, flings, wheel turns and
 * taps, then checks where their items come to rest. Most list tests build through one fixture
 * helper, whose filler writes each item's index as its text, so an item can be found by its
 * number. Heights are measured from the centre of the view with y upwards: a view 500 high runs
 * from 250 down to -250.
 */
#include "engine/render/text.h"
#include "engine/widgets/button.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/scroll_rect.h"
#include "support/expected_errors.h"
#include "support/ui_test.h"

namespace kest {
namespace {

using testing::ElementsAre;

class ScrollingTest : public test::UiTest {
 protected:
  // A view 500 high whose items show their index.
  Handle<ListView> BuildList(const std::string& attributes, int count, const std::string& tag = "ListView") {
    const auto list = Build<ListView>("<" + tag + " width='500' height='500' gap='0' " + attributes +
                                      "><Label width='160' height='100'/></" + tag + ">");
    // The filler also counts its calls, which lets a test tell a list at rest from one that keeps
    // refilling its items.
    list->Init<Text>(count, [this](Text& text, int index) {
      text.SetText(std::to_string(index));
      ++fills;
    });
    return list;
  }
  float Top(std::string_view name) { return Visible(name)->WorldRect().max.y; }

  int fills = 0;
};

TEST_F(ScrollingTest, ADragScrollsInPlaceOfClickingAndTheEdgeSpringsBack) {
  const auto scroll = Build<ScrollRect>(R"(
    <Scroll height="500" gap="0"><Repeat count="10"><Button name="B$index" height="100"/></Repeat></Scroll>)");
  int clicks = 0;
  Clickable::OnAnyClick().Subscribe(scroll, [&] { ++clicks; });
  Drag("B2", {0, 250});
  EXPECT_NEAR(scroll->NormalizedPosition().y, 0.5f, 0.01f);
  EXPECT_EQ(clicks, 0);

  // Only 250 is left to the top, so this drag pulls the content past it and the position exceeds 1
  // until it springs back.
  Drag("B4", {0, -450});
  EXPECT_GT(scroll->NormalizedPosition().y, 1.1f);
  Step(1);
  EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 1);

  // More than enough to reach the end, where the last button, 100 high, has its top at -250 + 100
  // = -150.
  Wheel("B0", -100);
  EXPECT_NEAR(Top("B9"), -150, 0.1f);
  Tap("B0");
  EXPECT_EQ(clicks, 1) << "the driver scrolls to what it taps";
}

TEST_F(ScrollingTest, ADragGoesToTheViewThatMovesThatWay) {
  const auto views = Build(R"(
    <Scroll height="500"><HScroll height="200"><Panel name="Wide" width="2000" height="200"/></HScroll><Node height="900"/></Scroll>)")
                         ->GetAllInChildren<ScrollRect>();
  // Each drag leans slightly the other way too; those 10 units must move neither view, hence the
  // tolerance of 1 below.
  Drag("Wide", {-100, 10});
  Drag("Wide", {10, 60});
  EXPECT_NEAR(views[1]->content->AnchoredPosition().x, -100, 1);
  EXPECT_NEAR(views[0]->content->AnchoredPosition().y, 60, 1);
}

TEST_F(ScrollingTest, AFlingCoastsAndAHugeListKeepsFewItems) {
  const auto list = BuildList("", 100'000);
  EXPECT_THAT(Texts(), ElementsAre("0", "1", "2", "3", "4"));
  PointerDown({360, 400});
  // The finger covers only 450, less than five items, so getting past item 12 takes the coasting.
  for (int i = 1; i <= 5; ++i) PointerMove({360, 400.0f + 90 * i});
  PointerUp();
  Step(5);
  EXPECT_GT(list->ShownItems()[0].index, 12);
  EXPECT_EQ(list->velocity, Vec2{});

  // Only two items remain from here, so the list stops at its end with the last five, 99995 to
  // 99999, filling the view.
  list->MoveTo(99'998);
  EXPECT_TRUE(list->IsAtEnd());
  EXPECT_EQ(Top("99995"), 250);
  EXPECT_LE(list->GetNode()->Find("Items")->ChildCount(), 7);
  fills = 0;
  Step(1);
  EXPECT_EQ(fills, 0);
}

TEST_F(ScrollingTest, ChangingTheCountKeepsThePlace) {
  const auto list = BuildList("", 50);
  // Item 20 starts 30 above the top edge, at 280. Eight items no longer reach that far, so the
  // list falls back to its end; two are shorter than the view and sit at its top.
  list->MoveTo(20, -30);
  list->SetCount(40);
  EXPECT_EQ(Top("20"), 280);
  list->SetCount(8);
  EXPECT_EQ(Top("7"), -150);
  list->SetCount(2);
  EXPECT_EQ(Top("0"), 250);
  list->SetCount(0);
  EXPECT_THAT(Texts(), ElementsAre());
  list->SetCount(1);
  EXPECT_THAT(Texts(), ElementsAre("0"));
}

TEST_F(ScrollingTest, ItemsDifferInKindAndHeightAndTheEndStaysInView) {
  AddTemplate("UI/Test/Message", "<Column><Label/></Column>");
  const auto list = Build<ListView>(
      "<ListView width='300' height='400' gap='10' item='Test/Message'><Label name='Day' height='20' "
      "text='day'/></ListView>");
  list->Init(30, [&](int index) {
    if (index == 28) return list->NewItem("Day");
    const Handle<Node> item = list->NewItem("Message");
    item->GetInChildren<Text>()->SetText(index == 29 ? "a message that is long enough to take several lines" : "hi");
    return item;
  });
  list->MoveToEnd();
  // Shrinking the view after the move must keep the end in sight: the bottom edge is now at -100.
  list->GetNode()->SetSize({300, 200});
  Frame();
  const Rect last = list->ShownItem(29)->WorldRect();
  EXPECT_NEAR(last.min.y, -100, 0.01f);
  EXPECT_GT(last.Height(), 2 * list->ShownItem(27)->Size().y);
  // The gap of 10 and the day's own height of 20 make the 30.
  EXPECT_NEAR(Top("day"), last.max.y + 30, 0.01f);
}

TEST_F(ScrollingTest, AProviderThatFailsEndsTheList) {
  test::ExpectError("item provider");
  const auto list = BuildList("", 0);
  const List<int> rows{1, 2};
  // Only two rows back the nine items, so index 2 fails and the list ends there. The texts are the
  // row values: "1" is item 0.
  list->Init<Text>(9, [&](Text& text, int index) { text.SetText(std::to_string(rows[index])); });
  Wheel("Inline", -3);
  EXPECT_THAT(Texts(), ElementsAre("1", "2"));
  EXPECT_EQ(Top("1"), 250);
}

TEST_F(ScrollingTest, AGridFitsItsColumns) {
  const auto grid = BuildList("", 7, "GridView").As<GridView>();
  // Three cells of 160 take 480 of the 500; a fourth would need 640. Item 6 therefore starts the
  // third row, 200 below item 0.
  EXPECT_EQ(grid->Columns(), 3);
  EXPECT_EQ(Texts().size(), 7);
  EXPECT_EQ(CenterOf("6"), CenterOf("0") - Vec2(0, 200));
  EXPECT_NEAR(CenterOf("4").x, 360, 0.01f);
}

TEST_F(ScrollingTest, AnEndlessCarouselSnapsBothWays) {
  const auto list = BuildList("horizontal='true' snap='true'", ListView::kEndless);
  int nearest = 0;
  list->onSnapChanged.Subscribe([&](int index) { nearest = index; });
  list->SnapTo(0);
  Step(1);
  // 290 / 160 is about 1.8 items, so the nearest is two back, at an index below zero.
  Drag("Inline", {290, 0});
  Step(1);
  EXPECT_EQ(nearest, -2);
  EXPECT_NEAR(CenterOf("-2").x, 360, 0.01f);
  EXPECT_NEAR(list->DistanceToSnap(list->ShownItem(-1)), 160, 0.01f);
  list->SnapTo(40);
  Step(2);
  EXPECT_EQ(list->SnapIndex(), 40);
}

}  // namespace
}  // namespace kest
