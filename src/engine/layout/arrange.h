#pragma once

#include <vector>

#include "engine/layout/layout.h"

namespace kest {

// A node as a layout sees it.
struct LayoutBox {
  explicit LayoutBox(Node& node);

  // The size it asks for, margins aside.
  Vec2 Measure(float maxWidth) const;
  float Clamp(int axis, float size) const;

  Node* node;
  LayoutItemSettings item;
  Measurable* content = nullptr;
  // Zero on an axis that is free.
  Vec2 fixed;

  // The outcome, from the top left corner of the parent's padded area, y down.
  Vec2 position;
  Vec2 size;
};

// Places the boxes in an area, and returns the size they need. An axis of the area may be kUnbounded.
Vec2 Arrange(const LayoutSettings& settings, std::vector<LayoutBox>& boxes, Vec2 area);

}  // namespace kest
