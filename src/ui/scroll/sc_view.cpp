/*
 * Shows a long or endless list with just the cells near the view, borrowing them from pools and
 * giving them back as they scroll out. While the list is filled, the content's children are the
 * items from m_iStartIndex up to but not including m_iEndIndex, in order, and the index arithmetic
 * rests on that. A refill empties the content and adds one row. UpdateItems then adds or drops a
 * row at a time until the view is covered, and runs again after moves and in LateUpdate.
 */
#include "ui/scroll/sc_view.h"

#include "core/debug.h"
#include "core/utils/transform_utils.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/layout/layout.h"
#include "engine/scene/bindings.h"
#include "engine/templates/template.h"
#include "engine/text/format.h"
#include "ui/scroll/sc_view_pool_manager.h"

namespace kest {
namespace {

constexpr float kThresholdPerRow = 1.1f;
constexpr float kTolerance = 0.01f;
constexpr float kUnknownPosition = 0.5f;

}  // namespace

KEST_REGISTER_RECORD(KeUIScViewPrefabLoad) { KEST_OPTIONAL_FIELDS(stUIAssetPath); }

KEST_REGISTER(KeUIScView, ScrollRect) {
  KEST_OPTIONAL_FIELDS(PrefabLoad, m_bReverseDirection, m_iContentConstraintCount, m_fThreshold);
  KEST_HANDLERS(SetHorizonNormalizedPos, SetVertNormalizedPos);
}
KEST_REGISTER(KeUIScViewVertical, KeUIScView) {}
KEST_REGISTER(KeUIScViewHorizontal, KeUIScView) {}

Handle<Node> KeUIScViewPrefabLoad::GetObject() const {
  return KeUIScViewPoolManager::Instance().GetObjectFromPool(stUIAssetPath);
}

void KeUIScViewPrefabLoad::ReturnObject(Handle<Node> cell) const {
  if (const auto pools = KeUIScViewPoolManager::Existing()) pools->ReturnObjectToPool(cell);
  // Whatever no pool takes back must leave the content all the same.
  if (const Handle<PoolObject> mark = cell->Get<PoolObject>(); !mark || !mark->isPooled) cell->DestroyNow();
}

void KeUIScView::OnCreate() {
  if (!m_bReverseDirection || !content) return;
  Placement placement = content->GetPlacement();
  // Anchors and pivot together pin the content to the bottom or right edge, so that it grows away
  // from the end of the list.
  placement.anchorMin[Axis()] = placement.anchorMax[Axis()] = placement.pivot[Axis()] = vertical ? 0 : 1;
  content->SetPlacement(placement);
}

// Measures

const LayoutSettings& KeUIScView::Arrangement() const { return content->Get<Layout>()->Settings(); }

// The second remainder keeps negative indices of endless lists right: with 3 per row, 7 gives 6
// and -1 gives -3.
int KeUIScView::RowStart(int index) const { return index - (index % cellsPerRow + cellsPerRow) % cellsPerRow; }

int KeUIScView::CountCellsPerRow() const {
  if (m_iContentConstraintCount > 0) return m_iContentConstraintCount;
  const LayoutSettings& grid = Arrangement();
  if (grid.kind != LayoutKind::Grid) return 1;
  if (grid.columns > 0) return grid.columns;
  if (grid.rows > 0) return grid.rows;

  float cellWidth = grid.cellSize.x;
  // A grid without a cell width is measured with a cell borrowed from the pool.
  if (const Handle<Node> cell = cellWidth <= 0 ? PrefabLoad.GetObject() : nullptr) {
    cellWidth = PreferredSize(*cell).x;
    PrefabLoad.ReturnObject(cell);
  }
  // The last cell needs no gap after it, so one gap is added to the room. A content of 330 with
  // padding 20, gap 10 and cells of 70 gives 320 / 80 = 4, and the tolerance keeps rounding from
  // losing such an exact fit.
  const float room = content->Size().x - grid.padding.Total().x + grid.gap.x + kTolerance;
  return std::max<int>(room / std::max(cellWidth + grid.gap.x, 1.0f), 1);
}

KeUIScView::Margins KeUIScView::Padding() const {
  const Insets& padding = Arrangement().padding;
  return vertical ? Margins{padding.top, padding.bottom} : Margins{padding.left, padding.right};
}

// How far the node reaches past the view at its start and end; a negative value is a gap inside
// the view.
KeUIScView::Margins KeUIScView::MarginsOf(const Node& node) const {
  const Rect view = Viewport()->LocalRect();
  const Rect box = BoundsInView(node);
  if (vertical) return {box.max.y - view.max.y, view.min.y - box.min.y};
  return {view.min.x - box.min.x, box.max.x - view.max.x};
}

float KeUIScView::Length() const { return content->Size()[Axis()]; }

// The average length of a present row with its gap. A length of 330 with padding 20, gap 10 and 4
// rows gives 320 / 4 = 80.
float KeUIScView::RowPitch() const {
  const int rows = (m_iEndIndex - m_iStartIndex + cellsPerRow - 1) / cellsPerRow;
  return (Length() - Padding().start - Padding().end + Arrangement().gap[Axis()]) / std::max(rows, 1);
}

Handle<Node> KeUIScView::CellOf(int index) const {
  const int child = index - m_iStartIndex;
  return child >= 0 && child < content->ChildCount() ? content->Child(child) : nullptr;
}

// Filling

void KeUIScView::SetItems(int count, CellFiller fill, bool bReset) {
  SetScroll(count);
  OnUpdateItem = std::move(fill);
  RefillCells(bReset);
}

void KeUIScView::ClearCells() {
  m_iStartIndex = m_iEndIndex = m_iTotalCount = 0;
  // AddRow and UpdateItems test this flag as they go, so they stop when a filler clears the list.
  isFilled = false;
  scrolling.Stop();
  ReturnCells();
}

void KeUIScView::ReturnCells() {
  for (int child = content->ChildCount() - 1; child >= 0; --child) PrefabLoad.ReturnObject(content->Child(child));
}

bool KeUIScView::BeginRefill() {
  if (PrefabLoad.stUIAssetPath.empty()) return false;
  StopMovement();
  scrolling.Stop();
  ReturnCells();
  UpdateLayouts();
  // Needs the layouts updated first, as it may read the content's size.
  cellsPerRow = CountCellsPerRow();
  filledViewSize = Viewport()->Size();
  return true;
}

void KeUIScView::RefillCells(bool bReset, int offset) {
  if (!BeginRefill()) return;
  if (!bReset) return FillFrom(m_bReverseDirection ? m_iEndIndex : m_iStartIndex);
  Vec2 position = content->AnchoredPosition();
  position[Axis()] = 0;
  content->SetAnchoredPosition(position);
  FillFrom(m_bReverseDirection ? m_iTotalCount - offset : offset);
}

void KeUIScView::RefillCellsFromEnd(int offset) {
  if (IsEndless() || CountCellsPerRow() > 1 || m_iTotalCount <= offset) return;
  RefillCells(true, m_iTotalCount - offset - 1);
  // The refill put this cell at the wrong end of the view. With 20 items and offset 0, item 19
  // starts at the top, and the scroll below brings its far edge, with the padding, to the bottom.
  const Handle<Node> last = CellOf(m_bReverseDirection ? offset : m_iTotalCount - offset - 1);
  if (!last) return;
  const Margins margins = MarginsOf(*last);
  Scroll(GetVector(m_bReverseDirection ? -margins.start - Padding().start : margins.end + Padding().end), true);
}

// `index` is where the cells begin, or in a reversed list where they end.
void KeUIScView::FillFrom(int index) {
  if (!IsEndless()) {
    // A reversed list is given an end, which is one past its last cell, so its range is 1 to the
    // total instead of 0 to the total less 1.
    const int least = m_bReverseDirection ? 1 : 0;
    index = m_iTotalCount == 0 ? 0 : std::clamp(index, least, m_iTotalCount - 1 + least);
  }
  m_iStartIndex = m_iEndIndex = m_bReverseDirection ? index : RowStart(index);
  // Must be set before the first row is added, since AddRow makes no cells without it.
  isFilled = true;
  m_bReverseDirection ? NewItemAtStart() : NewItemAtEnd();
  UpdateItems();
  Scroll({}, true);
}

// Fills the present cells again without moving them. If cells 10 to 14 exist and the total falls
// to 12, cells 10 and 11 are refilled and three go back. If none is left, a refill starts from the
// nearest valid index.
void KeUIScView::RefreshCells() {
  if (!IsActiveAndEnabled()) return;
  m_iEndIndex = m_iStartIndex;
  for (const Handle<Node> cell : content->Children())
    HasLaterItems() ? Fill(m_iEndIndex++, cell) : PrefabLoad.ReturnObject(cell);
  if (isFilled && m_iEndIndex == m_iStartIndex) RefillCells(false);
}

void KeUIScView::Fill(int index, Handle<Node> cell) const {
  // A copy, since the callback may replace itself.
  if (const CellFiller fill = OnUpdateItem) RunGuarded(cell->Name(), [&] { fill(index, cell); });
}

void KeUIScView::ShowSamples(int count) {
  Ref<Template> sample;
  if (!PrefabLoad.stUIAssetPath.empty()) ParseField(PrefabLoad.stUIAssetPath, sample);
  for (int i = 0; sample && i < count; ++i) sample->Instantiate(content, Instance::AsAuthored);
}

// Recycling

void KeUIScView::MoveContent(Vec2 delta) {
  ScrollRect::MoveContent(delta);
  UpdateItems();
}

void KeUIScView::LateUpdate() {
  if (isFilled && std::exchange(filledViewSize, Viewport()->Size()) != Viewport()->Size()) {
    // A new view size needs a refill just when it changes the cells per row; otherwise UpdateItems
    // adds or drops rows.
    if (CountCellsPerRow() != cellsPerRow) RefillCells(false);
  }
  UpdateItems();
  ScrollRect::LateUpdate();
}

void KeUIScView::UpdateItems() {
  // A filler that scrolls the list would come back here through MoveContent, so a nested call
  // returns at once.
  if (!isFilled || std::exchange(isUpdating, true)) return;
  RunGuarded("a recycling list", [this] {
    UpdateLayouts();
    while (isFilled && ChangeOneRow()) {
    }
  });
  isUpdating = false;
}

// Rows go before new ones come, so that even a long leap needs only a screenful of cells.
bool KeUIScView::ChangeOneRow() {
  const Margins margins = MarginsOf(*content);
  const bool gapAtStart = margins.start < Padding().start;
  const bool gapAtEnd = margins.end < Padding().end;
  // Pulled past an edge, the list keeps the rows that it will spring back to.
  if (content->ChildCount() > cellsPerRow) {
    // A row goes when it lies further out than the threshold, unless the far end shows a gap that
    // no later item can fill.
    if (margins.start - Padding().start > m_fThreshold && (!gapAtEnd || HasLaterItems())) {
      DeleteItemAtStart();
      return true;
    }
    if (margins.end - Padding().end > m_fThreshold && (!gapAtStart || HasEarlierItems())) {
      DeleteItemAtEnd();
      return true;
    }
  }
  // The two margins add up to the content's length less the view's, so a negative sum means that
  // the content cannot cover the view.
  const bool isShort = margins.start + margins.end < 0;
  if (gapAtEnd && HasLaterItems()) return NewItemAtEnd();
  if ((gapAtStart || isShort) && HasEarlierItems()) return NewItemAtStart();
  return isShort && NewItemAtEnd();
}

bool KeUIScView::NewItemAtStart() {
  // Completes a partial row or adds a whole one: with 3 per row, a start of 7 adds item 6, and a
  // start of 6 adds 5, 4 and 3.
  return HasEarlierItems() && AddRow(m_iStartIndex - RowStart(m_iStartIndex - 1), true);
}

bool KeUIScView::NewItemAtEnd() {
  return HasLaterItems() && AddRow(RowStart(m_iEndIndex) + cellsPerRow - m_iEndIndex, false);
}

// False when the row takes no room.
bool KeUIScView::AddRow(int cells, bool atStart) {
  const float before = Length();
  // The first row brings no gap with it, so the gap is added to its measured size.
  const float missingGap = content->ChildCount() == 0 ? Arrangement().gap[Axis()] : 0;
  for (int i = 0; i < cells && isFilled && (atStart || HasLaterItems()); ++i) {
    if (!InstantiateNextItem(atStart)) isFilled = false;
  }
  const float grown = KeepCellsInPlace(before, atStart);
  // The threshold stays above the largest row met, or a row just added could be dropped again at
  // once. A row of 100 with a gap of 10 raises it to 121.
  if (grown + missingGap > m_fThreshold) m_fThreshold = (grown + missingGap) * kThresholdPerRow;
  // UpdateItems repeats while this is true, so rows without size would otherwise keep it going in
  // an endless list.
  return grown > 0;
}

bool KeUIScView::InstantiateNextItem(bool atStart) {
  const Handle<Node> cell = PrefabLoad.GetObject();
  if (!cell) return false;
  cell->SetParent(content);
  KeTransformUtils::SetLayerRecursively(cell, content->Layer());
  if (atStart) cell->SetAsFirstSibling();
  Fill(atStart ? --m_iStartIndex : m_iEndIndex++, cell);
  return true;
}

void KeUIScView::DeleteItemAtStart() {
  const float before = Length();
  for (int i = 0; i < cellsPerRow; ++i, ++m_iStartIndex) PrefabLoad.ReturnObject(content->Child(0));
  KeepCellsInPlace(before, true);
}

void KeUIScView::DeleteItemAtEnd() {
  const float before = Length();
  // The last row may be partial: with 3 per row and an end of 8, items 7 and 6 go.
  for (const int end = RowStart(m_iEndIndex - 1); m_iEndIndex > end; --m_iEndIndex) {
    PrefabLoad.ReturnObject(content->Child(content->ChildCount() - 1));
  }
  KeepCellsInPlace(before, false);
}

// A change at the side where the content is pinned would move every other cell. Gives how much the content grew.
float KeUIScView::KeepCellsInPlace(float lengthBefore, bool atStart) {
  UpdateLayouts();
  const float grown = Length() - lengthBefore;
  // Normally the start is pinned, in a reversed list the end. The base method is called because
  // the override would run UpdateItems in the middle of a row change.
  if (atStart != m_bReverseDirection) ScrollRect::MoveContent(GetVector(atStart ? grown : -grown));
  return grown;
}

// Going places

void KeUIScView::ScrollToCell(int index, float speed) {
  if (!IsEndless() && (index < 0 || index >= m_iTotalCount)) {
    return KeDebug::LogWarning(Format("invalid index {0}", index));
  }
  // Written this way round so that NaN is refused too.
  if (!(speed > 0)) return KeDebug::LogWarning(Format("invalid speed {0}", speed));
  scrolling.Stop();
  scrolling = StartRoutine(ScrollToCellRoutine(index, speed));
}

Routine KeUIScView::ScrollToCellRoutine(int index, float speed) {
  for (bool arrived = false; !arrived;) {
    co_await NextFrame();
    if (IsDragging()) continue;
    const float reach = speed * Clock::DeltaTime();
    // While the cell does not exist, go at full speed towards its side; the rows made on the way
    // bring it into being.
    float step = index < m_iStartIndex ? -reach : reach;
    if (const Handle<Node> cell = CellOf(index)) {
      const Margins margins = MarginsOf(*cell);
      const float distance = m_bReverseDirection ? margins.end + Padding().end : -margins.start - Padding().start;
      arrived = std::abs(distance) < reach;
      step = std::clamp(distance, -reach, reach);
    }
    Scroll(GetVector(step), false);
    // A cell near the end of the list may never reach its place, so running past the edge also
    // ends the trip.
    if (std::abs(Overshoot()[Axis()]) > kTolerance) arrived = true;
  }
  StopMovement();
  Scroll({}, true);
}

float KeUIScView::ListPosition(int axis) const {
  if (axis != Axis() || m_iTotalCount <= 0 || m_iEndIndex <= m_iStartIndex) return kUnknownPosition;
  const Margins margins = MarginsOf(*content);
  const int rowsAfter = (m_iTotalCount - m_iEndIndex + cellsPerRow - 1) / cellsPerRow;
  // Rows that do not exist count with the average pitch. With one cell per row, pitch 100, a start
  // of 10, margins of 50 and 150 and 14 rows after, this is 1050 of 2600, or about 0.4.
  const float behind = margins.start + m_iStartIndex / cellsPerRow * RowPitch();
  const float range = behind + margins.end + rowsAfter * RowPitch();
  if (range <= 0) return behind > 0 ? 1 : 0;
  return behind / range;
}

// Leaps to the row instead of making every cell on the way.
void KeUIScView::SetListPosition(int axis, float value) {
  if (axis != Axis() || m_iTotalCount <= 0 || m_iEndIndex <= m_iStartIndex || !std::isfinite(value)) return;
  const float pitch = RowPitch();
  if (pitch <= 0) return;
  const int rows = (m_iTotalCount + cellsPerRow - 1) / cellsPerRow;
  const float whole = rows * pitch - Arrangement().gap[axis] + Padding().start + Padding().end;
  const float wanted = Clamp01(value) * std::max(whole - Viewport()->Size()[axis], 0.0f);
  // Rounds down to the row at that distance: with a pitch of 100 and 2 per row, 1340 gives row 13
  // and index 26.
  const int index = static_cast<int>(wanted / pitch) * cellsPerRow;
  if (!CellOf(index) && BeginRefill()) FillFrom(index);
  StopMovement();
  // Measured after any refill, so it covers just the remainder, such as the 40 within that row.
  Scroll(GetVector(wanted - MarginsOf(*content).start - m_iStartIndex / cellsPerRow * pitch), true);
}

}  // namespace kest
