#pragma once

#include "engine/templates/event.h"
#include "engine/widgets/scroller.h"

namespace kest {

// Moves a content node behind a viewport. Code may also move, resize or scale the content itself.
class ScrollRect : public Scroller {
 public:
  Handle<Node> Viewport() const { return viewport ? viewport : GetNode(); }

  // (0, 0) shows the content's bottom left corner and (1, 1) its top right. Both do any pending layout first.
  Vec2 NormalizedPosition();
  void SetNormalizedPosition(Vec2 position);
  void SetHorizontalNormalizedPosition(float x) { SetNormalized(0, x); }
  void SetVerticalNormalizedPosition(float y) { SetNormalized(1, y); }
  // By the shortest way, at once.
  void ScrollIntoView(Handle<Node> node);

  Handle<Node> content;
  // The node itself when empty.
  Handle<Node> viewport;
  // With the normalised position, in each frame in which the content has moved.
  Event<Vec2> onValueChanged;

 protected:
  void MoveContent(Vec2 delta) override;
  Vec2 Overshoot() override;
  void LateUpdate() override;
  Rect BoundsInView(const Node& node) const;

 private:
  Rect ContentBounds() const;
  void SetNormalized(int axis, float value);

  Vec2 reportedPosition_;
};

}  // namespace kest
