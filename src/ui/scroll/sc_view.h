#pragma once

#include <functional>
#include <string>

#include "engine/widgets/scroll_rect.h"

namespace kest {

struct LayoutSettings;

// Where a list gets its cells.
struct KeUIScViewPrefabLoad {
  Handle<Node> GetObject() const;
  void ReturnObject(Handle<Node> cell) const;

  std::string stUIAssetPath;
};

// A list or grid of any length that keeps only the cells in view, as the children of its content, in the order of their
// items. The content has a layout and hugs its children. Cells are shared between lists, so a screen keeps none.
class KeUIScView : public ScrollRect {
  KEST_COMPONENT;

 public:
  using CellFiller = std::function<void(int index, Handle<Node> cell)>;

  // SetScroll, OnUpdateItem and RefillCells in one.
  void SetItems(int count, CellFiller fill, bool bReset = true);
  // Negative for an endless list, whose indices run both ways. Creates nothing by itself.
  void SetScroll(int iTotalCount) { m_iTotalCount = iTotalCount; }
  void ClearCells();
  // Makes the cells anew: from the item `offset` with `bReset`, else where the list stands.
  void RefillCells(bool bReset = true, int offset = 0);
  // Shows the end of a finite list that is no grid.
  void RefillCellsFromEnd(int offset = 0);
  // Fills the cells that are there again.
  void RefreshCells();
  // In units a second, until the cell is at the start of the view or the list at its edge.
  void ScrollToCell(int index, float speed);

  int TotalCount() const { return m_iTotalCount; }
  // The items that have cells, the end excluded.
  int StartIndex() const { return m_iStartIndex; }
  int EndIndex() const { return m_iEndIndex; }
  // Null when the item has none.
  Handle<Node> CellOf(int index) const;

  // From 0 at the first item to 1 at the last, estimated from the cells there are. 0.5 when endless or empty.
  float horizontalNormalizedPosition() const { return ListPosition(0); }
  float verticalNormalizedPosition() const { return ListPosition(1); }
  Vec2 normalizedPosition() const { return {ListPosition(0), ListPosition(1)}; }
  void SetHorizonNormalizedPos(float value) { SetListPosition(0, value); }
  void SetVertNormalizedPos(float value) { SetListPosition(1, value); }

  // For previews: cells as authored, which no pool knows of.
  void ShowSamples(int count);

  KeUIScViewPrefabLoad PrefabLoad;
  CellFiller OnUpdateItem;

 protected:
  void OnCreate() override;
  void MoveContent(Vec2 delta) override;
  void LateUpdate() override;

 private:
  // How far something reaches beyond the view, at the list's start and at its end.
  struct Margins {
    float start;
    float end;
  };

  // These know only of the cells that exist.
  using ScrollRect::NormalizedPosition;
  using ScrollRect::SetNormalizedPosition;

  int Axis() const { return vertical ? 1 : 0; }
  // The move of the content that brings later items into view.
  Vec2 GetVector(float distance) const { return vertical ? Vec2{0, distance} : Vec2{-distance, 0}; }
  bool IsEndless() const { return m_iTotalCount < 0; }
  bool HasEarlierItems() const { return IsEndless() || m_iStartIndex > 0; }
  bool HasLaterItems() const { return IsEndless() || m_iEndIndex < m_iTotalCount; }
  int RowStart(int index) const;
  const LayoutSettings& Arrangement() const;
  int CountCellsPerRow() const;
  Margins Padding() const;
  Margins MarginsOf(const Node& node) const;
  float Length() const;
  float RowPitch() const;

  bool BeginRefill();
  void FillFrom(int index);
  void ReturnCells();
  void Fill(int index, Handle<Node> cell) const;
  bool InstantiateNextItem(bool atStart);
  void UpdateItems();
  bool ChangeOneRow();
  bool NewItemAtStart();
  bool NewItemAtEnd();
  void DeleteItemAtStart();
  void DeleteItemAtEnd();
  bool AddRow(int cells, bool atStart);
  float KeepCellsInPlace(float lengthBefore, bool atStart);

  Routine ScrollToCellRoutine(int index, float speed);
  float ListPosition(int axis) const;
  void SetListPosition(int axis, float value);

  // The list rests at its end, and fills from its last item.
  bool m_bReverseDirection = false;
  // Cells to a row; below 1, as the content's layout has it.
  int m_iContentConstraintCount = 0;
  // Rows go once they are this far out of view. It grows to exceed the largest row.
  float m_fThreshold = 100;

  int m_iTotalCount = 0;
  int m_iStartIndex = 0;
  int m_iEndIndex = 0;
  int cellsPerRow = 1;
  Vec2 filledViewSize;
  bool isFilled = false;
  bool isUpdating = false;
  RoutineHandle scrolling;
};

class KeUIScViewVertical : public KeUIScView {};

class KeUIScViewHorizontal : public KeUIScView {
 public:
  KeUIScViewHorizontal() { std::swap(horizontal, vertical); }
};

}  // namespace kest
