/*
 * Drives the scrolling list, the pager and its page dots with simulated pointer and wheel input in
 * a test window, then checks which cells exist and where they stand. A typical list test calls
 * Make, which builds the view and fills it with numbered cells, moves the list, and reads the
 * result through ExpectCells and Depth. The expected numbers rest on cells 100 units square with a
 * gap of 10, so rows start 110 apart, in a view 500 high.
 */
#include "ui/scroll/sc_view.h"
#include "engine/render/image.h"
#include "engine/text/format.h"
#include "engine/widgets/toggle.h"
#include "support/expected_errors.h"
#include "support/window_test.h"
#include "ui/scroll/page_control.h"
#include "ui/scroll/paging_scroll_view.h"
#include "ui/scroll/pool.h"

namespace kest {
namespace {

class ScViewTest : public test::WindowTest {
 protected:
  ScViewTest() { AddTemplate("UI/Test/Cell", R"(<Panel width="100" height="100"/>)"); }

  // Each fill names the cell after its index, so a recycled cell that was not filled again is
  // caught by its stale name.
  void Make(std::string_view element, int count, std::string_view more = "") {
    list = Build<KeUIScView>(Format(
        R"(<Node><{0} name="List" item="Test/Cell" width="350" height="500" gap="10" {1}/></Node>)", element, more));
    list->SetItems(count, [this](int index, Handle<Node> cell) {
      cell->SetName(std::to_string(index));
      ++fills;
    });
  }
  // The range is half open: (0, 5) stands for cells 0 to 4.
  void ExpectCells(int start, int end) {
    EXPECT_EQ(std::pair(list->StartIndex(), list->EndIndex()), std::pair(start, end));
    ExpectCellsInOrder();
  }
  void ExpectCellsInOrder() {
    ASSERT_EQ(list->content->ChildCount(), list->EndIndex() - list->StartIndex());
    for (int i = list->StartIndex(); i < list->EndIndex(); ++i) EXPECT_EQ(list->CellOf(i)->Name(), std::to_string(i));
  }
  // From the top of the view down to the top of the cell.
  float Depth(int index) { return list->GetNode()->WorldRect().max.y - list->CellOf(index)->WorldRect().max.y; }

  Handle<KeUIScView> list;
  int fills = 0;
};

TEST_F(ScViewTest, CellsFollowTheFingerWhileRowsComeAndGo) {
  Make("RecycleList", 20);
  // Five rows take 5 * 110 - 10 = 540 units, enough to cover the view's 500.
  ExpectCells(0, 5);
  const Vec2 start = CenterOf("List");
  PointerDown(start);
  PointerMove(start + Vec2{0, 45});
  // The view now ends at 545, past those 540, so a sixth row joins while row 0 still shows.
  ExpectCells(0, 6);
  PointerMove(start + Vec2{0, 240});
  // Row 1 ends at 210, above the view's top at 240, and row 6 starts at 660, before its bottom at
  // 740.
  ExpectCells(2, 7);
  EXPECT_NEAR(Depth(3), 330 - 240, 0.1);
  // Pulls the list beyond its top edge, from where it must return by itself once released.
  PointerMove(start + Vec2{0, -200});
  PointerUp();
  Step(2);
  EXPECT_NEAR(Depth(0), 0, 0.1);
}

TEST_F(ScViewTest, TenThousandRowsNeedAScreenfulOfCells) {
  Make("RecycleList", 10'000, R"(padding="20")");
  list->SetVertNormalizedPos(0.5f);
  EXPECT_NEAR(list->verticalNormalizedPosition(), 0.5, 0.001);
  // The jump to the middle must not fill the thousands of rows it passes over.
  EXPECT_LT(fills, 30);
  list->ScrollToCell(5300, 30'000);
  Step(1.5);
  EXPECT_NEAR(Depth(5300), 20, 0.1);
  list->SetVertNormalizedPos(0.999f);
  Wheel("List", -100);
  // The last cell ends above the bottom padding: 500 - 20 - 100 = 380.
  EXPECT_NEAR(Depth(9999), 380, 0.1);
  ExpectCellsInOrder();
  EXPECT_LE(list->content->ChildCount(), 7);
  const Handle<Node> cell = list->CellOf(9999);
  list->ClearCells();
  // Cleared cells live on under another parent, which must not pile them up without limit.
  EXPECT_LE(cell->Parent()->ChildCount(), 16);
}

TEST_F(ScViewTest, RefillsKeepThePlaceAndSurviveAShrunkenList) {
  Make("RecycleList", 50);
  Wheel("List", -10);
  const float depth = Depth(10);
  list->RefillCells(false);
  EXPECT_NEAR(Depth(10), depth, 0.1);
  list->SetScroll(6);
  list->RefreshCells();
  Step(1);
  // The place held before no longer exists with six rows, so the last one settles at the bottom
  // edge: 500 - 100 = 400.
  EXPECT_NEAR(Depth(5), 400, 0.1);
  list->SetScroll(2);
  list->RefillCells(false);
  ExpectCells(0, 2);
  // Two rows are shorter than the view and rest at its top, even though the refill was asked to
  // keep the place.
  EXPECT_NEAR(Depth(0), 0, 0.1);
  list->SetScroll(50);
  list->RefillCellsFromEnd(3);
  // Counted back from the end, 3 puts cell 49 - 3 = 46 at the bottom edge.
  EXPECT_NEAR(Depth(46), 400, 0.1);
  list->SetScroll(0);
  list->RefillCells();
  ExpectCells(0, 0);
}

TEST_F(ScViewTest, GridsMoveByWholeRows) {
  Make("RecycleGrid", 31);
  ExpectCells(0, 15);
  Wheel("List", -30);
  // Three columns fit in 350, so 31 cells make 11 rows, 1200 units high. At the end the view
  // starts at 700, inside row 6, whose first cell is 6 * 3 = 18.
  ExpectCells(18, 31);
  EXPECT_NEAR(Depth(30), 400, 0.1);
  Wheel("List", 30);
  ExpectCells(0, 15);
}

TEST_F(ScViewTest, ReversedListRestsAtItsLastItem) {
  Make("RecycleList", 50, R"(m_bReverseDirection="true")");
  EXPECT_NEAR(Depth(49), 400, 0.1);
  Wheel("List", 5);
  list->RefillCells(false);
  // Cell 44 lies five rows, 550 units, above the last one, and the wheel has brought the list down
  // by 450.
  EXPECT_NEAR(Depth(44), 400 - 550 + 450, 0.1);
  ExpectCellsInOrder();
}

TEST_F(ScViewTest, EndlessListRunsBelowZero) {
  // A count of -1 gives a list without ends, so negative indices are valid cells.
  Make("HRecycleList", -1);
  list->ScrollToCell(-7, 3000);
  Step(1);
  EXPECT_NEAR(list->CellOf(-7)->WorldRect().min.x, list->GetNode()->WorldRect().min.x, 0.1);
  ExpectCellsInOrder();
}

TEST_F(ScViewTest, ListFilledWhileHiddenCompletesWhenShown) {
  list = Build<KeUIScView>(R"(<Column><RecycleGrid item="Test/Cell" grow="1" active="false"/></Column>)");
  list->SetItems(500, [](int index, Handle<Node> cell) { cell->SetName(std::to_string(index)); });
  list->SetActive(true);
  Step(0.1);
  // The fill was asked for while the grid was inactive, so the cells that fit are settled only
  // once the column has given it a size.
  ExpectCells(0, 6 * 12);
}

TEST_F(ScViewTest, MissingTemplateIsReportedOnce) {
  test::ExpectError("Invalide prefab name for pooling :Test/None");
  list = Build<KeUIScView>(R"(<RecycleList item="Test/None"/>)");
  list->SetItems(5, nullptr);
  Step(0.1);
  EXPECT_EQ(test::ErrorCount("Invalide"), 1);
}

using PagerTest = test::WindowTest;

TEST_F(PagerTest, SnapsFlicksAndRotates) {
  const auto pager = Build<KePagingScrollViewController>(R"(<Node><Pager name="Pager" width="400" height="200" gap="0">
    <Panel/><Panel/><Panel with="KePagingScrollViewItem" ShowTime="1"/></Pager></Node>)");
  // Drags from the centre, waits if asked, releases, lets the snap finish and returns where the
  // content came to rest.
  const auto pull = [&](float distance, double rest) {
    PointerDown(CenterOf("Pager"));
    PointerMove(CenterOf("Pager") + Vec2{distance, 0});
    if (rest > 0) Step(rest);
    PointerUp();
    Step(0.4);
    return pager->CachedScrollRect()->content->AnchoredPosition().x;
  };
  EXPECT_NEAR(pull(30, 0), 0, 0.5);
  // Resting before the release takes the speed out of the pull, and 30 of 400 units is too short
  // to turn the page; without the rest, the same distance does.
  EXPECT_NEAR(pull(-30, 0.2), 0, 0.5);
  EXPECT_NEAR(pull(-30, 0), -400, 0.5);
  Step(2);
  // From here the pager moves on with no input, and after its last page it returns to the first.
  EXPECT_EQ(pager->GetNode()->GetInChildren<KePageControl>()->CurrentPageIndex(), 2);
  Step(0.8);
  EXPECT_EQ(pager->CurrentPage(), 0);
}

TEST_F(PagerTest, DotsSlideOverManyPages) {
  const auto dots = Build<KePageControl>("<PageDots/>");
  dots->SetNumberOfPages(10, 6);
  const auto shown = dots->GetNode()->GetAllInChildren<Toggle>();
  // Six dots stand for pages, and one more at each end hints at pages out of sight.
  ASSERT_EQ(shown.Count(), 8);
  const auto hints = [&](int dot) { return shown[dot]->GetNode()->Find("OFF")->Get<Image>()->GetColor().a > 0; };
  dots->SetCurrentPage(7);
  // Page 7 sits on the last page dot, so the dots cover pages 2 to 7 and there is more on both
  // sides.
  EXPECT_TRUE(shown[6]->IsOn() && hints(0) && hints(7));
  dots->SetCurrentPage(99);
  EXPECT_FALSE(hints(7));
  dots->SetCurrentPage(0);
  EXPECT_TRUE(shown[1]->IsOn() && !shown[6]->IsOn() && !hints(0));
  dots->SetNumberOfPages(1, 6);
  EXPECT_FALSE(dots->IsActive());
}

}  // namespace
}  // namespace kest
