/*
 * Turns an element's placement attributes into a node's rectangle. Plan reads them and, unless the
 * node simply follows its parent's layout, PlanFreely works out anchors, offset and size from the
 * named place and the insets. Place keeps the result on the element, so that further nodes built
 * from it need no parsing, and plans anew when parentLaysOut differs from the memo's.
 */
#include "engine/templates/placement.h"

#include <fmt/core.h>

#include <memory>
#include <optional>

#include "engine/layout/layout.h"
#include "engine/scene/field_type.h"
#include "engine/templates/element.h"
#include "engine/templates/memo_slot.h"

namespace kest {
namespace {

struct Spot {
  std::string_view name;
  Vec2 anchor;
  // Whether the node spans its parent on an axis for which it has no size.
  std::array<bool, 2> spans;
};

// Anchors are fractions of the parent, with y growing upward: the top is 1.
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

// The order must match kPlacementAttributes, whose indices serve as settings. The assertion below
// notices a missing or added entry, but not two that are swapped.
enum Setting { kAt, kX, kY, kWidth, kHeight, kInset, kHug, kPivot, kScale, kRotation, kSettings };
constexpr NameTable<kPlacementAttributes.size()> kSettingNames(kPlacementAttributes);
static_assert(kSettingNames.Find("rotation") == kRotation);

// An element's placement attributes, found in one pass over them all.
class Settings {
 public:
  explicit Settings(const Element& element) {
    for (const Attribute& attribute : element.attributes) {
      const int setting = kSettingNames.Find(attribute.name);
      if (setting >= 0 && !found_[setting]) found_[setting] = &attribute;
    }
  }

  bool Has(Setting setting) const { return found_[setting] != nullptr; }
  template <class T>
  T Read(Setting setting, T value = {}) const {
    if (const Attribute* attribute = found_[setting]) ParseField(attribute->value, value);
    return value;
  }

 private:
  std::array<const Attribute*, kSettings> found_{};
};

LayoutItemSettings& ItemSettings(Node& node) {
  // Attached on first need, so a node that neither ignores a layout nor fits its content gets none
  // from here.
  if (!node.Get<LayoutItem>()) node.Attach(std::make_unique<LayoutItem>());
  return node.Get<LayoutItem>()->Edit();
}

}  // namespace

// What Place sets, read from the attributes; what the new node holds is used where an attribute is absent.
struct PlacementMemo {
  bool parentLaysOut = false;
  std::optional<Vec2> scale;
  // Unlike an absent scale, an absent rotation sets the node to 0.
  float rotation = 0;
  // Within a layout, for a node that does not float.
  std::optional<Vec2> pivot;
  Vec2 size;
  // Otherwise.
  std::optional<Placement> placement;
  std::optional<FitContent> fit;
};

// The members are made here, where PlacementMemo is complete, as deleting the memo requires.
template class MemoSlot<PlacementMemo>;

namespace {

void PlanFreely(PlacementMemo& memo, const Settings& settings, Vec2 size) {
  const Spot& spot = SpotNamed(settings.Read<std::string>(kAt, "fill"));
  const auto inset = settings.Read<Insets>(kInset);
  const Vec2 low{inset.left, inset.bottom};
  const Vec2 high{inset.right, inset.top};
  const auto hug = settings.Read<FitContent>(kHug);
  std::array hugs{hug == FitContent::Width || hug == FitContent::Both,
                  hug == FitContent::Height || hug == FitContent::Both};

  Placement placement{spot.anchor,
                      spot.anchor,
                      settings.Read(kPivot, spot.anchor),
                      {settings.Read<float>(kX), settings.Read<float>(kY)},
                      size};
  // At top with height 40 and insets of 10, x spans: anchors 0 to 1, offset 0, size 20 less than
  // the parent's. y is fixed: Lerp(10, -10, 1) puts it 10 below the top edge.
  for (const int axis : {0, 1}) {
    const bool spans = spot.spans[axis] && size[axis] == 0 && !hugs[axis];
    // An axis with neither size nor span fits its content. This has to follow the line above,
    // which goes by what the attribute asked for.
    hugs[axis] = hugs[axis] || (size[axis] == 0 && !spans);
    // A spanning axis goes by the pivot, because its offset is that of the pivot point within the
    // stretched rectangle.
    placement.anchoredPosition[axis] += Lerp(low[axis], -high[axis], (spans ? placement.pivot : spot.anchor)[axis]);
    if (!spans) continue;
    placement.anchorMin[axis] = 0;
    placement.anchorMax[axis] = 1;
    placement.sizeDelta[axis] = -low[axis] - high[axis];
  }
  memo.placement = placement;
  if (hugs[0] || hugs[1]) memo.fit = !hugs[1] ? FitContent::Width : hugs[0] ? FitContent::Both : FitContent::Height;
}

// Reads only what the node's place needs, so that a bad value is refused where it always was.
std::unique_ptr<PlacementMemo> Plan(const Element& element, bool parentLaysOut) {
  const Settings settings(element);
  auto memo = std::make_unique<PlacementMemo>();
  memo->parentLaysOut = parentLaysOut;
  if (settings.Has(kScale)) memo->scale = settings.Read<Vec2>(kScale);
  memo->rotation = settings.Read<float>(kRotation);
  const Vec2 size{settings.Read<float>(kWidth), settings.Read<float>(kHeight)};
  // Presence decides, not the value: an x of 0 also takes a node out of its parent's layout.
  const bool floats = settings.Has(kAt) || settings.Has(kX) || settings.Has(kY) || settings.Has(kInset);
  if (parentLaysOut && !floats) {
    if (settings.Has(kPivot)) memo->pivot = settings.Read<Vec2>(kPivot);
    memo->size = size;
  } else {
    PlanFreely(*memo, settings, size);
  }
  return memo;
}

}  // namespace

void Place(Node& node, const Element& element, bool parentLaysOut) {
  std::unique_ptr<PlacementMemo>& memo = element.placement.memo;
  // A bad value throws here, before the node is changed or a memo is stored.
  if (!memo || memo->parentLaysOut != parentLaysOut) memo = Plan(element, parentLaysOut);
  node.SetScale(memo->scale.value_or(node.Scale()));
  node.SetRotation(memo->rotation);
  if (!memo->placement) {
    node.SetPlacement({.pivot = memo->pivot.value_or(node.Pivot()), .sizeDelta = memo->size});
    return;
  }
  // Otherwise the parent's layout would place the node as one of its own.
  if (parentLaysOut) ItemSettings(node).ignore = true;
  node.SetPlacement(*memo->placement);
  if (memo->fit) ItemSettings(node).fit = *memo->fit;
}

}  // namespace kest
