#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/base/enum.h"
#include "engine/layout/measurable.h"
#include "engine/render/insets.h"
#include "engine/scene/component.h"

namespace kest {

enum class LayoutKind { Row, Column, Grid, Stack };
KEST_ENUM(LayoutKind, Row, Column, Grid, Stack);

// Start is the left or the top. Stretch centres a child that has a size of its own on that axis.
enum class Align { Start, Center, End, Stretch };
KEST_ENUM(Align, Start, Center, End, Stretch);

enum class Justify { Start, Center, End, Between, Evenly };
KEST_ENUM(Justify, Start, Center, End, Between, Evenly);

enum class FitContent { None, Width, Height, Both };
KEST_ENUM(FitContent, None, Width, Height, Both);

constexpr bool Fits(FitContent fit, int axis) {
  return fit == FitContent::Both || fit == (axis == 0 ? FitContent::Width : FitContent::Height);
}

struct LayoutSettings {
  LayoutKind kind = LayoutKind::Column;
  Insets padding;
  // Between columns, and between rows.
  Vec2 gap;
  // Across a row or column; on both axes in a stack or a grid's cell. Unset, children stretch, but a row centres
  // those that have a height and a column centres pictures.
  std::optional<Align> align;
  // Along a row or column; across the width of a grid.
  Justify justify = Justify::Start;
  // Rows and columns: the last child first.
  bool reverse = false;

  // Grids. With neither count, as many columns as fit. With a count of rows, they fill column by column.
  int columns = 0;
  int rows = 0;
  // When zero, cells share the width (given a count of columns) or are as large as the largest child.
  Vec2 cellSize;
};

class Layout;
class LayoutItem;

// A component with work to do in the frame's Layout phase, when something that it depends on has changed.
class LayoutStep : public Component {
 public:
  void Schedule();

  LayoutStep* AsLayoutStep() final { return this; }
  virtual Layout* AsLayout() { return nullptr; }
  virtual LayoutItem* AsLayoutItem() { return nullptr; }

 protected:
  virtual void Apply() = 0;

  // Tells the node's parent too, even where the node takes no room in it any more.
  void MarkChanged();

  void OnCreate() override;
  void OnEnable() override { MarkChanged(); }
  void OnDisable() override { MarkChanged(); }
  void OnResize() override { Schedule(); }

 private:
  friend void UpdateLayouts();

  bool scheduled_ = false;
};

// Places the active children of its node.
class Layout final : public LayoutStep, public Measurable {
  KEST_COMPONENT;

 public:
  const LayoutSettings& Settings() const { return settings_; }
  LayoutSettings& Edit();

  Vec2 Measure(float maxWidth) override;
  Measurable* AsMeasurable() override { return this; }
  Layout* AsLayout() override { return this; }

 protected:
  void Apply() override;
  void OnChildrenChanged() override;
  void OnChildResized() override { OnChildrenChanged(); }

 private:
  friend void MarkLayoutDirty(Node& node);

  LayoutSettings settings_;
  // What Measure has answered for each width since the last change.
  std::vector<std::pair<float, Vec2>> measured_;
};

struct LayoutItemSettings {
  // A size set on the node itself comes first. With neither, it gets what its content needs.
  float width = 0;
  float height = 0;
  Vec2 minSize;
  Vec2 maxSize{kUnbounded, kUnbounded};
  // Its share of the room that the others leave in a row or column. It also gives room up when there is too little.
  float grow = 0;
  Insets margin;
  // In place of the parent's.
  std::optional<Align> align;
  // Keeps the node out of its parent's layout: its anchors place it.
  bool ignore = false;
  // Sizes a node that no layout places to its content.
  FitContent fit = FitContent::None;
};

// How a node takes part in layout. A node without one behaves as with the defaults.
class LayoutItem final : public LayoutStep {
  KEST_COMPONENT;

 public:
  const LayoutItemSettings& Settings() const { return settings_; }
  LayoutItemSettings& Edit();
  LayoutItem* AsLayoutItem() override { return this; }

 protected:
  void Apply() override;
  void OnParentChanged() override { Schedule(); }

 private:
  LayoutItemSettings settings_;
};

// The size that a layout would give the node if it had room.
Vec2 PreferredSize(Node& node, float maxWidth = kUnbounded);
// Says that what the node needs has changed. The work is done in the frame's Layout phase.
void MarkLayoutDirty(Node& node);
// Does all pending layout now.
void UpdateLayouts();

}  // namespace kest
