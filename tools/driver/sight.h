#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/node.h"

namespace kest {

// A node of which something is drawn or can be hit.
struct Sighting {
  Handle<Node> node;
  // What the masks leave of its rectangle, in world space.
  Rect rect;

  Vec2 ScreenCenter() const;
  // Whether a press at its centre would get to it.
  bool IsReachable() const;
};

// Topmost first.
std::vector<Sighting> VisibleNodes();
std::vector<Sighting> VisibleNodes(std::string_view name);
// Those of any of these names, in one look at the screen; Named picks those of one name from them.
std::vector<Sighting> VisibleNodes(std::span<const std::string_view> names);
std::vector<Sighting> Named(const std::vector<Sighting>& sightings, std::string_view name);
// Brings a node of that name into the view of the scroll rectangle that hides it.
void ScrollTo(std::string_view name);

std::vector<std::string> VisibleTexts();
// The shown texts that neither fit nor say in their template that they may end in an ellipsis, by node and text.
std::vector<std::string> CutTexts();
std::string DescribeVisibleTree();

}  // namespace kest
