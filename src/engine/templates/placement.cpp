#include "engine/templates/placement.h"

#include <fmt/core.h>

#include "engine/layout/layout.h"
#include "engine/scene/field_type.h"
#include "engine/templates/element.h"

namespace kest {
namespace {

struct Spot {
  std::string_view name;
  Vec2 anchor;
  // Whether the node spans its parent on an axis for which it has no size.
  std::array<bool, 2> spans;
};

constexpr Spot kSpots[] = {
    {"fill", {0.5f, 0.5f}, {true, true}},
    {"center", {0.5f, 0.5f}},
    {"top", {0.5f, 1}, {true, false}},
    {"bottom", {0.5f, 0}, {true, false}},
    {"left", {0, 0.5f}, {false, true}},
    {"right", {1, 0.5f}, {false, true}},
    {"top-left", {0, 1}},
    {"top-right", {1, 1}},
    {"bottom-left", {0, 0}},
    {"bottom-right", {1, 0}},
};

const Spot& SpotNamed(std::string_view name) {
  const Spot* spot = std::ranges::find(kSpots, name, &Spot::name);
  if (spot == std::end(kSpots)) throw std::invalid_argument(fmt::format("\"{}\" is not a place", name));
  return *spot;
}

template <class T>
T Read(const Element& element, std::string_view name, T value = {}) {
  if (const Attribute* attribute = element.Find(name)) ParseField(attribute->value, value);
  return value;
}

LayoutItemSettings& ItemSettings(Node& node) {
  if (!node.Get<LayoutItem>()) node.Attach(std::make_unique<LayoutItem>());
  return node.Get<LayoutItem>()->Edit();
}

void PlaceFreely(Node& node, const Element& element, Vec2 size) {
  const Spot& spot = SpotNamed(Read<std::string>(element, "at", "fill"));
  const auto inset = Read<Insets>(element, "inset");
  const Vec2 low{inset.left, inset.bottom};
  const Vec2 high{inset.right, inset.top};
  const auto hug = Read<FitContent>(element, "hug");
  std::array hugs{hug == FitContent::Width || hug == FitContent::Both,
                  hug == FitContent::Height || hug == FitContent::Both};

  Placement placement{spot.anchor,
                      spot.anchor,
                      Read(element, "pivot", spot.anchor),
                      {Read<float>(element, "x"), Read<float>(element, "y")},
                      size};
  for (const int axis : {0, 1}) {
    const bool spans = spot.spans[axis] && size[axis] == 0 && !hugs[axis];
    hugs[axis] = hugs[axis] || (size[axis] == 0 && !spans);
    placement.anchoredPosition[axis] += Lerp(low[axis], -high[axis], (spans ? placement.pivot : spot.anchor)[axis]);
    if (!spans) continue;
    placement.anchorMin[axis] = 0;
    placement.anchorMax[axis] = 1;
    placement.sizeDelta[axis] = -low[axis] - high[axis];
  }
  node.SetPlacement(placement);
  if (hugs[0] || hugs[1]) {
    ItemSettings(node).fit = !hugs[1] ? FitContent::Width : hugs[0] ? FitContent::Both : FitContent::Height;
  }
}

}  // namespace

bool IsPlacementAttribute(std::string_view name) {
  constexpr std::string_view kNames[] = {"at",    "x",   "y",     "width", "height",
                                         "inset", "hug", "pivot", "scale", "rotation"};
  return std::ranges::count(kNames, name) > 0;
}

void Place(Node& node, const Element& element, bool parentLaysOut) {
  node.SetScale(Read(element, "scale", node.Scale()));
  node.SetRotation(Read<float>(element, "rotation"));
  const Vec2 size{Read<float>(element, "width"), Read<float>(element, "height")};
  const bool floats = element.Find("at") || element.Find("x") || element.Find("y") || element.Find("inset");
  if (parentLaysOut && !floats) {
    node.SetPlacement({.pivot = Read(element, "pivot", node.Pivot()), .sizeDelta = size});
    return;
  }
  if (parentLaysOut) ItemSettings(node).ignore = true;
  PlaceFreely(node, element, size);
}

}  // namespace kest
