/*
 * Sizes and positions a set of boxes as a row, a column or a grid, and returns the size they need,
 * which may differ from the area given. A LayoutBox first gathers from its node what is fixed,
 * what measures its content and how it wants to be placed. Arrange then settles the x axis
 * completely before it measures heights and settles the y axis. Each step reads the sizes that the
 * one before left in the boxes, so their order matters. Throughout, a fixed size of 0 means that
 * the axis is free.
 */
#include "engine/layout/arrange.h"

#include "engine/base/cast.h"
#include "engine/scene/engine_walk.h"

namespace kest {
namespace {

constexpr int kAxisX = 0;
constexpr int kAxisY = 1;
constexpr float kTolerance = 0.01f;

float MarginOf(const LayoutBox& box, int axis) { return box.item.margin.Total()[axis]; }
float MarginBefore(const LayoutBox& box, int axis) {
  return axis == kAxisX ? box.item.margin.left : box.item.margin.top;
}
float OuterSize(const LayoutBox& box, int axis) { return box.size[axis] + MarginOf(box, axis); }
// The test also keeps the unsigned count - 1 from wrapping when there are no boxes.
float GapsBetween(std::size_t count, float gap) { return count > 1 ? gap * (count - 1) : 0; }

float Largest(const std::vector<LayoutBox>& boxes, int axis) {
  float largest = 0;
  for (const LayoutBox& box : boxes) largest = std::max(largest, OuterSize(box, axis));
  return largest;
}

void MeasureWidths(std::vector<LayoutBox>& boxes, float room) {
  for (LayoutBox& box : boxes) box.size.x = box.Measure(std::max(room - MarginOf(box, kAxisX), 0.0f)).x;
}

void MeasureHeights(std::vector<LayoutBox>& boxes) {
  // Needs the final widths, after any growing, narrowing or stretching; a height measured earlier
  // would belong to another line wrapping.
  for (LayoutBox& box : boxes) box.size.y = box.Measure(box.size.x).y;
}

// The box's own choice comes first, then the layout's, then a default: boxes with a height are
// centred in a row, and content with an aspect ratio is centred in a column rather than distorted
// by stretching.
Align AlignOf(const LayoutSettings& settings, const LayoutBox& box, int axis) {
  if (const std::optional<Align> chosen = box.item.align ? box.item.align : settings.align) return *chosen;
  if (settings.kind == LayoutKind::Row && box.size[axis] > 0) return Align::Center;
  if (settings.kind == LayoutKind::Column && box.content && box.content->AspectRatio() > 0) return Align::Center;
  return Align::Stretch;
}

// Aligns a measured box within `room`, which begins at `start`.
void PlaceWithin(const LayoutSettings& settings, LayoutBox& box, int axis, float start, float room) {
  const Align align = AlignOf(settings, box, axis);
  // A fixed or limited box may not fill the room. Stretch then falls through to the share of one
  // half below, so the box is centred.
  if (align == Align::Stretch && box.fixed[axis] == 0) box.size[axis] = box.Clamp(axis, room - MarginOf(box, axis));
  const float share = align == Align::Start ? 0 : align == Align::End ? 1 : 0.5f;
  // With 100 of room and an outer size of 40, the offset is 0 for Start, 30 for Center and 60 for
  // End.
  box.position[axis] = start + MarginBefore(box, axis) + (room - OuterSize(box, axis)) * share;
}

// Aligns all boxes in the same room, and returns how much the largest needs.
float PlaceAcross(const LayoutSettings& settings, std::vector<LayoutBox>& boxes, int axis, float room) {
  // Taken before the boxes are stretched, so the result tells what they need and not what they
  // were given.
  const float needed = Largest(boxes, axis);
  for (LayoutBox& box : boxes) PlaceWithin(settings, box, axis, 0, room == kUnbounded ? needed : room);
  return needed;
}

struct Spread {
  float before = 0;
  float between = 0;
};

Spread SpreadOf(Justify justify, float spare, std::size_t count) {
  if (justify == Justify::Center) return {spare / 2};
  if (justify == Justify::End) return {spare};
  // Center and End have returned by now, so they apply a negative spare too and let an overflow
  // stick out at the front. The others start at 0 and overflow at the end.
  if (spare <= 0) return {};
  if (justify == Justify::Between && count > 1) return {0, spare / (count - 1)};
  // A spare of 90 around two boxes gives 30 before, between and after them.
  if (justify == Justify::Evenly) return {spare / (count + 1), spare / (count + 1)};
  return {};
}

float Occupied(const std::vector<LayoutBox>& boxes, int axis, float gap) {
  float total = GapsBetween(boxes.size(), gap);
  for (const LayoutBox& box : boxes) total += OuterSize(box, axis);
  return total;
}

// Takes the excess from the widest boxes that are free to give it, so that a long text yields before an icon does.
void Narrow(std::vector<LayoutBox>& boxes, float excess) {
  std::vector<LayoutBox*> yielding;
  // Ends up as the total width the yielding boxes may keep: their present widths less the excess.
  float room = -excess;
  for (LayoutBox& box : boxes) {
    if (box.fixed.x > 0 || box.item.grow > 0) continue;
    yielding.push_back(&box);
    room += box.size.x;
  }
  std::ranges::sort(yielding, {}, [](const LayoutBox* box) { return box->size.x; });
  // Going from narrow to wide, each box keeps its width if that is within an equal part of what is
  // left. Widths of 20, 50 and 130 with an excess of 60 leave 140: the first two stay, and the
  // last gets 70. Minimum widths still hold, so the row may remain too long.
  for (std::size_t i = 0; i < yielding.size(); ++i) {
    LayoutBox& box = *yielding[i];
    box.size.x = box.Clamp(kAxisX, std::min(box.size.x, room / (yielding.size() - i)));
    room -= box.size.x;
  }
}

// Shares the room out by weight. A box whose limits refuse its share keeps to them, and the others share again.
void Grow(std::vector<LayoutBox*> growing, int axis, float room) {
  while (!growing.empty()) {
    float weights = 0;
    for (const LayoutBox* box : growing) weights += box->item.grow;
    // The search also sets the sizes as it goes. It stops at the first box that cannot take its
    // share, which is then removed with its size, so the loop ends after at most one round per
    // box. With 300 for three equal weights and one box limited to 50, that box gets 50 and the
    // others 125 each.
    const auto limited = std::ranges::find_if(growing, [&](LayoutBox* box) {
      const float share = room * box->item.grow / weights;
      box->size[axis] = box->Clamp(axis, std::max(share, box->fixed[axis]));
      return box->size[axis] != share;
    });
    if (limited == growing.end()) return;
    room -= (*limited)->size[axis];
    growing.erase(limited);
  }
}

// Lines up measured boxes, and returns the length at which each would have the size it asks for.
float PlaceAlong(const LayoutSettings& settings, std::vector<LayoutBox>& boxes, int axis, float room) {
  const float gap = settings.gap[axis];
  std::vector<LayoutBox*> growing;
  float weights = 0;
  float perWeight = 0;
  for (LayoutBox& box : boxes) {
    if (box.item.grow <= 0) continue;
    growing.push_back(&box);
    weights += box.item.grow;
    // Growing boxes are set to 0 so that Occupied counts just their margins. Two that want 100
    // with weights 1 and 2 need 100 per weight, hence 300 together, for neither to fall short.
    perWeight = std::max(perWeight, std::exchange(box.size[axis], 0) / box.item.grow);
  }
  const float rigid = Occupied(boxes, axis, gap);
  const float needed = rigid + perWeight * weights;
  // Without a bound the line is as long as it needs to be, and the growing boxes get perWeight
  // times their weight.
  if (room == kUnbounded) room = needed;

  Grow(std::move(growing), axis, room - rigid);
  const float excess = Occupied(boxes, axis, gap) - room;
  // Only widths yield, since text can wrap into more lines; a column that is too tall overflows.
  // The tolerance keeps rounding errors from narrowing anything.
  if (axis == kAxisX && excess > kTolerance) Narrow(boxes, excess);

  // Summed again because Grow and Narrow have changed the sizes.
  const Spread spread = SpreadOf(settings.justify, room - Occupied(boxes, axis, gap), boxes.size());
  float position = spread.before;
  for (LayoutBox& box : boxes) {
    box.position[axis] = position + MarginBefore(box, axis);
    position += OuterSize(box, axis) + gap + spread.between;
  }
  return needed;
}

Vec2 ArrangeGrid(const LayoutSettings& settings, std::vector<LayoutBox>& boxes, Vec2 area) {
  const int count = static_cast<int>(boxes.size());
  const Vec2 gap = settings.gap;
  const bool bounded = area.x != kUnbounded;
  // Boxes fill column after column only when rows are given and columns are not.
  const bool byColumn = settings.columns <= 0 && settings.rows > 0;

  Vec2 cell = settings.cellSize;
  const bool shares = cell.x <= 0 && settings.columns > 0 && bounded;
  // An area of 320 with three columns and gaps of 10 gives cells of 100.
  if (shares) cell.x = std::max(area.x - GapsBetween(settings.columns, gap.x), 0.0f) / settings.columns;
  MeasureWidths(boxes, cell.x > 0 ? cell.x : area.x);
  // Must be read before PlaceWithin stretches the boxes to their cells, or the needed width would
  // merely repeat the cell's.
  const float neededWidth = settings.cellSize.x > 0 ? settings.cellSize.x : Largest(boxes, kAxisX);
  if (cell.x <= 0) cell.x = neededWidth;

  // Rounds up: seven boxes in three rows take three columns.
  int columns = byColumn ? (count + settings.rows - 1) / settings.rows : settings.columns;
  if (columns <= 0) {
    // One gap is added to the area because the last column has none after it: 320 fits three cells
    // of 100 with gaps of 10, as 330 / 110. The tolerance saves a column that rounding would lose,
    // and the lower limits prevent a division by zero and a grid without columns.
    columns = bounded ? std::max<int>((area.x + gap.x + kTolerance) / std::max(cell.x + gap.x, 1.0f), 1) : count;
  }
  const int rows = byColumn ? std::min(settings.rows, count) : (count + columns - 1) / columns;
  const int usedColumns =
      settings.columns > 0 && settings.justify != Justify::Center ? columns : std::min(columns, count);

  // Cells that are spread out keep their columns however few they are; centred ones close up.
  const int slots = settings.justify == Justify::Between || settings.justify == Justify::Evenly ? columns : usedColumns;
  const float spare = bounded ? area.x - slots * cell.x - GapsBetween(slots, gap.x) : 0;
  const Spread spread = SpreadOf(settings.justify, spare, slots);
  for (int i = 0; i < count; ++i) {
    // With three to a line, box 5 lands in column 2 of row 1 when filling by rows, and in column 1
    // of row 2 when filling by columns.
    const int column = byColumn ? i / rows : i % columns;
    PlaceWithin(settings, boxes[i], kAxisX, spread.before + column * (cell.x + gap.x + spread.between), cell.x);
  }
  MeasureHeights(boxes);
  // All rows share one height, that of the tallest box, unless the settings give one.
  if (cell.y <= 0) cell.y = Largest(boxes, kAxisY);
  for (int i = 0; i < count; ++i) {
    PlaceWithin(settings, boxes[i], kAxisY, (byColumn ? i % rows : i / columns) * (cell.y + gap.y), cell.y);
  }
  const int neededColumns = shares ? columns : usedColumns;
  return {neededColumns * neededWidth + GapsBetween(neededColumns, gap.x), rows * cell.y + GapsBetween(rows, gap.y)};
}

}  // namespace

// The box keeps plain pointers to the node and one of its components, so it must not outlive them.
// An enabled Layout becomes the content whatever came before it; otherwise the first Measurable
// does.
LayoutBox::LayoutBox(Node& node) : node(&node) {
  for (const auto& component : node.RawComponents(EngineWalk())) {
    // Most components take no part in layout, and one cast tells so.
    if (!CachedCast<const LayoutStep>(component.get())) {
      if (!content) content = CachedCast<Measurable>(component.get());
    } else if (auto* layout = CachedCast<Layout>(component.get())) {
      if (layout->IsEnabled()) content = layout;
    } else if (const auto* own = CachedCast<const LayoutItem>(component.get())) {
      if (own->IsEnabled()) item = own->Settings();
    } else if (!content) {
      content = CachedCast<Measurable>(component.get());
    }
  }
  const Vec2 own = node.OwnSize();
  // The node's own size goes before the item's. An axis that fits its content ignores both.
  if (!Fits(item.fit, kAxisX)) fixed.x = std::max(own.x > 0 ? own.x : item.width, 0.0f);
  if (!Fits(item.fit, kAxisY)) fixed.y = std::max(own.y > 0 ? own.y : item.height, 0.0f);
}

float LayoutBox::Clamp(int axis, float size) const {
  // The minimum is applied last and so wins over a smaller maximum: 40 between a minimum of 50 and
  // a maximum of 30 gives 50.
  return std::max({std::min(size, item.maxSize[axis]), item.minSize[axis], 0.0f});
}

Vec2 LayoutBox::Measure(float maxWidth) const {
  Vec2 wanted = fixed;
  if (content && (fixed.x == 0 || fixed.y == 0)) {
    const float ratio = content->AspectRatio();
    // Exactly one side is fixed here, and the other follows from the ratio: a width of 200 at
    // ratio 2 gives a height of 100.
    if (ratio > 0 && fixed != Vec2{}) {
      wanted = fixed.x > 0 ? Vec2{fixed.x, fixed.x / ratio} : Vec2{fixed.y * ratio, fixed.y};
    } else {
      // A growing box may end up wider than its fixed width, so its content is measured for the
      // width on offer instead.
      const Vec2 needed = content->Measure(Clamp(kAxisX, fixed.x > 0 && item.grow <= 0 ? fixed.x : maxWidth));
      wanted = {fixed.x > 0 ? fixed.x : needed.x, fixed.y > 0 ? fixed.y : needed.y};
    }
  }
  return {Clamp(kAxisX, wanted.x), Clamp(kAxisY, wanted.y)};
}

Vec2 Arrange(const LayoutSettings& settings, std::vector<LayoutBox>& boxes, Vec2 area) {
  // The grid divides by row and column counts that would be 0 without boxes.
  if (boxes.empty()) return {};
  if (settings.kind == LayoutKind::Grid) return ArrangeGrid(settings, boxes, area);
  // This reorders the caller's vector itself, so its indices no longer match the order passed in.
  // Grids have returned before it.
  if (settings.reverse) std::ranges::reverse(boxes);

  // Widths are settled first, since the height of a text follows from its width.
  MeasureWidths(boxes, area.x);
  const float width = (settings.kind == LayoutKind::Row ? PlaceAlong : PlaceAcross)(settings, boxes, kAxisX, area.x);
  MeasureHeights(boxes);
  const float height =
      (settings.kind == LayoutKind::Column ? PlaceAlong : PlaceAcross)(settings, boxes, kAxisY, area.y);
  return {width, height};
}

}  // namespace kest
