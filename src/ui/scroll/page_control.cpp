/*
 * Keeps a row of cloned toggles that stands for a window of pageCountInView pages inside
 * totalPageCount. SetNumberOfPages builds or removes dots and returns the window to the start,
 * then SetCurrentPage slides the window just far enough to hold the page and lights its dot. Call
 * them in that order.
 */
#include "ui/scroll/page_control.h"

#include "engine/render/image.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"

namespace kest {
namespace {

constexpr float kEndIndicatorScale = 0.5f;

void ShowMoreMark(Handle<Toggle> indicator, bool shown) {
  const Handle<Node> mark = indicator ? indicator->GetNode()->Find("OFF") : nullptr;
  if (mark) mark->Get<Image>()->SetAlpha(shown ? 1 : 0);
}

}  // namespace

KEST_REGISTER(KePageControl, Component) { KEST_FIELDS(indicatorBase); }

void KePageControl::OnCreate() { SetActiveIfAny(indicatorBase, false); }

Handle<Toggle> KePageControl::NewIndicator(float scale) const {
  const Handle<Node> base = indicatorBase->GetNode();
  const Handle<Node> copy = base->Clone(base->Parent());
  copy->SetScale(base->Scale() * scale);
  copy->SetActive(true);
  copy->Get<Toggle>()->SetIsOn(false);
  return copy->Get<Toggle>();
}

void KePageControl::SetNumberOfPages(int total, int inView) {
  totalPageCount = total;
  pageCountInView = inView;
  startPageIndex = 0;
  const int shown = std::min(total, inView);
  SetActive(shown > 1);

  // With one page or none, no dots remain, and SetCurrentPage then returns at once.
  const int wanted = shown > 1 ? shown : 0;
  while (indicators.Count() < wanted) indicators.push_back(NewIndicator(1));
  while (indicators.Count() > wanted) {
    indicators.back()->GetNode()->DestroyNow();
    indicators.pop_back();
    pageIndex = std::min(pageIndex, indicators.Count() - 1);
  }

  const bool slides = inView < total;
  if (slides) {
    if (!prevIndicator) prevIndicator = NewIndicator(kEndIndicatorScale);
    if (!nextIndicator) nextIndicator = NewIndicator(kEndIndicatorScale);
    // New dots join the same parent, so the small ones go back to the ends.
    prevIndicator->GetNode()->SetAsFirstSibling();
    nextIndicator->GetNode()->SetAsLastSibling();
  }
  SetActiveIfAny(prevIndicator, slides);
  SetActiveIfAny(nextIndicator, slides);
}

void KePageControl::SetCurrentPage(int index) {
  if (indicators.empty()) return;
  if (index >= 0) {
    pageIndex = std::min(index, totalPageCount - 1);
    // With 10 pages, 5 in view and a start of 0, page 7 moves the start to 3 and lights dot 4.
    // Going back to page 5 then leaves the window alone.
    startPageIndex = std::clamp(startPageIndex, pageIndex - pageCountInView + 1, pageIndex);
    indicators[pageIndex - startPageIndex]->SetIsOn(true);
  }
  ShowMoreMark(prevIndicator, startPageIndex > 0);
  ShowMoreMark(nextIndicator, startPageIndex + pageCountInView != totalPageCount);
}

}  // namespace kest
