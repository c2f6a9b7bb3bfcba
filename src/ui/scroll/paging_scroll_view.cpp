/*
 * Keeps a row of equal pages aligned with the view, whether they are turned by a drag, the wheel,
 * a call or the timer in Rotate. All these ways end in SetNumberOfPage, which rejects an index
 * without a page, records the index, moves the content and updates the dots. Pages are counted
 * anew from the active children, but the dots are not, so UpdateView must follow when pages are
 * added or removed.
 */
#include "ui/scroll/paging_scroll_view.h"

#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/layout/layout.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/scroll_rect.h"
#include "ui/scroll/page_control.h"

namespace kest {
namespace {

constexpr float kLeastFlick = 4;
// A pointer that has rested for longer before it lifts does not flick.
constexpr double kFlickSeconds = 0.1;
constexpr int kDefaultShowTime = 3;

}  // namespace

KEST_REGISTER(KePagingScrollViewItem, Component) { KEST_OPTIONAL_FIELDS(ShowTime); }

KEST_REGISTER(KePagingScrollViewController, Component) {
  KEST_FIELDS(pageControl, animationDuration, animationCurve);
  KEST_HANDLERS(TurnToNextPage, TurnToPrevPage);
}

Handle<ScrollRect> KePagingScrollViewController::CachedScrollRect() const { return Get<ScrollRect>(); }

Handle<Layout> KePagingScrollViewController::Grid() const { return CachedScrollRect()->content->Get<Layout>(); }

List<Handle<Node>> KePagingScrollViewController::Pages() const {
  return Grid()->GetNode()->Children().Where([](Handle<Node> page) { return page->IsActive() && !page->IsDoomed(); });
}

float KePagingScrollViewController::PageWidth() const {
  // At least 1, since OnEndDrag divides by it.
  return std::max(Grid()->Settings().cellSize.x + Grid()->Settings().gap.x, 1.0f);
}

// Noted before UpdateView writes a cell size, after which the two cases look the same.
void KePagingScrollViewController::OnCreate() { pagesFillView = Grid()->Settings().cellSize == Vec2{}; }

void KePagingScrollViewController::OnEnable() { StartRoutine(Rotate()); }

void KePagingScrollViewController::OnDisable() {
  StopAllRoutines();
  isDragging = false;
}

void KePagingScrollViewController::Update() {
  if (GetNode()->Size() != currentViewSize) UpdateView(-1);
}

void KePagingScrollViewController::UpdateView(int iPage) {
  currentViewSize = GetNode()->Size();
  LayoutSettings& grid = Grid()->Edit();
  if (pagesFillView) grid.cellSize = currentViewSize;
  const Vec2 spare = (currentViewSize - grid.cellSize) / 2;
  // Centres a page in the view: a view of 300 with cells of 260 gets 20 at either side.
  grid.padding = {std::round(spare.x), std::round(spare.y), std::round(spare.x), std::round(spare.y)};

  const int count = Pages().Count();
  pageControl->SetNumberOfPages(count, count);
  // Without pages this passes -1, which is rejected.
  SetNumberOfPage(std::min(iPage < 0 ? prevPageIndex : iPage, count - 1), true);
}

void KePagingScrollViewController::SetNumberOfPage(int pageIndex, bool bAnimating) {
  if (!Pages().HasIndex(pageIndex)) return;
  prevPageIndex = pageIndex;
  slide.Cancel();
  CachedScrollRect()->StopMovement();
  const Handle<Node> content = CachedScrollRect()->content;
  // With a pitch of 270, page 2 lies at -540.
  const Vec2 destPosition{-PageWidth() * pageIndex, content->AnchoredPosition().y};
  if (bAnimating) {
    content->SetAnchoredPosition(destPosition);
  } else {
    slide = Tweens::Move(content, destPosition, animationDuration).SetEase(animationCurve);
  }
  pageControl->SetCurrentPage(pageIndex);
}

void KePagingScrollViewController::SlideToNearest(int page) {
  // Not std::clamp, whose upper bound would lie below the lower one without pages; here -1 comes
  // out and is rejected.
  SetNumberOfPage(std::min(std::max(page, 0), Pages().Count() - 1), false);
}

void KePagingScrollViewController::OnBeginDrag(const PointerEvent& event) {
  isDragging = true;
  slide.Cancel();
}

void KePagingScrollViewController::OnDrag(const PointerEvent& event) { lastMoveTime = Clock::RealTime(); }

void KePagingScrollViewController::OnEndDrag(const PointerEvent& event) {
  isDragging = false;
  int page = static_cast<int>(std::round(CachedScrollRect()->content->AnchoredPosition().x / -PageWidth()));
  const bool flicks = std::abs(event.delta.x) >= kLeastFlick && Clock::RealTime() - lastMoveTime < kFlickSeconds;
  // If the drag went past half a page, rounding has already turned it, and a flick adds nothing.
  if (page == prevPageIndex && flicks) page += event.delta.x < 0 ? 1 : -1;
  SlideToNearest(page);
}

void KePagingScrollViewController::OnWheel(const PointerEvent& event) {
  SlideToNearest(prevPageIndex + (event.wheel.y < event.wheel.x ? 1 : -1));
}

Routine KePagingScrollViewController::Rotate() {
  for (;;) {
    const List<Handle<Node>> pages = Pages();
    const auto item = pages.HasIndex(prevPageIndex) ? pages[prevPageIndex]->Get<KePagingScrollViewItem>() : nullptr;
    co_await Delay(item ? item->ShowTime : kDefaultShowTime);
    // The index is read again, as the player may have turned the page during the wait. After the
    // last page it jumps to the first instead of sliding back across all of them.
    Pages().HasIndex(prevPageIndex + 1) ? TurnToNextPage() : SetNumberOfPage(0, true);
  }
}

}  // namespace kest
