/*
 * Shows a long list through the few lines that cover the view. lines_ holds consecutive lines with
 * their distance from the view's start; Shift moves them, Fill drops those that have left and
 * makes new ones at both ends, and PlaceAlong turns the distances into node positions. MakeLine
 * asks the provider for items, which NewItem takes from a kind's free nodes or creates, and
 * Release hands them back. The provider is outside code that may change the list while it runs, so
 * its results are checked after each call. Snapping and pinning to the end work on the same lines.
 */
#include "engine/widgets/list_view.h"

#include <fmt/core.h>

#include "engine/async/clock.h"
#include "engine/layout/layout.h"
#include "engine/resources/resources.h"
#include "engine/scene/bindings.h"
#include "engine/templates/template.h"

namespace kest {
namespace {

constexpr std::string_view kContentName = "Items";
// For an item that has no length of its own, lest one screen hold thousands.
constexpr float kFallbackLength = 100;
constexpr float kEndTolerance = 1;
// Above this speed a fling runs on by itself; below it the nearest or the chosen line is drawn to
// the centre.
constexpr float kSnapBelowSpeed = 400;
constexpr float kSnapRate = 12;
constexpr float kSnapTolerance = 0.25f;

}  // namespace

KEST_REGISTER(ListView, Scroller) {
  KEST_OPTIONAL_FIELDS(gap, padding, snap, onSnapChanged);
  KEST_FIELD_AS("item", itemPaths_);
}

KEST_REGISTER(GridView, ListView) { KEST_FIELD_AS("columns", columns_); }

void ListView::OnCreate() {
  if (content_) return;
  vertical = !horizontal;
  for (const std::string& path : itemPaths_) kinds_.push_back({std::string(Resources::NameOf(path)), path});
  for (const Handle<Node> child : GetNode()->Children()) {
    child->SetActive(false);
    // A copy of a list comes with the original's items.
    if (child->Name() == kContentName) {
      child->Destroy();
    } else {
      kinds_.push_back({.name = child->Name(), .prototype = child});
    }
  }
  // Made after the loop, or it would be taken for a kind itself.
  content_ = Node::Create(std::string(kContentName), GetNode());
  content_->Stretch();
}

void ListView::Init(int count, ItemProvider provider) {
  // A script above the list is created first, and may get here before the list's own turn.
  OnCreate();
  Clear();
  provider_ = std::move(provider);
  count_ = count;
  MoveTo(0);
}

void ListView::Clear() {
  ReleaseAll();
  StopMovement();
  provider_ = nullptr;
  count_ = snapIndex_ = 0;
}

void ListView::ShowSamples(int count) {
  samples_ = true;
  // The kinds take turns: with 3 of them, index 4 shows the second. NewItem reads samples_, so it
  // is set before.
  if (!kinds_.empty()) Init(count, [this](int index) { return NewItem(kinds_[index % kinds_.size()].name); });
}

Handle<Node> ListView::NewItem(std::string_view name) {
  const auto kind = name.empty() ? kinds_.begin() : std::ranges::find(kinds_, name, &Kind::name);
  if (kind == kinds_.end()) throw std::invalid_argument(fmt::format("{} has no item \"{}\"", Name(), name));
  Handle<Node> item;
  // Pops the node that it takes, and passes over handles that have become null.
  for (; !item && !kind->free.empty(); kind->free.pop_back()) item = kind->free.back();
  if (!item) {
    const Instance instance = samples_ ? Instance::AsAuthored : Instance::Live;
    item = kind->prototype ? kind->prototype->Clone(content_) : Instantiate(kind->path, content_, instance);
    made_.emplace_back(item, kind - kinds_.begin());
  }
  item->SetActive(true);
  lent_.push_back(item);
  return item;
}

void ListView::Release(std::span<const Handle<Node>> items) {
  // Last first, so that filling them again gives each index the node that it had.
  for (std::size_t i = items.size(); i-- > 0;) {
    const auto made = std::ranges::find_if(made_, [&](const auto& each) { return each.first == items[i]; });
    if (!items[i] || made == made_.end()) continue;
    kinds_[made->second].free.push_back(items[i]);
    items[i]->SetActive(false);
  }
}

void ListView::ReleaseAll() {
  // lines_ is emptied before any item is hidden, so whatever runs on hiding sees no half-released
  // list.
  for (std::deque<Line> lines = std::exchange(lines_, {}); !lines.empty(); lines.pop_back())
    Release(lines.back().items);
}

float ListView::ViewLength() const { return GetNode()->Size()[Axis()]; }
float ListView::Breadth() const { return (GetNode()->Size() - padding.Total())[1 - Axis()]; }
float ListView::LeadingPadding() const { return horizontal ? padding.left : padding.top; }
float ListView::TrailingPadding() const { return horizontal ? padding.right : padding.bottom; }
Vec2 ListView::Forwards(float distance) const { return horizontal ? Vec2{distance, 0} : Vec2{0, -distance}; }
int ListView::LineOf(int index) const { return (index < 0 ? index - lanes_ + 1 : index) / lanes_; }
int ListView::LastLine() const { return LineOf(count_ - 1); }
bool ListView::HasLine(int number) const { return count_ < 0 || (number >= 0 && number <= LastLine()); }

Vec2 ListView::MeasureFirstKind() {
  const Handle<Node> item = NewItem();
  const Vec2 size = PreferredSize(*item);
  Release(std::exchange(lent_, {}));
  return size;
}

int GridView::Lanes() {
  if (columns_ > 0) return columns_;
  const float cell = MeasureFirstKind()[horizontal ? 1 : 0];
  // n cells take n * cell + (n - 1) * gap, hence the added gap: for 400 across, cells of 100 and a
  // gap of 12, 412 / 112 gives 3. At least 1, since LineOf divides by it.
  return std::max<int>((Breadth() + gap) / std::max(cell + gap, 1.0f), 1);
}

// Sizes the item, centres it in its lane and gives its length.
float ListView::PlaceAcross(Node& item, int lane) {
  const int across = 1 - Axis();
  const float room = std::max((Breadth() - gap * (lanes_ - 1)) / lanes_, 0.0f);
  const float own = item.OwnSize()[across];
  Vec2 size = PreferredSize(item, horizontal ? kUnbounded : room);
  size[across] = own > 0 ? own : room;
  if (size[Axis()] < 1) size[Axis()] = kFallbackLength;

  // With 324 across, 3 lanes and a gap of 12, room is 100; an item 80 wide in lane 1 begins 112 +
  // 10 = 122 after the padding.
  const float before = (horizontal ? padding.top : padding.left) + lane * (room + gap) + (room - size[across]) / 2;
  const Vec2 pivot = item.Pivot();
  const Vec2 position{before + size.x * pivot.x, -before - size.y * (1 - pivot.y)};
  // Only the position across the list stands; PlaceAlong sets the other one.
  item.Arrange({{0, 1}, {0, 1}, pivot, position, size});
  return size[Axis()];
}

std::optional<ListView::Line> ListView::MakeLine(int number) {
  if (!HasLine(number) || !provider_) return std::nullopt;
  Line line{number};
  // A copy, because the provider may call Init or Clear and so replace provider_ while it runs.
  const ItemProvider provider = provider_;
  for (int lane = 0; lane < lanes_ && (count_ < 0 || number * lanes_ + lane < count_); ++lane) {
    Handle<Node> item;
    RunGuarded("a list's item provider", [&] { item = provider(number * lanes_ + lane); });
    // Nodes that the provider took but did not return go back to the free ones.
    std::erase(lent_, item);
    Release(std::exchange(lent_, {}));
    // A null item ends the line with what it has. The provider may also have destroyed the list.
    if (!item || !IsAlive()) break;
    line.length = std::max(line.length, PlaceAcross(*item, lane));
    line.items.push_back(item);
  }
  return line.items.empty() ? std::nullopt : std::optional(std::move(line));
}

void ListView::DropLinesOutOfView() {
  // One line is kept even out of view, since new lines are placed from it.
  while (lines_.size() > 1 && lines_.front().End() + gap < 0) {
    const Line line = std::move(lines_.front());
    lines_.pop_front();
    Release(line.items);
  }
  while (lines_.size() > 1 && lines_.back().start - gap > ViewLength()) {
    const Line line = std::move(lines_.back());
    lines_.pop_back();
    Release(line.items);
  }
}

void ListView::Fill() {
  DropLinesOutOfView();
  while (!lines_.empty() && lines_.back().End() + gap < ViewLength()) {
    std::optional<Line> line = MakeLine(lines_.back().number + 1);
    // The provider may have cleared the list, which leaves no line to join to.
    if (!line || lines_.empty()) break;
    line->start = lines_.back().End() + gap;
    lines_.push_back(std::move(*line));
    // The next line can reuse the nodes that just went out, so a long shift does not hold every
    // line that it passes.
    DropLinesOutOfView();
  }
  while (!lines_.empty() && lines_.front().start - gap > 0) {
    std::optional<Line> line = MakeLine(lines_.front().number - 1);
    if (!line || lines_.empty()) break;
    line->start = lines_.front().start - gap - line->length;
    lines_.push_front(std::move(*line));
    DropLinesOutOfView();
  }
  PlaceAlong();
}

void ListView::PlaceAlong() {
  for (const Line& line : lines_) {
    for (const Handle<Node> item : line.items) {
      if (!item) continue;
      Placement placement = item->GetPlacement();
      const float toPivot = item->Size()[Axis()] * (horizontal ? placement.pivot.x : 1 - placement.pivot.y);
      // A position is that of the pivot: in a vertical list, start 100, height 50 and pivot.y 0.5
      // give -(100 + 25) = -125.
      placement.anchoredPosition[Axis()] = Forwards(line.start + toPivot)[Axis()];
      item->Arrange(placement);
    }
  }
}

void ListView::Shift(float distance) {
  for (Line& line : lines_) line.start += distance;
  Fill();
}

void ListView::MoveContent(Vec2 delta) { Shift(horizontal ? delta.x : -delta.y); }
Vec2 ListView::Overshoot() { return Forwards(EdgeDistance()); }

// How far the items must shift forwards to rest within the ends; negative means backwards. In a
// view of 400 without padding, lines from -200 to 300 give min(100, 200) = 100. Lines from 0 to
// 300 give min(100, 0) = 0, so a short list stays at its start.
float ListView::EdgeDistance() const {
  if (lines_.empty()) return 0;
  const Line& first = lines_.front();
  const Line& last = lines_.back();
  const bool atStart = !HasLine(first.number - 1) || first.start - gap > 0;
  const bool atEnd = !HasLine(last.number + 1) || last.End() + gap < ViewLength();
  const float toStart = snap ? -SnapDistance(first) : LeadingPadding() - first.start;
  const float toEnd = snap ? -SnapDistance(last) : ViewLength() - TrailingPadding() - last.End();
  return std::min(atEnd ? std::max(toEnd, 0.0f) : 0, atStart ? toStart : kUnbounded);
}

void ListView::RebuildFrom(int index, float start) {
  ReleaseAll();
  UpdateLayouts();
  resized_ = false;
  if (!provider_ || count_ == 0) return;
  // Before LineOf, which divides by it. Callers pass an index and not a line, as the number of
  // lanes may change here.
  lanes_ = Lanes();
  std::optional<Line> line = MakeLine(LineOf(count_ < 0 ? index : std::clamp(index, 0, count_ - 1)));
  if (!line) return;
  // A pinned list places its last line first, and Fill grows backwards from it; `start` is then
  // not used.
  line->start = pinnedToEnd_ ? ViewLength() - TrailingPadding() - line->length : start;
  lines_.push_back(std::move(*line));
  Fill();
  if (!IsDragging()) Scroll({}, true);
}

void ListView::SetCount(int count) {
  count_ = count;
  RefreshItems();
}

void ListView::RefreshItems() {
  pinnedToEnd_ = false;
  if (lines_.empty()) return RebuildFrom(0, LeadingPadding());
  RebuildFrom(lines_.front().number * lanes_, lines_.front().start);
}

void ListView::MoveTo(int index, float offset) {
  StopMovement();
  snapTarget_.reset();
  pinnedToEnd_ = false;
  RebuildFrom(index, LeadingPadding() + offset);
}

void ListView::MoveToEnd() {
  StopMovement();
  // Outlasts this call: after a resize LateUpdate comes back here, until a drag, the wheel, MoveTo
  // or RefreshItems ends it.
  pinnedToEnd_ = true;
  RebuildFrom(count_ - 1, 0);
}

bool ListView::IsAtEnd() {
  if (lines_.empty()) return true;
  return !HasLine(lines_.back().number + 1) && lines_.back().End() <= ViewLength() - TrailingPadding() + kEndTolerance;
}

List<ListView::Item> ListView::ShownItems() const {
  List<Item> shown;
  for (const Line& line : lines_) {
    int index = line.number * lanes_;
    for (const Handle<Node> item : line.items) shown.push_back({index++, item});
  }
  return shown;
}

Handle<Node> ListView::ShownItem(int index) const {
  return ShownItems().Find([&](const Item& item) { return item.index == index; }).node;
}

float ListView::SnapDistance(const Line& line) const { return line.start + (line.length - ViewLength()) / 2; }

float ListView::DistanceToSnap(Handle<Node> item) const {
  const auto line =
      std::ranges::find_if(lines_, [&](const Line& each) { return std::ranges::count(each.items, item); });
  return line == lines_.end() ? 0 : SnapDistance(*line);
}

void ListView::SnapTo(int index) {
  StopMovement();
  // Only sets the goal, as a line; UpdateSnap moves there over the following frames.
  snapTarget_ = LineOf(count_ > 0 ? std::clamp(index, 0, count_ - 1) : index);
}

void ListView::UpdateSnap() {
  // Needs at least one line, which LateUpdate checks. The index is taken at once, because Shift
  // may drop the line that `nearest` refers to.
  const Line& nearest = *std::ranges::min_element(lines_, {}, [&](const Line& l) { return std::abs(SnapDistance(l)); });
  const int index = nearest.number * lanes_;
  if (!IsDragging() && velocity.Length() < kSnapBelowSpeed) {
    StopMovement();
    const int linesAway = snapTarget_.value_or(nearest.number) - nearest.number;
    // Lines on the way may not be made yet, so they count as long as the nearest: 3 lines away at
    // length 100 and gap 12 adds 336. The estimate is renewed at each call.
    const float distance = SnapDistance(nearest) + linesAway * (nearest.length + gap);
    const bool arrives = std::abs(distance) < kSnapTolerance;
    if (arrives) snapTarget_.reset();
    // The share covered follows the time passed, not the number of frames: about 18% in 1/60
    // second. The last bit is covered whole, as shares alone would not quite arrive.
    if (distance != 0) Shift(-distance * (arrives ? 1 : 1 - std::exp(-kSnapRate * Clock::UnscaledDeltaTime())));
  }
  // Stored before the event, so a handler that asks SnapIndex gets the new one.
  if (std::exchange(snapIndex_, index) != index) onSnapChanged.Invoke(index);
}

void ListView::OnBeginDrag(const PointerEvent& event) {
  pinnedToEnd_ = false;
  snapTarget_.reset();
  Scroller::OnBeginDrag(event);
}

void ListView::OnWheel(const PointerEvent& event) {
  pinnedToEnd_ = false;
  if (!snap) return Scroller::OnWheel(event);
  // Counts from a pending target, so quick steps of the wheel add up. The target is a line and
  // SnapTo takes an index, hence the factor.
  SnapTo((snapTarget_.value_or(LineOf(snapIndex_)) + (event.wheel.y > event.wheel.x ? -1 : 1)) * lanes_);
}

void ListView::LateUpdate() {
  // Done first, so that scrolling and snapping work on lines that fit the new size.
  if (resized_) pinnedToEnd_ ? MoveToEnd() : RefreshItems();
  Scroller::LateUpdate();
  if (snap && !lines_.empty()) UpdateSnap();
}

}  // namespace kest
