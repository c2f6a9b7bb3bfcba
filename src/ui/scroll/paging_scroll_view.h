#pragma once

#include "engine/animation/curve.h"
#include "engine/animation/tween.h"
#include "engine/input/pointer.h"
#include "ui/window/view_controller.h"

namespace kest {

class KePageControl;
class Layout;
class ScrollRect;

class KePagingScrollViewItem : public Component {
 public:
  // The seconds for which the rotation stays on this page.
  int ShowTime = 3;
};

// Turns the horizontal scroll rectangle on its node, whose content is a grid of one row, into a banner: it snaps to
// pages, and turns them by itself while it is enabled. A grid without a cell size gets pages as large as the view.
class KePagingScrollViewController : public KeViewController, public DragHandler, public WheelHandler {
  KEST_COMPONENT;

 public:
  // After pages came or went. A negative page keeps the present one.
  void UpdateView(int iPage);
  // Mind the flag: true jumps, false slides.
  void SetNumberOfPage(int pageIndex, bool bAnimating);
  void TurnToNextPage() { SetNumberOfPage(prevPageIndex + 1, false); }
  void TurnToPrevPage() { SetNumberOfPage(prevPageIndex - 1, false); }

  int CurrentPage() const { return prevPageIndex; }
  bool IsDragging() const { return isDragging; }
  Handle<ScrollRect> CachedScrollRect() const;

  bool WantsDrag(Vec2 direction) const override { return std::abs(direction.x) > std::abs(direction.y); }
  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;
  void OnWheel(const PointerEvent& event) override;

 protected:
  void OnCreate() override;
  void Start() override { UpdateView(0); }
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Handle<Layout> Grid() const;
  List<Handle<Node>> Pages() const;
  float PageWidth() const;
  void SlideToNearest(int page);
  Routine Rotate();

  float animationDuration = 0.3f;
  Curve animationCurve = Ease::OutCubic;
  Handle<KePageControl> pageControl;

  Tween slide;
  Vec2 currentViewSize;
  int prevPageIndex = 0;
  double lastMoveTime = 0;
  bool pagesFillView = false;
  bool isDragging = false;
};

}  // namespace kest
